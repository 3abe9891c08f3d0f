#pragma once

#include "mppi/core/iface/HostDspInterface.h"

namespace mppi
{

class RtasMacProcess;

// The DSP part's host services in the RTAS host: fixed capability answers, pin connections from
// the instance's channel counts, everything else forwarded to the process. Owned by the DSP part
// once given to its set_host. No state besides the process; no lock.
class HostDspRtasMac : public HostDspInterface
{
public:
    HostDspRtasMac();
    ~HostDspRtasMac() override;
    HostDspRtasMac(const HostDspRtasMac&)            = delete;
    HostDspRtasMac& operator=(const HostDspRtasMac&) = delete;

    void            set_plugin(RtasMacProcess& plugin) noexcept { _plugin_ptr = &plugin; }
    RtasMacProcess* get_plugin() const noexcept { return _plugin_ptr; }

    int        init() override;
    double     get_property(const char* name_0) const override;
    void       get_time_info(TimeInfo& info) const override;
    bool       is_input_connected(int pin, int chn) const override;   // [any]
    bool       is_output_connected(int pin, int chn) const override;  // [audio] too
    MidiMgr*   use_midi_interface() override;
    bool       is_param_free(int index, int priority) override;
    bool       reserve_param(int index, int priority) override;
    void       release_param(int index, int priority) override;
    bool       set_param(int index, float val, int priority) override;
    void       set_param_host_only(int index, float val, int priority) override;
    bool       set_param_pi_only(int index, float val, int priority) override;
    void       set_program(const ProgramSlot& prog, int priority) override;
    const int* use_param_reorder() override { return nullptr; }
    void       update_bank(const BankManager& bank) override;
    bool       visit_pending_bank(const std::function<void(const BankManager&)>& fnc) override;

protected:
    int         do_start_bkg_thread() override;
    void        do_stop_bkg_thread() override;
    std::string do_get_plugin_dir() override;

private:
    RtasMacProcess* _plugin_ptr = nullptr;
};

}  // namespace mppi
