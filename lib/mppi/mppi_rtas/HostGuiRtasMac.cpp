/*
 * Serves the editor by forwarding parameter, program, bank, directory and MIDI calls to the
 * RtasMacProcess, the class that the DSP side's host object uses too. Property questions are
 * answered here and work without a process. Until set_plugin has been called, forwarded calls with
 * a result return false, null or an empty string, and the others do nothing.
 */
#include "mppi/mppi_rtas/HostGuiRtasMac.h"

#include "mppi/core/iface/PropertyName.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"

#include <cstring>

namespace mppi
{

namespace
{
bool is_name(const char* name_0, const char* expected_0) noexcept
{
    return name_0 != nullptr && std::strcmp(name_0, expected_0) == 0;
}
// Gives the log a valid string when the caller passes a null name.
const char* printable(const char* name_0) noexcept { return (name_0 != nullptr) ? name_0 : ""; }
}  // namespace

HostGuiRtasMac::HostGuiRtasMac() { rtas_log::info("HostGuiRtasMac::ctor called"); }

void HostGuiRtasMac::init()
{
    rtas_log::info("HostGuiRtasMac::init called _plugin_ptr = %1%",
                   static_cast<const void*>(_plugin_ptr));
}

// The host does not resize the editor's window; nothing else is answered here.
double HostGuiRtasMac::get_property(const char* name_0) const
{
    rtas_log::info("HostGuiRtasMac::get_property : %1%", printable(name_0));
    if (is_name(name_0, prop::CAN_RESIZE_WINDOW))
    {
        // Only logged: the answer is the same 0.0 that other names get.
        rtas_log::info("HostGuiRtasMac::get_property with can_resize_window");
    }
    return 0.0;
}

std::string HostGuiRtasMac::get_string_property(const char* name_0) const
{
    rtas_log::info("HostGuiRtasMac::get_string_property : %1%", printable(name_0));
    // The one name with an answer; others, null included, get an empty string.
    if (is_name(name_0, prop::INTERFACE_STANDARD)) { return "RTAS"; }
    return std::string();
}

bool HostGuiRtasMac::is_param_free(int index, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->is_param_free(index, priority);
}

// False also stands for a missing process, in which case nothing was reserved and release_param
// has nothing to undo.
bool HostGuiRtasMac::reserve_param(int index, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->reserve_param(index, priority);
}

void HostGuiRtasMac::release_param(int index, int priority)
{
    if (_plugin_ptr != nullptr) { _plugin_ptr->release_param(index, priority); }
}

bool HostGuiRtasMac::set_param(int index, float val, int priority)
{
    return _plugin_ptr != nullptr && _plugin_ptr->set_param_pi_and_host(index, val, priority);
}

void HostGuiRtasMac::set_program(const ProgramSlot& prog, int priority)
{
    if (_plugin_ptr != nullptr)
    {
        _plugin_ptr->set_program_pi_and_host(prog, priority, false, false);
    }
}

void HostGuiRtasMac::update_dsp_bank(const BankManager& bank)
{
    // Uses the editor's own entry point; the DSP side goes through update_bank_from_dsp, so the
    // process can tell the two sources apart.
    if (_plugin_ptr != nullptr) { _plugin_ptr->update_bank_from_gui(bank); }
}

// The requested size is ignored, in line with the 0.0 that get_property gives for resizing.
int HostGuiRtasMac::resize_window(int, int) { return 0; }

std::string HostGuiRtasMac::get_plugin_dir()
{
    return (_plugin_ptr != nullptr) ? _plugin_ptr->get_plugin_dir() : std::string();
}

MidiMgr* HostGuiRtasMac::use_midi_interface()
{
    // Callers must be ready for null until the process is set.
    return (_plugin_ptr != nullptr) ? _plugin_ptr->use_midi_interface() : nullptr;
}

}  // namespace mppi
