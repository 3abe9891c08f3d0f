/*
 * Manages which MIDI input and output are in use and saves or reloads that choice by device name.
 * Names are turned into ids by searching the scanned lists, so scan_devices() has to run before a
 * selection by name can succeed. All selections end in the two methods taking an id, which
 * disconnect the old device, obtain and connect the new one, then hand it to the MIDI manager. The
 * current ids and the manager's device pointers describe the same selection and change together.
 */
#include "mppi/midi/dev/MidiDevSelectorInterface.h"

#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/fnc.h"
#include "mppi/midi/dev/MidiInInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/dev/MidiOutInterface.h"
#include "zel/zdbg/LogCall.h"

namespace mppi
{

namespace
{

constexpr const char* key_port_in  = "port_in";
constexpr const char* key_port_out = "port_out";
constexpr const char* key_name     = "name";
constexpr const char* name_none    = "none";

}  // namespace

// Outputs are not scanned when the input scan fails, and _scanned_flag is set only after both
// succeed. The lists are not emptied here.
int MidiDevSelectorInterface::scan_devices()
{
    int ret = scan_dev_in();
    if (ret != 0) { return ret; }
    ret = scan_dev_out();
    if (ret != 0) { return ret; }
    _scanned_flag = true;
    return 0;
}

void MidiDevSelectorInterface::clear_dev_lists()
{
    _prop_in_arr.clear();
    _prop_out_arr.clear();
}

// An id no back end owns, such as -1, yields no device and simply leaves the input disconnected.
int MidiDevSelectorInterface::select_dev_in(int id)
{
    if (MidiInInterface* old_ptr = _midi_mgr_ptr->get_input_device())
    {
        const int ret = old_ptr->disconnect();
        // The old device stays selected if it cannot be disconnected, as neither the id nor the
        // manager's pointer has changed yet.
        if (ret != 0) { return ret; }
    }
    // From here the selection is none, so a failure further down leaves a consistent state instead
    // of an id or pointer to the old device.
    _cur_in_id = -1;
    _midi_mgr_ptr->set_input_device(nullptr);

    MidiInInterface* dev_ptr = nullptr;
    int              ret     = do_select_dev_in(id, dev_ptr);
    if (ret != 0) { return ret; }
    if (dev_ptr != nullptr)
    {
        ret = dev_ptr->connect();
        if (ret != 0) { return ret; }
    }
    _cur_in_id = id;
    // Published only after connect() succeeded, so the manager never gets an input that failed to
    // connect.
    _midi_mgr_ptr->set_input_device(dev_ptr);
    return 0;
}

// Same order of steps as for the input: release, mark as none, obtain, connect, publish.
int MidiDevSelectorInterface::select_dev_out(int id)
{
    if (MidiOutInterface* old_ptr = _midi_mgr_ptr->get_output_device())
    {
        const int ret = old_ptr->disconnect();
        if (ret != 0) { return ret; }
    }
    _cur_out_id = -1;
    _midi_mgr_ptr->set_output_device(nullptr);

    MidiOutInterface* dev_ptr = nullptr;
    int               ret     = do_select_dev_out(id, dev_ptr);
    if (ret != 0) { return ret; }
    if (dev_ptr != nullptr)
    {
        ret = dev_ptr->connect();
        if (ret != 0) { return ret; }
    }
    _cur_out_id = id;
    _midi_mgr_ptr->set_output_device(dev_ptr);
    return 0;
}

// The comparison ignores case, and the first match wins when two devices share a name. The
// position in the list is the device id.
int MidiDevSelectorInterface::find_dev(const PropList& list, const std::string& name)
{
    for (int id = 0; id < int(list.size()); ++id)
    {
        if (basic::strcmp_ci(list[id]._name.c_str(), name.c_str())) { return id; }
    }
    return -1;
}

void MidiDevSelectorInterface::log_unknown_device(const char* direction_0, const std::string& name)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                         "MidiDevSelectorInterface::select_devices_from_key : No MIDI %1% device "
                         "named \"%2%\", the current one is kept.",
                         direction_0, name.c_str());
}

int MidiDevSelectorInterface::select_dev_in(const std::string& name)
{
    const int id = find_dev(_prop_in_arr, name);
    // A failed search has two meanings. The name "none" goes on with id -1 and disconnects the
    // input; any other name is a device that is absent now, which is logged and reported as
    // success so that loading continues.
    if (id < 0 && !basic::strcmp_ci(name.c_str(), name_none))
    {
        log_unknown_device("input", name);
        return 0;
    }
    return select_dev_in(id);
}

