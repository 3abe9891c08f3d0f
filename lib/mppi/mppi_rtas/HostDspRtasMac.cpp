/*
 * Passes the DSP part's requests on to the RtasMacProcess given through set_plugin. The process is
 * not owned, and as set_plugin takes a reference it can be replaced but not cleared, so it must
 * outlive the calls made here. Until it is set, forwarded requests with a result get false, null
 * or an empty string and the others are dropped; channels are the exception and count as
 * connected.
 */
#include "mppi/mppi_rtas/HostDspRtasMac.h"

#include "mppi/core/iface/PropertyName.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"

#include <cstring>

namespace mppi
{

namespace
{
// Tests for null first because strcmp must not be given a null pointer; a null name thus matches
// no property.
bool is_name(const char* name_0, const char* expected_0) noexcept
{
    return name_0 != nullptr && std::strcmp(name_0, expected_0) == 0;
}
}  // namespace

HostDspRtasMac::HostDspRtasMac() { rtas_log::info("HostDspRtasMac::ctor called"); }

HostDspRtasMac::~HostDspRtasMac() { rtas_log::info("HostDspRtasMac::dtor called"); }

int HostDspRtasMac::init()
{
    rtas_log::info("HostDspRtasMac::init called _plugin_ptr = %1%",
                   static_cast<const void*>(_plugin_ptr));
    return 0;
}

double HostDspRtasMac::get_property(const char* name_0) const
{
    if (is_name(name_0, prop::CAN_TEMPO))
    {
        rtas_log::info("HostDspRtasMac::get_property ask for tempo");
        rtas_log::info("HostDspRtasMac::get_property tempo is supported");
        return 1.0;
    }
    if (is_name(name_0, prop::PARAM_QUANTIZATION))
    {
        // Only logged: the answer falls through to 0.0, as for an unknown name.
        rtas_log::info("HostDspRtasMac::get_property ask for param_quantization");
    }
    return 0.0;
}

// The tempo reaches the DSP part through set_tempo from the effect idle pass instead.
void HostDspRtasMac::get_time_info(TimeInfo&) const {}

// Before the instance knows its channels every channel counts as connected.
bool HostDspRtasMac::is_input_connected(int, int chn) const
{
    return _plugin_ptr == nullptr || _plugin_ptr->is_input_connected(chn);
}

// The pin is ignored; the answer depends on the channel alone.
bool HostDspRtasMac::is_output_connected(int, int chn) const
{
    return _plugin_ptr == nullptr || _plugin_ptr->is_output_connected(chn);
}

MidiMgr* HostDspRtasMac::use_midi_interface()
{
    return (_plugin_ptr != nullptr) ? _plugin_ptr->use_midi_interface() : nullptr;
}

// Without a process the parameter counts as not free, so a caller that asks first will not go on
// to reserve it.
bool HostDspRtasMac::is_param_free(int index, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->is_param_free(index, priority);
}

bool HostDspRtasMac::reserve_param(int index, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->reserve_param(index, priority);
}

void HostDspRtasMac::release_param(int index, int priority)
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->release_param(index, priority); }
}

// Takes the process's call for plug-in and host together; the two methods after it use the
// separate calls for one side.
bool HostDspRtasMac::set_param(int index, float val, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->set_param_pi_and_host(index, val, priority);
}

void HostDspRtasMac::set_param_host_only(int index, float val, int priority)
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->set_param_host(index, val, priority); }
}

bool HostDspRtasMac::set_param_pi_only(int index, float val, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->set_param_pi(index, val, priority);
}

void HostDspRtasMac::set_program(const ProgramSlot& prog, int priority)
{
    if (_plugin_ptr != nullptr)
    {
        // The last argument is true here, while the editor's HostGuiRtasMac::set_program passes
        // false.
        _plugin_ptr->set_program_pi_and_host(prog, priority, false, true);
    }
}

void HostDspRtasMac::update_bank(const BankManager& bank)
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->update_bank_from_dsp(bank); }
}

// Without a process the result is false and fnc is not called.
bool HostDspRtasMac::visit_pending_bank(const std::function<void(const BankManager&)>& fnc)
{
    return _plugin_ptr != nullptr && _plugin_ptr->visit_pending_bank(fnc);
}

int HostDspRtasMac::do_start_bkg_thread()
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->start_bkg_thread(); }
    // Also returned without a process, so 0 does not prove that a thread was started.
    return 0;
}

void HostDspRtasMac::do_stop_bkg_thread()
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->stop_bkg_thread(); }
}

std::string HostDspRtasMac::do_get_plugin_dir()
{
    // The local string keeps the text alive for the log call, which takes a plain pointer, and is
    // then returned.
    const std::string dir =
        (_plugin_ptr != nullptr) ? _plugin_ptr->get_plugin_dir() : std::string();
    rtas_log::info("HostDspRtasMac::do_get_plugin_dir return '%1%'", dir.c_str());
    return dir;
}

}  // namespace mppi
