#include "mppi/mppi_rtas/RtasMacProcess.h"

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/core/setting/SettingAutoload.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/midi/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/mppi_rtas/HostDspRtasMac.h"
#include "mppi/mppi_rtas/HostGuiRtasMac.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "mppi/mppi_rtas/main_rtasmac.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/win/BackendInterface.h"
#include "pengui/win/WindowMachO.h"
#include "pengui/x11/BackendSelector.h"
#include "rtas/CEffectType.h"
#include "rtas/CProcessGroup.h"
#include "sys/ResourceManager.h"

#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "rtas/CEffectMIDI.h"
#include "sys/fnc.h"
#include <new>
#include <stdexcept>

namespace mppi
{

RtasMacProcess::RtasMacProcess() { rtas_log::info("RtasMacProcess::ctor called"); }

namespace
{

// The factory bank could not be read: its reader logged why, the sequence ends without text.
struct SilentFailure
{
};

// A part whose init answered a code other than 0.
struct PartInitFailure
{
    int code;
};

void check_init(int ret, const char* what_0)
{
    if (ret == 0) { return; }
    rtas_log::error("RtasMacProcess::EffectInit %1% init failed with %2%", what_0, ret);
    throw PartInitFailure{ret};
}

constexpr double FX_IDLE_PERIOD_S = 1.0 / 60;
constexpr int    MAX_TYPE_NAME    = 63;
const char       FACTORY_BANK[]   = "static_presets";

}  // namespace

RtasMacProcess::~RtasMacProcess() noexcept
{
    rtas_log::info("RtasMacProcess::dtor begin");
    rtas_log::run_guarded("*** RtasMacProcess::dtor std::exception %1%",
                          "*** RtasMacProcess::dtor unknown exception",
                          [&]
                          {
                              remove_view_handlers();  // they would call a gone process
                              if (_fx_idle_timer != nullptr)
                              {
                                  RemoveEventLoopTimer(_fx_idle_timer);
                                  _fx_idle_timer = nullptr;
                              }
                              _dsp_ok_flag.store(false);
                              // Out of the host's MIDI, and the delivery node detached, before
                              // anything a delivery reaches goes away.
                              MIDILogOut();
                              delete _midi_node_ptr;
                              _midi_node_ptr = nullptr;

                              if (_dsp_ptr != nullptr) { _dsp_ptr->restore(); }
                              if (_midi_mgr_ptr != nullptr) { _midi_mgr_ptr->restore(); }
                              if (_gui_ptr != nullptr) { _gui_ptr->restore(); }

                              delete _dsp_ptr;  // with its host services once linked
                              _dsp_ptr = nullptr;
                              if (!_host_dsp_linked_flag) { delete _host_dsp_ptr; }
                              _host_dsp_ptr = nullptr;

                              delete _midi_dev_sel_ptr;
                              _midi_dev_sel_ptr = nullptr;
                              delete _midi_dev_sel_rtas_comp_ptr;
                              _midi_dev_sel_rtas_comp_ptr = nullptr;
                              delete _midi_mgr_ptr;
                              _midi_mgr_ptr      = nullptr;
                              _midi_receiver_ptr = nullptr;

                              delete _gui_ptr;  // with its host services and the window once linked
                              _gui_ptr  = nullptr;
                              _view_ptr = nullptr;
                              if (!_host_gui_linked_flag) { delete _host_gui_ptr; }
                              _host_gui_ptr = nullptr;

                              delete _bkg_ptr;
                              _bkg_ptr = nullptr;
                          });
    rtas_log::info("RtasMacProcess::dtor end");
}

void RtasMacProcess::set_backend(std::unique_ptr<pengui::BackendInterface> backend_uptr)
{
    _backend_uptr = std::move(backend_uptr);
}

int RtasMacProcess::load_bank_from_rsc(const std::string& name, BankManager& bank)
{
    rtas_log::info("RtasMacProcess::load_bank_from_rsc begin");
    int         ret_val  = 0;
    long        size     = 0;
    const void* data_ptr = sys::get_resource("VTPB", name.c_str(), size);
    if (data_ptr == nullptr)
    {
        rtas_log::error("*** RtasMacProcess::load_bank_from_rsc get_resource failed");
        ret_val = -1;
    }
    else { ret_val = VtpbFileOp::load_bank_mem(data_ptr, size, bank, nullptr, false); }
    rtas_log::info("RtasMacProcess::load_bank_from_rsc end with ret_val = %1%", ret_val);
    return ret_val;
}

void RtasMacProcess::EffectInit()
{
    short           prev_rsc_file = 0;
    bool            rsc_flag      = false;  // the plug-in's resources are current
    ComponentResult part_err      = rtas::NO_ERR;
    const bool      done_flag     = rtas_log::run_guarded(
                 "RtasMacProcess::EffectInit exception : %1%", "RtasMacProcess::EffectInit unkown exception",
                 [&]
                 {
            try
            {
                rtas_log::info("RtasMacProcess::EffectInit begin");
                extra_init_plugin();
                _group_ptr = RtasMacProcessGroup::get_process_group_ptr();
                if (_group_ptr == nullptr)
                {
                    throw std::logic_error("RtasMacProcess::EffectInit : no effect group");
                }
                prev_rsc_file = CProcessGroup::UseResourceFile();
                rsc_flag      = true;

                rtas_log::info("RtasMacProcess::EffectInit getting dsp...");
                _dsp_ptr           = _group_ptr->exec_dsp_callback();
                auto* host_dsp_ptr = new HostDspRtasMac;
                _host_dsp_ptr      = host_dsp_ptr;
                if (_dsp_ptr == nullptr)
                {
                    throw std::runtime_error("RtasMacProcess::EffectInit : no DSP part");
                }
                // Linked at once: whatever fails from here, the DSP part's restore has its host.
                host_dsp_ptr->set_plugin(*this);
                _dsp_ptr->set_host(*host_dsp_ptr);
                _host_dsp_linked_flag = true;

                rtas_log::info("RtasMacProcess::EffectInit getting bkg...");
                _bkg_ptr = _group_ptr->exec_bkg_callback();
                if (_bkg_ptr != nullptr)
                {
                    _dsp_ptr->set_bkg(*_bkg_ptr);
                    _bkg_ptr->set_dsp(*_dsp_ptr);
                }

                rtas_log::info("RtasMacProcess::EffectInit load_bank_from_rsc...");
                BankManager factory_bank;
                if (load_bank_from_rsc(FACTORY_BANK, factory_bank) != 0) { throw SilentFailure(); }
                rtas_log::info("RtasMacProcess::EffectInit _shared_bank.init...");
                _shared_bank.init(factory_bank);

                rtas_log::info("RtasMacProcess::EffectInit getting gui...");
                _gui_ptr           = _group_ptr->exec_gui_callback();
                auto* host_gui_ptr = new HostGuiRtasMac;
                _host_gui_ptr      = host_gui_ptr;
                if (_gui_ptr == nullptr)
                {
                    throw std::runtime_error("RtasMacProcess::EffectInit : no GUI part");
                }

                rtas_log::info("RtasMacProcess::EffectInit linking...");
                host_gui_ptr->set_plugin(*this);
                _gui_ptr->set_host(*host_gui_ptr);
                _host_gui_linked_flag = true;
                _dsp_ptr->set_gui(*_gui_ptr);
                _gui_ptr->set_dsp(*_dsp_ptr);

                rtas_log::info("RtasMacProcess::EffectInit new window...");
                if (!_backend_uptr) { _backend_uptr = pengui::BackendSelector::create(); }
                // Built at the editor's size: a back end's surface keeps the size it was made with.
                _gui_ptr->get_max_window_size(_view_width, _view_height);
                const bool sized_flag = (_view_width > 0 && _view_height > 0);
                _win_ptr              = new pengui::WindowMachO(
                    sized_flag ? pengui::Coord2D(_view_width, _view_height) : pengui::Coord2D(100, 100),
                    *_backend_uptr);
                _gui_ptr->set_msg_mgr_ptr(_win_ptr);  // the GUI part owns it from here

                rtas_log::info("RtasMacProcess::EffectInit _priority_list...");
                const int nbr_param = _dsp_ptr->get_nbr_param();
                _priority_list.set_nbr_param(nbr_param);

                rtas_log::info("RtasMacProcess::EffectInit midi...");
                if (_group_ptr->is_midi_enabled())
                {
                    _midi_mgr_ptr               = new MidiMgr;
                    _midi_dev_sel_rtas_comp_ptr = new RtasMacMidiDevSelComp;
                    _midi_dev_sel_ptr           = new MidiDevSelDispatcher;
                    _midi_receiver_ptr = dynamic_cast<MidiReceiverInterface*>(_dsp_ptr);
                    if (_midi_receiver_ptr == nullptr)
                    {
                        throw std::runtime_error(
                                     "RtasMacProcess::EffectInit : the DSP part takes no MIDI");
                    }
                    _midi_mgr_ptr->connect_obj(*_midi_receiver_ptr, *_dsp_ptr, *_midi_dev_sel_ptr,
                                                        *this);
                    _midi_dev_sel_ptr->register_dev_list(*_midi_dev_sel_rtas_comp_ptr);
                    _midi_dev_sel_rtas_comp_ptr->set_midi_mgr(*_midi_mgr_ptr);
                }

                rtas_log::info("RtasMacProcess::EffectInit dsp init...");
                check_init(_dsp_ptr->init(), "dsp");
                _touch_flag_arr.assign(size_t(nbr_param), true);

                rtas_log::info("RtasMacProcess::EffectInit midi init...");
                if (_midi_mgr_ptr != nullptr)
                {
                    check_init(_midi_mgr_ptr->init(), "midi");
                    check_init(_midi_dev_sel_ptr->init(), "midi");
                    check_init(_midi_dev_sel_ptr->select_default_dev(true, false), "midi");
                }

                rtas_log::info("RtasMacProcess::EffectInit gui init...");
                check_init(_gui_ptr->init(), "gui");

                rtas_log::info("RtasMacProcess::EffectInit SettingMgr...");
                if (SettingAutoload* autoload_ptr = _dsp_ptr->use_settings().use_autoload())
                {
                    autoload_ptr->execute_autoloading();
                }

                rtas_log::info("RtasMacProcess::EffectInit dsp default state...");
                _dsp_ptr->set_default_state();
                rtas_log::info("RtasMacProcess::EffectInit midi default state...");
                if (_midi_mgr_ptr != nullptr) { _midi_mgr_ptr->set_default_state(); }
                rtas_log::info("RtasMacProcess::EffectInit gui default state...");
                _gui_ptr->set_default_state();

                const double sample_freq = double(GetSampleRate());
                rtas_log::info("RtasMacProcess::EffectInit dsp sample freq %1% =", sample_freq);
                _dsp_ptr->set_sample_freq(float(sample_freq));

                CProcessGroup::RestoreResourceFile(prev_rsc_file);
                rsc_flag = false;
                _dsp_ok_flag.store(true);

                rtas_log::info("RtasMacProcess::EffectInit configuring format for dsp");
                const CEffectType* type_ptr = GetProcessType();
                if (type_ptr != nullptr)
                {
                    const int32_t in_fmt  = type_ptr->GetInputStemFormat();
                    const int32_t out_fmt = type_ptr->GetOutputStemFormat();
                    if (in_fmt == ePlugIn_StemFormat_Mono) { _num_inputs = 1; }
                    else if (in_fmt == ePlugIn_StemFormat_Stereo) { _num_inputs = 2; }
                    if (out_fmt == ePlugIn_StemFormat_Mono) { _num_outputs = 1; }
                    else if (out_fmt == ePlugIn_StemFormat_Stereo) { _num_outputs = 2; }
                }
                rtas_log::info("RtasMacProcess::EffectInit _num_inputs = %1%", _num_inputs);
                rtas_log::info("RtasMacProcess::EffectInit _num_outputs = %1%", _num_outputs);

                rtas_log::info("RtasMacProcess::EffectInit create controls");
                create_controls();

                rtas_log::info("RtasMacProcess::EffectInit loading bank 0");
                ProgramSlot prog;
                if (factory_bank.get_nbr_prog() > 0) { factory_bank.load(0, prog); }
                rtas_log::info("RtasMacProcess::EffectInit set_program 0");
                _dsp_ptr->set_program_name(prog.get_name());
                _dsp_ptr->set_program(prog);

                rtas_log::info("RtasMacProcess::EffectInit MIDILogIn");
                if (MIDILogIn() == 0)
                {
                    rtas_log::info("RtasMacProcess::EffectInit MIDILogIn OK");
                    if (type_ptr == nullptr) { return; }
                    unsigned char type_name[MAX_TYPE_NAME + 1] = {};
                    type_ptr->GetProcessTypeName(MAX_TYPE_NAME, type_name);
                    p2cstrcpy(reinterpret_cast<char*>(type_name), type_name);
                    rtas_log::info("RtasMacProcess::EffectInit new CEffectMIDIDirectDeliveryNode");
                    _midi_node_ptr =
                        new CEffectMIDIDirectDeliveryNode(GetMIDIWorld(), 0, &HandleDirectMidiEvent,
                                                                   reinterpret_cast<uintptr_t>(this), 0,
                                                                   reinterpret_cast<const char*>(type_name));
                    rtas_log::info(
                                 "RtasMacProcess::EffectInit CEffectMIDIDirectDeliveryNode Initialize");
                    _midi_node_ptr->Initialize(1, false);
                }

                rtas_log::info("RtasMacProcess::EffectInit install fx_idle");
                InstallEventLoopTimer(GetCurrentEventLoop(), 0, FX_IDLE_PERIOD_S, &fx_idle_proc,
                                               this, &_fx_idle_timer);

                rtas_log::info("RtasMacProcess::EffectInit show rtas menu");
                show_rtas_menu();

                rtas_log::info("RtasMacProcess::EffectInit end");
            }
            catch (const PartInitFailure& f)
            {
                part_err = ComponentResult(f.code);
            }
        });
    if (rsc_flag) { CProcessGroup::RestoreResourceFile(prev_rsc_file); }
    if (part_err != rtas::NO_ERR) { ReportEffectInitError(part_err); }
    else if (!done_flag) { ReportEffectInitError(rtas::ERR_INIT_FAILED); }
}

// None yet: the master bypass, the parameters' controls and the state chunk come with the host
// controls.
void RtasMacProcess::create_controls() {}

void RtasMacProcess::fx_idle()
{
    release_touched_controls();
    follow_host_tempo();
    if (_midi_mgr_ptr != nullptr) { _midi_mgr_ptr->process_idle(); }
    exec_bkg_thread();
}

void RtasMacProcess::fx_idle_proc(EventLoopTimerRef, void* user_data_ptr) noexcept
{
    try
    {
        static_cast<RtasMacProcess*>(user_data_ptr)->fx_idle();
    }
    catch (const std::runtime_error& e)
    {
        rtas_log::error("runtime_error catched in RtasMacProcess::fx_idle_proc : '%1%'", e.what());
    }
    catch (const std::bad_alloc&)
    {
        rtas_log::error("bad_alloc catched in RtasMacProcess::fx_idle_proc.");
    }
    catch (...)
    {
        rtas_log::error("Unknow exception catched in RtasMacProcess::fx_idle_proc.");
    }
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
