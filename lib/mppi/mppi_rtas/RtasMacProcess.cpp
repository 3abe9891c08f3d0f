#include "mppi/mppi_rtas/RtasMacProcess.h"

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "rtas/CEffectMIDI.h"
#include "sys/fnc.h"

namespace mppi
{

RtasMacProcess::RtasMacProcess() { rtas_log::info("RtasMacProcess::ctor called"); }

RtasMacProcess::~RtasMacProcess() noexcept
{
    rtas_log::info("RtasMacProcess::dtor begin");
    rtas_log::run_guarded("*** RtasMacProcess::dtor std::exception %1%",
                          "*** RtasMacProcess::dtor unknown exception",
                          [&]
                          {
                              if (_fx_idle_timer != nullptr)
                              {
                                  RemoveEventLoopTimer(_fx_idle_timer);
                                  _fx_idle_timer = nullptr;
                              }
                              _dsp_ok_flag.store(false);
                              if (_dsp_ptr != nullptr) { _dsp_ptr->restore(); }
                              if (_gui_ptr != nullptr) { _gui_ptr->restore(); }
                              // Out of MIDI before anything a delivery could reach goes away; a
                              // node is deleted only once the host no longer calls it.
                              if (MIDILogOut() == 0 && _midi_node_ptr != nullptr)
                              {
                                  delete _midi_node_ptr;
                                  _midi_node_ptr = nullptr;
                              }
                              delete _dsp_ptr;  // with its host services
                              _dsp_ptr = nullptr;
                              delete _gui_ptr;  // with its host services and the window
                              _gui_ptr  = nullptr;
                              _view_ptr = nullptr;
                              delete _bkg_ptr;
                              _bkg_ptr = nullptr;
                          });
    rtas_log::info("RtasMacProcess::dtor end");
}

bool RtasMacProcess::is_param_free(int index, int priority)
{
    if (index < 0 || index >= _priority_list.get_nbr_param()) { return false; }
    return _priority_list.is_free(index, sys::get_time_stamp(), priority);
}

bool RtasMacProcess::reserve_param(int index, int priority)
{
    if (index < 0 || index >= _priority_list.get_nbr_param()) { return false; }
    return _priority_list.get(index, sys::get_time_stamp(), priority);
}

void RtasMacProcess::release_param(int index, int priority)
{
    if (index < 0 || index >= _priority_list.get_nbr_param()) { return; }
    _priority_list.release(index, priority);
}

bool RtasMacProcess::set_param_pi(long index, float val, int priority)
{
    if (_dsp_ptr == nullptr || index < 0 || index >= _dsp_ptr->get_nbr_param()) { return false; }
    if (!reserve_param(int(index), priority)) { return false; }
    _dsp_ptr->get_param_ref(int(index)).set_val(val);
    if (_gui_ptr != nullptr) { _gui_ptr->set_param(int(index), val, priority); }
    return true;
}

// No host control exists yet for a parameter, so the host has nothing to hear.
void RtasMacProcess::set_param_host(long, float, int) {}

bool RtasMacProcess::set_param_pi_and_host(long index, float val, int priority)
{
    const bool granted_flag = set_param_pi(index, val, priority);
    if (granted_flag) { set_param_host(index, val, priority); }
    return granted_flag;
}

void RtasMacProcess::set_program_pi_and_host(const ProgramSlot& prog, int, bool, bool)
{
    if (_dsp_ptr == nullptr) { return; }
    _dsp_ptr->set_program_name(prog.get_name());
    _dsp_ptr->set_program(prog);
}

const std::string RtasMacProcess::get_plugin_dir()
{
    rtas_log::info("RtasMacProcess::get_plugin_dir begin");
    std::string dir_name;
    std::string lib_dir;
    if (FindFolder(rtas::LOCAL_DOMAIN, rtas::FOLDER_LIBRARY, lib_dir) == 0)
    {
        dir_name = lib_dir + RtasMacProcessGroup::get_rel_plugin_dir();
    }
    rtas_log::info("RtasMacProcess::get_plugin_dir end with dir_name = '%1%'", dir_name.c_str());
    return dir_name;
}

void RtasMacProcess::set_rel_plugin_dir(std::string rel_dir)
{
    rtas_log::info("RtasMacProcess::set_rel_plugin_dir '%1%'", rel_dir.c_str());
    _rel_plugin_dir = std::move(rel_dir);
}

int RtasMacProcess::start_bkg_thread()
{
    rtas_log::info("RtasMacProcess::start_bkg_thread called");
    _bkg_thread_flag.store(true);
    return 0;
}

void RtasMacProcess::stop_bkg_thread()
{
    rtas_log::info("RtasMacProcess::stop_bkg_thread called");
    _bkg_thread_flag.store(false);
}

void RtasMacProcess::exec_bkg_thread()
{
    if (_bkg_thread_flag.load() && _bkg_ptr != nullptr) { _bkg_ptr->process(); }
}

void RtasMacProcess::HandleDirectMidiEvent(char flag, DirectMidiPacket* packet_ptr,
                                           uintptr_t ref_con) noexcept
{
    if (flag != 0 || packet_ptr == nullptr || ref_con == 0) { return; }
    RtasMacMidiDevSelComp* comp_ptr =
        reinterpret_cast<RtasMacProcess*>(ref_con)->_midi_dev_sel_rtas_comp_ptr;
    if (comp_ptr != nullptr) { comp_ptr->push_back_packet(*packet_ptr); }
}

void RtasMacProcess::update_bank_from_gui(const BankManager& bank)
{
    rtas_log::info("RtasMacProcess::update_bank_from_gui called");
    _shared_bank.write(bank);
}

void RtasMacProcess::update_bank_from_dsp(const BankManager& bank)
{
    rtas_log::info("RtasMacProcess::update_bank_from_dsp called");
    if (_gui_ptr != nullptr) { _gui_ptr->update_bank(bank); }
    _shared_bank.write(bank);
}

}  // namespace mppi
