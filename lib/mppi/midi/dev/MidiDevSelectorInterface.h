#pragma once

#include "basic/conf/SettingClientInterface.h"

#include <string>
#include <vector>

namespace mppi
{

class MidiInInterface;
class MidiMgr;
class MidiOutInterface;

// The MIDI input and output devices that can be chosen, one selected per direction, saved and
// restored in the settings. Runs on the main thread.
class MidiDevSelectorInterface : public basic::SettingClientInterface
{
public:
    struct Properties
    {
        std::string _name;
        bool        _flag = false;  // no reader in this product
    };

    using PropList = std::vector<Properties>;

    ~MidiDevSelectorInterface() override = default;

    void     connect_midi_mgr(MidiMgr& mgr) { _midi_mgr_ptr = &mgr; }
    MidiMgr* use_midi_mgr() const { return _midi_mgr_ptr; }

    int  scan_devices();
    bool are_devices_scanned() const { return _scanned_flag; }

    int               get_nbr_dev_in() const { return int(_prop_in_arr.size()); }
    int               get_nbr_dev_out() const { return int(_prop_out_arr.size()); }
    const Properties& get_dev_in_prop(int id) const { return _prop_in_arr[id]; }
    const Properties& get_dev_out_prop(int id) const { return _prop_out_arr[id]; }
    PropList&         use_prop_list_in() { return _prop_in_arr; }
    PropList&         use_prop_list_out() { return _prop_out_arr; }
    int               get_dev_in_cur_id() const { return _cur_in_id; }
    int               get_dev_out_cur_id() const { return _cur_out_id; }

    // id is -1 (none) or a device id. 0 or the failing device's or component's code.
    int select_dev_in(int id);
    int select_dev_out(int id);
    // By name, ignoring ASCII case. "none" selects no device; a name no device bears keeps the
    // current device (logged), so a settings file from another set-up does not silence MIDI.
    int select_dev_in(const std::string& name);
    int select_dev_out(const std::string& name);
    int select_default_dev(bool in_flag, bool out_flag);

    int save_settings(basic::ConfKeyMulti& parent) override;
    int load_settings(const basic::ConfKeyMulti& parent) override;
    int select_devices_from_key(const basic::ConfKeyMulti& key);

    virtual int  init()                                                   = 0;
    virtual void restore()                                                = 0;
    virtual int  configure_dev_in()                                       = 0;
    virtual int  configure_dev_out()                                      = 0;
    virtual int  scan_dev_in()                                            = 0;
    virtual int  scan_dev_out()                                           = 0;
    virtual int  do_select_dev_in(int id, MidiInInterface*& device_ptr)   = 0;
    virtual int  do_select_dev_out(int id, MidiOutInterface*& device_ptr) = 0;

protected:
    void clear_dev_lists();

private:
    static int  find_dev(const PropList& list, const std::string& name);
    static void log_unknown_device(const char* direction_0, const std::string& name);

    MidiMgr* _midi_mgr_ptr = nullptr;
    PropList _prop_in_arr;
    PropList _prop_out_arr;
    int      _cur_in_id    = -1;
    int      _cur_out_id   = -1;
    bool     _scanned_flag = false;
};

}  // namespace mppi