int MidiDevSelectorInterface::select_dev_out(const std::string& name)
{
    const int id = find_dev(_prop_out_arr, name);
    if (id < 0 && !basic::strcmp_ci(name.c_str(), name_none))
    {
        log_unknown_device("output", name);
        return 0;
    }
    return select_dev_out(id);
}

int MidiDevSelectorInterface::select_default_dev(bool in_flag, bool out_flag)
{
    // Id 0 is the first device scanned; -1 disconnects that direction, which happens when it is
    // not wanted or its list is empty.
    const int ret = select_dev_in((in_flag && !_prop_in_arr.empty()) ? 0 : -1);
    if (ret != 0) { return ret; }
    return select_dev_out((out_flag && !_prop_out_arr.empty()) ? 0 : -1);
}

// Writes one sub-key per direction, holding the device name and, next to it, the device's own
// settings. Names are stored instead of ids because an id depends on what the scan found.
int MidiDevSelectorInterface::save_settings(basic::ConfKeyMulti& parent)
{
    int ret = 0;
    {
        basic::ConfKeyMulti port(key_port_in);
        // The lists are emptied by restore() while the current id stays: such an id names no
        // device any more.
        if (_cur_in_id < 0 || _cur_in_id >= int(_prop_in_arr.size()))
        {
            port.add_unique(basic::ConfKeyData(key_name, name_none));
        }
        else
        {
            port.add_unique(basic::ConfKeyData(key_name, _prop_in_arr[_cur_in_id]._name));
            if (MidiInInterface* dev_ptr = _midi_mgr_ptr->get_input_device())
            {
                ret = dev_ptr->save_settings(port);
                // Leaves before the port is added, so parent never receives a half-filled input
                // entry.
                if (ret != 0) { return ret; }
            }
        }
        parent.add_unique(port);
    }
    {
        basic::ConfKeyMulti port(key_port_out);
        // The lists are emptied by restore() while the current id stays: such an id names no
        // device any more.
        if (_cur_out_id < 0 || _cur_out_id >= int(_prop_out_arr.size()))
        {
            port.add_unique(basic::ConfKeyData(key_name, name_none));
        }
        else
        {
            port.add_unique(basic::ConfKeyData(key_name, _prop_out_arr[_cur_out_id]._name));
            if (MidiOutInterface* dev_ptr = _midi_mgr_ptr->get_output_device())
            {
                ret = dev_ptr->save_settings(port);
                // The input entry is already in parent at this point; only the output entry is
                // left out.
                if (ret != 0) { return ret; }
            }
        }
        parent.add_unique(port);
    }
    return ret;
}

// An empty name, as opposed to "none", means no choice was given and leaves that direction
// untouched.
int MidiDevSelectorInterface::select_devices_from_key(const basic::ConfKeyMulti& key)
{
    // The path reads "port_in/name", the layout save_settings() produces.
    const std::string name_in = key.get_key_str(std::string(key_port_in) + "/" + key_name);
    if (!name_in.empty())
    {
        const int ret = select_dev_in(name_in);
        if (ret != 0) { return ret; }
    }
    const std::string name_out = key.get_key_str(std::string(key_port_out) + "/" + key_name);
    if (!name_out.empty()) { return select_dev_out(name_out); }
    return 0;
}

int MidiDevSelectorInterface::load_settings(const basic::ConfKeyMulti& parent)
{
    // Selection comes first because the settings below are given to whichever device the manager
    // holds afterwards.
    int ret = select_devices_from_key(parent);
    if (ret != 0) { return ret; }
    if (MidiInInterface* dev_ptr = _midi_mgr_ptr->get_input_device())
    {
        const long index = parent.find_index_multi(key_port_in, 0);
        // Without a matching sub-key the device keeps its present settings, and this is not an
        // error.
        if (index >= 0)
        {
            ret = dev_ptr->load_settings(static_cast<const basic::ConfKeyMulti&>(parent[index]));
            if (ret != 0) { return ret; }
        }
    }
    if (MidiOutInterface* dev_ptr = _midi_mgr_ptr->get_output_device())
    {
        const long index = parent.find_index_multi(key_port_out, 0);
        if (index >= 0)
        {
            // The cast relies on find_index_multi() returning the index of a ConfKeyMulti entry.
            ret = dev_ptr->load_settings(static_cast<const basic::ConfKeyMulti&>(parent[index]));
            if (ret != 0) { return ret; }
        }
    }
    return 0;
}

}  // namespace mppi
