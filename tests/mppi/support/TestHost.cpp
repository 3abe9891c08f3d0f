/*
 * Plays the host for a DSP part and an optional editor, with both service objects passing their
 * calls back to the one TestHost. A parameter write must win its grant from the priority list
 * before it reaches the DSP part, then the editor, then the record of host reports. Banks wait in
 * the shared buffer until render(), and background work waits until idle(), so a test has to call
 * both itself.
 */
#include "mppi/support/TestHost.h"

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "sys/fnc.h"
#include "zel/sys/FileRefFactory.h"

#include <cstring>

namespace tvx::test
{

double TestHostDsp::get_property(const char* name_0) const
{
    return _host.get_dsp_property(name_0);
}

// Only channel 1 can be unconnected, and only when the count is exactly 1: with one input, channel
// 0 answers true and channel 1 false. The pin is ignored.
bool TestHostDsp::is_input_connected(int, int chn) const
{
    return chn != 1 || _host.get_nbr_in_chn() != 1;
}

bool TestHostDsp::is_output_connected(int, int chn) const
{
    return chn != 1 || _host.get_nbr_out_chn() != 1;
}

mppi::MidiMgr* TestHostDsp::use_midi_interface() { return _host.use_midi_mgr(); }

void TestHostDsp::update_bank(const mppi::BankManager& bank) { _host.update_bank_from_dsp(bank); }

bool TestHostDsp::visit_pending_bank(const std::function<void(const mppi::BankManager&)>& fnc)
{
    return _host.use_shared_bank().visit_pending(fnc);
}

// Raises a flag and reports success; nothing is processed until idle() is called.
int TestHostDsp::do_start_bkg_thread()
{
    _host.start_bkg_thread();
    return 0;
}

void TestHostDsp::do_stop_bkg_thread() { _host.stop_bkg_thread(); }

std::string TestHostDsp::do_get_plugin_dir() { return _host.get_plugin_dir(); }

double TestHostGui::get_property(const char* name_0) const
{
    return _host.get_gui_property(name_0);
}

std::string TestHostGui::get_string_property(const char* name_0) const
{
    return _host.get_gui_string_property(name_0);
}

void TestHostGui::update_dsp_bank(const mppi::BankManager& bank)
{
    _host.update_bank_from_gui(bank);
}

std::string TestHostGui::get_plugin_dir() { return _host.get_plugin_dir(); }

mppi::MidiMgr* TestHostGui::use_midi_interface() { return _host.use_midi_mgr(); }

// The host passes itself twice to each service, as command interface and as host. They only keep
// the references at this point, since later members are not built yet.
TestHost::TestHost(mppi::DspInterface& dsp, mppi::GuiInterface* gui_ptr)
    : _dsp(dsp), _gui_ptr(gui_ptr), _host_dsp(*this, *this), _host_gui(*this, *this)
{
    // The adapter's linking order.
    _dsp.set_host(_host_dsp);
    if (_gui_ptr != nullptr)
    {
        _gui_ptr->set_host(_host_gui);
        _dsp.set_gui(*_gui_ptr);
        _gui_ptr->set_dsp(_dsp);
    }
    // Runs after the linking, so the list has not been sized from the DSP part while set_host and
    // set_gui run. The count is not refreshed later.
    _priority_list.set_nbr_param(_dsp.get_nbr_param());
}

// Only asks; reserve_param is the call that takes the parameter.
bool TestHost::is_param_free(int index, int priority)
{
    return _priority_list.is_free(index, sys::get_time_stamp(), priority);
}

bool TestHost::reserve_param(int index, int priority)
{
    return _priority_list.get(index, sys::get_time_stamp(), priority);
}

void TestHost::release_param(int index, int priority) { _priority_list.release(index, priority); }

// A refused write changes nothing: no value is stored, recorded or shown in the editor.
bool TestHost::set_param_pi(long index, float val, int priority)
{
    if (!_priority_list.get(int(index), sys::get_time_stamp(), priority)) { return false; }
    // Stores both values, runs the set hook and notifies the receiver.
    _dsp.get_param_ref(int(index)).set_val(val);
    // Recorded before the editor is told, so any write the editor makes in response is listed
    // after this one.
    _pi_write_arr.push_back({index, val, priority});
    if (_gui_ptr != nullptr) { _gui_ptr->set_param(int(index), val, priority); }
    return true;
}

// Checks no grant itself; the callers in this class that need one obtain it first.
void TestHost::set_param_host(long index, float val, int priority)
{
    // A DSP part that hides its parameters has no host controls to move.
    if (_dsp.get_property(mppi::prop::HIDE_PARAMETERS) != 0.0) { return; }
    _host_report_arr.push_back({index, val, priority});
}

bool TestHost::set_param_pi_and_host(long index, float val, int priority)
{
    const bool granted_flag = set_param_pi(index, val, priority);
    if (granted_flag) { set_param_host(index, val, priority); }
    return granted_flag;
}

// The two flags are only recorded. The DSP service passes false and true, the editor's false and
// false, so a test can tell who sent the program.
void TestHost::set_program_pi_and_host(const mppi::ProgramSlot& prog, int priority, bool flag_1,
                                       bool flag_2)
{
    _program_call_arr.push_back({priority, flag_1, flag_2});
    // One time stamp serves the whole loop, so every grant is judged at the same instant.
    const double now = sys::get_time_stamp();
    const int    nbr = prog.get_nbr_param();
    // The DSP part takes the whole program; the grants only decide what the editor and the host
    // are told.
    _dsp.set_program_name(prog.get_name());
    _dsp.set_program(prog);
    // Stops at the shorter of the program and the priority list, so surplus values are never
    // looked up as parameters.
    for (int i = 0; i < nbr && i < _priority_list.get_nbr_param(); ++i)
    {
        if (_priority_list.get(i, now, priority))
        {
            // Read back from the DSP part rather than taken from the program, so the editor and
            // the host see what the part really holds.
            const float val = _dsp.get_param_ref(i).get_val();
            if (_gui_ptr != nullptr) { _gui_ptr->set_param(i, val, priority); }
            set_param_host(i, val, priority);
        }
    }
    // Set again so that the program's name stands even if one of the steps above changed it.
    _dsp.set_program_name(prog.get_name());
}

// Does one round of processing per call. A part without a background object, such as
// PluginInternalDouble, gives false even with the flag raised.
bool TestHost::idle()
{
    mppi::BkgInterface* bkg_ptr = _dsp.get_bkg();
    if (!_bkg_flag || bkg_ptr == nullptr) { return false; }
    bkg_ptr->process();
    return true;
}

void TestHost::update_bank_from_gui(const mppi::BankManager& bank) { _shared_bank.write(bank); }

// The bank also goes into the buffer, so the next render offers it to the DSP part that sent it.
void TestHost::update_bank_from_dsp(const mppi::BankManager& bank)
{
    if (_gui_ptr != nullptr) { _gui_ptr->update_bank(bank); }
    _shared_bank.write(bank);
}

void TestHost::render()
{
    // The part receives the buffer, not a bank, and does the reading itself.
    if (_shared_bank.has_new_data()) { _dsp.update_bank(_shared_bank); }
}

std::string TestHost::get_plugin_dir() const
{
    // No separator is added, so the folder path has to end with one.
    return zel::sys::FileRefFactory::find_folder(zel::sys::FileRefFactory::Folder_LOCAL_LIBRARY) +
           "Vantrel/TessaronVX";
}

double TestHost::get_dsp_property(const char* name_0) const
{
    // Finding the entry is what counts, not its value, so a stored 0.0 for CAN_TEMPO overrides the
    // default 1.0. The editor's answers use the same map, so one set_property call affects both.
    if (const auto it = _prop_map.find(name_0); it != _prop_map.end()) { return it->second; }
    if (std::strcmp(name_0, mppi::prop::CAN_TEMPO) == 0) { return 1.0; }
    return 0.0;  // "param_quantization" included
}

double TestHost::get_gui_property(const char* name_0) const
{
    if (const auto it = _prop_map.find(name_0); it != _prop_map.end()) { return it->second; }
    return 0.0;  // "can_resize_window" included: no resizing
}

std::string TestHost::get_gui_string_property(const char* name_0) const
{
    if (const auto it = _string_prop_map.find(name_0); it != _string_prop_map.end())
    {
        return it->second;
    }
    // Reached only when no override is stored for the name.
    if (std::strcmp(name_0, mppi::prop::INTERFACE_STANDARD) == 0) { return "RTAS"; }
    return "";  // "interface_info" included
}

}  // namespace tvx::test
