#pragma once

#include <string>

namespace mppi
{

class BankManager;
class MidiMgr;
class ProgramSlot;

// The host services seen by the editor; the same meanings as on HostDspInterface. Main thread.
class HostGuiInterface
{
public:
    virtual ~HostGuiInterface() = default;

    virtual void        init()                                        = 0;
    virtual double      get_property(const char* name_0) const        = 0;  // 0.0 when unknown
    virtual std::string get_string_property(const char* name_0) const = 0;  // empty when unknown
    virtual bool        is_param_free(int index, int priority)        = 0;
    virtual bool        reserve_param(int index, int priority)        = 0;
    virtual void        release_param(int index, int priority)        = 0;
    virtual bool        set_param(int index, float val, int priority) = 0;  // true when granted
    virtual void        set_program(const ProgramSlot& prog, int priority) = 0;
    virtual void        update_dsp_bank(const BankManager& bank)           = 0;  // for the DSP part
    virtual int         resize_window(int w, int h)                        = 0;
    virtual std::string get_plugin_dir()                                   = 0;
    virtual MidiMgr*    use_midi_interface() = 0;  // null without MIDI
};

}  // namespace mppi
