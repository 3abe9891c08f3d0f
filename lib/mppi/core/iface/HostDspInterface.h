#pragma once

#include <functional>
#include <string>

namespace mppi
{

class BankManager;
class MidiMgr;
class ProgramSlot;
struct TimeInfo;

// The host services seen by the DSP part. Parameter and program writes go to the host adapter's
// command interface; a write carries a priority and is granted or refused by the adapter's
// write-priority list. The DSP part may write from the audio thread (MIDI-controlled writes).
class HostDspInterface
{
public:
    virtual ~HostDspInterface() = default;

    virtual int      init()                                      = 0;  // 0
    virtual double   get_property(const char* name_0) const      = 0;  // 0.0 when unknown
    virtual void     get_time_info(TimeInfo& info) const         = 0;
    virtual bool     is_input_connected(int pin, int chn) const  = 0;
    virtual bool     is_output_connected(int pin, int chn) const = 0;  // [audio] too
    virtual MidiMgr* use_midi_interface()                        = 0;  // null without MIDI
    virtual bool     is_param_free(int index, int priority)      = 0;  // claims nothing
    virtual bool     reserve_param(int index, int priority)      = 0;  // claims when granted
    virtual void     release_param(int index, int priority)      = 0;
    // Into the plug-in and, when granted, to the host. True when granted.
    virtual bool set_param(int index, float val, int priority)           = 0;
    virtual void set_param_host_only(int index, float val, int priority) = 0;
    virtual bool set_param_pi_only(int index, float val, int priority)   = 0;
    virtual void set_program(const ProgramSlot& prog, int priority)      = 0;
    // Host index to plug-in index, get_nbr_param() entries; null when the host keeps the order.
    virtual const int* use_param_reorder()                  = 0;
    virtual void       update_bank(const BankManager& bank) = 0;
    // [main] Runs fnc with the bank handed to update_bank (or by the editor) that the DSP part
    // has not taken yet, the one its next block installs; false when none waits. A host that
    // hands banks over at once never has one.
    virtual bool visit_pending_bank(const std::function<void(const BankManager&)>&)
    {
        return false;
    }

    // Asks the host to call BkgInterface::process regularly, or to stop doing so.
    int         start_bkg_thread() { return do_start_bkg_thread(); }
    void        stop_bkg_thread() { do_stop_bkg_thread(); }
    std::string get_plugin_dir() { return do_get_plugin_dir(); }

protected:
    virtual int         do_start_bkg_thread() = 0;  // 0
    virtual void        do_stop_bkg_thread()  = 0;
    virtual std::string do_get_plugin_dir()   = 0;
};

}  // namespace mppi
