#pragma once

#include "mppi/core/iface/HostGuiInterface.h"

namespace mppi
{

class RtasMacProcess;

// The editor's host services in the RTAS host: no window resizing, the interface's name, and
// everything else forwarded to the process. Owned by the GUI part once given to its set_host.
// [main]
class HostGuiRtasMac : public HostGuiInterface
{
public:
    HostGuiRtasMac();
    ~HostGuiRtasMac() override                       = default;
    HostGuiRtasMac(const HostGuiRtasMac&)            = delete;
    HostGuiRtasMac& operator=(const HostGuiRtasMac&) = delete;

    void            set_plugin(RtasMacProcess& plugin) noexcept { _plugin_ptr = &plugin; }
    RtasMacProcess* get_plugin() const noexcept { return _plugin_ptr; }

    void        init() override;
    double      get_property(const char* name_0) const override;
    std::string get_string_property(const char* name_0) const override;
    bool        is_param_free(int index, int priority) override;
    bool        reserve_param(int index, int priority) override;
    void        release_param(int index, int priority) override;
    bool        set_param(int index, float val, int priority) override;
    void        set_program(const ProgramSlot& prog, int priority) override;
    void        update_dsp_bank(const BankManager& bank) override;
    int         resize_window(int w, int h) override;
    std::string get_plugin_dir() override;
    MidiMgr*    use_midi_interface() override;

private:
    RtasMacProcess* _plugin_ptr = nullptr;
};

}  // namespace mppi
