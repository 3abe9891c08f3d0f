/*
 * Runs one plug-in instance inside the host: builds and links its DSP, editor, background and MIDI
 * parts, and translates between the host's controls and chunks and the plug-in's parameters and
 * programs. EffectInit must succeed before the instance is usable, and the destructor undoes
 * whatever part of it was reached. Parameter writes pass a priority list, then reach the DSP part,
 * the editor and the host. Banks travel to the DSP part through a shared bank. An idle timer on
 * the main event loop releases touched controls and runs background work, while an atomic owner
 * keeps main-thread blocks apart from rendered ones.
 */
#include "mppi/mppi_rtas/RtasMacProcess.h"

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/core/setting/SettingAutoload.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/gui/setup/GuiSetupInterface.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/mppi_rtas/HostDspRtasMac.h"
#include "mppi/mppi_rtas/HostGuiRtasMac.h"
#include "mppi/mppi_rtas/PluginInit.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/win/BackendInterface.h"
#include "pengui/win/WindowMachO.h"
#include "pengui/x11/BackendSelector.h"
#include "rtas/CEffectType.h"
#include "rtas/CProcessGroup.h"
#include "sys/ModalIdle.h"
#include "sys/ResourceManager.h"
#include "sys/fnc.h"

#include "basic/LocaleC.h"
#include "basic/SerializableInterface.h"
#include "basic/fnc.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "rtas/CEffectMIDI.h"
#include "rtas/CPluginControl.h"
#include "sys/fnc.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace mppi
{

// The registered callback captures this, so the destructor has to unregister it before the members
// go away.
RtasMacProcess::RtasMacProcess()
{
    rtas_log::info("RtasMacProcess::ctor called");
    // A menu or message box of the editor holds the event loop: its wait stands in for the
    // effect idle timer, so samples keep loading and MIDI keeps being read meanwhile.
    _modal_idle_id = sys::add_modal_idle(
        [this]
        {
            // Does nothing until the timer exists; fx_idle_proc has its own guard against a tick
            // inside a tick.
            if (_fx_idle_timer != nullptr) { fx_idle_proc(_fx_idle_timer, this); }
        });
}

namespace
{

// The factory bank could not be read: its reader logged why, the sequence ends without text.
struct SilentFailure
{
};

// A part whose init answered a code other than 0.
struct PartInitFailure
{
    // Never 0 when thrown by check_init; EffectInit hands it to the host unchanged as the error
    // code.
    int code;
};

// An instance the plug-in cannot run, with the reason the host shows.
struct Refusal
{
    std::string text;
};

// Turns a part's return code into an exception, so the first part that fails ends the start-up
// sequence and the later ones are not initialised on top of it.
void check_init(int ret, const char* what_0)
{
    if (ret == 0) { return; }
    rtas_log::error("RtasMacProcess::EffectInit %1% init failed with %2%", what_0, ret);
    throw PartInitFailure{ret};
}

constexpr double FX_IDLE_PERIOD_S = 1.0 / 60;
// One less than the buffer EffectInit declares, which leaves a byte for the length prefix of the
// Pascal string or for the terminator of the C string.
constexpr int    MAX_TYPE_NAME    = 63;
const char       FACTORY_BANK[]   = "static_presets";
// Below this no part of the engine has room for its filters and pitches, whatever the DSP part
// says.
constexpr long MIN_SAMPLE_RATE = 8000;

// The rate must lie in the range the DSP part announces.
void check_sample_rate(int32_t rate, const DspInterface& dsp)
{
    // The DSP part can raise the lower limit but not lower it: an announced minimum of 4000 still
    // gives 8000, one of 22050 gives 22050. Both ends of the range are accepted.
    const long min_rate = std::max(MIN_SAMPLE_RATE, dsp.get_min_sample_freq());
    const long max_rate = dsp.get_max_sample_freq();
    if (rate >= min_rate && rate <= max_rate) { return; }
    throw Refusal{"a sample rate of " + std::to_string(rate) + " Hz is not supported (" +
                  std::to_string(min_rate) + " to " + std::to_string(max_rate) + " Hz)"};
}

}  // namespace

// Also runs after an EffectInit that stopped half way, so each part is tested or deleted through a
// pointer that may be null. Callbacks into the instance are cut first, then the parts are restored
// while all of them still exist, then they are deleted. An exception is logged and ends the
// sequence at that point, since none may leave a destructor.
RtasMacProcess::~RtasMacProcess() noexcept
{
    rtas_log::info("RtasMacProcess::dtor begin");
    rtas_log::run_guarded("*** RtasMacProcess::dtor std::exception %1%",
                          "*** RtasMacProcess::dtor unknown exception",
                          [&]
                          {
                              remove_view_handlers();  // they would call a gone process
                              // Both ways into fx_idle_proc, the modal wait and the timer, are
                              // closed before any part it uses is deleted.
                              sys::remove_modal_idle(_modal_idle_id);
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

                              // The parts hold links to one another from set_gui, set_dsp and
                              // connect_obj, so all of them are restored before the first one is
                              // deleted.
                              if (_dsp_ptr != nullptr) { _dsp_ptr->restore(); }
                              if (_midi_mgr_ptr != nullptr) { _midi_mgr_ptr->restore(); }
                              if (_gui_ptr != nullptr) { _gui_ptr->restore(); }

                              delete _dsp_ptr;  // with its host services once linked
                              _dsp_ptr = nullptr;
                              // Until set_host has run, the host services belong to this object.
                              // That is the case when the DSP callback returned null: the services
                              // were already made, and nobody else would delete them.
                              if (!_host_dsp_linked_flag) { delete _host_dsp_ptr; }
                              _host_dsp_ptr = nullptr;

                              // The selector goes before the component registered with it, since
                              // that component owns the input the selector may have selected.
                              delete _midi_dev_sel_ptr;
                              _midi_dev_sel_ptr = nullptr;
                              delete _midi_dev_sel_rtas_comp_ptr;
                              _midi_dev_sel_rtas_comp_ptr = nullptr;
                              delete _midi_mgr_ptr;
                              _midi_mgr_ptr      = nullptr;
                              // Only another view of the DSP part, obtained by a cast and already
                              // deleted above: cleared, not deleted.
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

// Call it before EffectInit: that is where the window is built on the back end held here, and
// where one is created when none is held.
void RtasMacProcess::set_backend(std::unique_ptr<pengui::BackendInterface> backend_uptr)
{
    _backend_uptr = std::move(backend_uptr);
}

// Needs the plug-in's resource file to be current, which EffectInit sees to. A missing resource
// answers -1, otherwise the loader's own code is returned; the caller treats any value but 0 as a
// failure and turns it into text for the host.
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

// Start-up in a fixed order: create and link the parts, initialise them, apply the default states,
// create the host controls, load program 0, then open the ways in from outside (MIDI delivery and
// the idle timer). New objects go into members at once, so the destructor can free them after a
// failure. Any failure ends the sequence and is reported to the host once, after the plug-in's
// resource file has been given back.
void RtasMacProcess::EffectInit()
{
    short           prev_rsc_file = 0;
    bool            rsc_flag      = false;  // the plug-in's resources are current
    ComponentResult part_err      = rtas::NO_ERR;
    std::string     refusal_text;  // why the host gets no usable instance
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
                // From here until the restore, resource lookups find the plug-in's own file. The
                // flag is set only after the switch succeeded, so the restore at the end never
                // uses a file number that was not fetched.
                prev_rsc_file = CProcessGroup::UseResourceFile();
                rsc_flag      = true;

                rtas_log::info("RtasMacProcess::EffectInit getting dsp...");
                _dsp_ptr           = _group_ptr->exec_dsp_callback();
                auto* host_dsp_ptr = new HostDspRtasMac;
                // Stored before the check that may throw: the destructor then deletes it, the
                // linked flag still being false.
                _host_dsp_ptr      = host_dsp_ptr;
                if (_dsp_ptr == nullptr)
                {
                    throw std::runtime_error("RtasMacProcess::EffectInit : no DSP part");
                }
                // Linked at once: whatever fails from here, the DSP part's restore has its host.
                host_dsp_ptr->set_plugin(*this);
                _dsp_ptr->set_host(*host_dsp_ptr);
                _host_dsp_linked_flag = true;
                // Tested as soon as the DSP part can tell its range, before any bank, editor or
                // window is built for an instance that cannot run.
                check_sample_rate(GetSampleRate(), *_dsp_ptr);

                rtas_log::info("RtasMacProcess::EffectInit getting bkg...");
                _bkg_ptr = _group_ptr->exec_bkg_callback();
                // The background part is optional; without one, exec_bkg_thread has nothing to
                // run.
                if (_bkg_ptr != nullptr)
                {
                    _dsp_ptr->set_bkg(*_bkg_ptr);
                    _bkg_ptr->set_dsp(*_dsp_ptr);
                }

                rtas_log::info("RtasMacProcess::EffectInit load_bank_from_rsc...");
                // Local, but needed to the end of the sequence: it fills the shared bank twice,
                // goes to the editor and supplies program 0.
                BankManager factory_bank;
                const int bank_ret = load_bank_from_rsc(FACTORY_BANK, factory_bank);
                if (bank_ret != 0)
                {
                    refusal_text =
                        VtpbFileOp::describe_factory_bank_failure(FACTORY_BANK, bank_ret);
                    rtas_log::error("RtasMacProcess::EffectInit %1%", refusal_text.c_str());
                    throw SilentFailure();
                }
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
                // A back end given through set_backend is kept; the selector is asked only when
                // there is none.
                if (!_backend_uptr) { _backend_uptr = pengui::BackendSelector::create(); }
                // Built at the editor's size: a back end's surface keeps the size it was made with.
                _gui_ptr->get_max_window_size(_view_width, _view_height);
                // An editor that reports no size in either direction still gets a window, of 100
                // by 100.
                const bool sized_flag = (_view_width > 0 && _view_height > 0);
                _win_ptr              = new pengui::WindowMachO(
                    sized_flag ? pengui::Coord2D(_view_width, _view_height) : pengui::Coord2D(100, 100),
                    *_backend_uptr);
                _gui_ptr->set_msg_mgr_ptr(_win_ptr);  // the GUI part owns it from here

                rtas_log::info("RtasMacProcess::EffectInit _priority_list...");
                const int nbr_param = _dsp_ptr->get_nbr_param();
                // Has to precede the first parameter write: an index outside the list is refused
                // by reserve_param, so an unsized list would refuse them all.
                _priority_list.set_nbr_param(nbr_param);

                rtas_log::info("RtasMacProcess::EffectInit midi...");
                if (_group_ptr->is_midi_enabled())
                {
                    _midi_mgr_ptr               = new MidiMgr;
                    _midi_dev_sel_rtas_comp_ptr = new RtasMacMidiDevSelComp;
                    _midi_dev_sel_ptr           = new MidiDevSelDispatcher;
                    // The DSP part doubles as the MIDI receiver when it implements that interface.
                    // If it does not, the three objects above are already in members and the
                    // destructor frees them.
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
                const int dsp_ret = _dsp_ptr->init();
                // The reason is fetched before check_init throws; afterwards only the code would
                // be left to report.
                if (dsp_ret != 0)
                {
                    // The DSP part's own reason (a damaged default bank), when it gave one.
                    refusal_text = _dsp_ptr->get_string_property(prop::INIT_FAILURE);
                    if (!refusal_text.empty())
                    {
                        rtas_log::error("RtasMacProcess::EffectInit %1%", refusal_text.c_str());
                    }
                }
                check_init(dsp_ret, "dsp");
                // The touch flags must exist before set_param_host can accept an index, since it
                // refuses those at or above their count, which is 0 until now.
                init_touch(nbr_param);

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
                // The editor's default state loads and publishes its own bank: the editor's
                // preset buttons and the DSP part must both hold the factory bank, the one a
                // saved state carries.
                _gui_ptr->update_bank(factory_bank);
                _shared_bank.init(factory_bank);

                const double sample_freq = double(GetSampleRate());
                rtas_log::info("RtasMacProcess::EffectInit dsp sample freq %1% =", sample_freq);
                _dsp_ptr->set_sample_freq(float(sample_freq));

                // Given back here, before the calls into the host that follow. Clearing the flag
                // keeps the restore after the guarded block from happening a second time.
                CProcessGroup::RestoreResourceFile(prev_rsc_file);
                rsc_flag = false;
                _dsp_ok_flag.store(true);

                rtas_log::info("RtasMacProcess::EffectInit configuring format for dsp");
                const CEffectType* type_ptr = GetProcessType();
                // A missing type, or a format other than mono and stereo, leaves the channel
                // counts as they were.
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
                // Comes after the default states, because each control takes the parameter's value
                // at this moment as its default.
                create_controls();

                rtas_log::info("RtasMacProcess::EffectInit loading bank 0");
                ProgramSlot prog;
                // With an empty bank the freshly constructed slot is used as it is.
                if (factory_bank.get_nbr_prog() > 0) { factory_bank.load(0, prog); }
                rtas_log::info("RtasMacProcess::EffectInit set_program 0");
                _dsp_ptr->set_program_name(prog.get_name());
                _dsp_ptr->set_program(prog);
                take_state_before_rendering();

                rtas_log::info("RtasMacProcess::EffectInit MIDILogIn");
                // A failed log-in is not an error: the instance goes on without a delivery node.
                if (MIDILogIn() == 0)
                {
                    rtas_log::info("RtasMacProcess::EffectInit MIDILogIn OK");
                    if (type_ptr == nullptr) { return; }
                    unsigned char type_name[MAX_TYPE_NAME + 1] = {};
                    type_ptr->GetProcessTypeName(MAX_TYPE_NAME, type_name);
                    // Converted in place: the length byte in front gives way and a terminator
                    // follows the characters, as the delivery node takes a C string.
                    p2cstrcpy(reinterpret_cast<char*>(type_name), type_name);
                    rtas_log::info("RtasMacProcess::EffectInit new CEffectMIDIDirectDeliveryNode");
                    // The address of this object travels as the reference value and comes back in
                    // HandleDirectMidiEvent. The node is therefore made only when the parts exist,
                    // and deleted first in the destructor.
                    _midi_node_ptr =
                        new CEffectMIDIDirectDeliveryNode(GetMIDIWorld(), 0, &HandleDirectMidiEvent,
                                                                   reinterpret_cast<uintptr_t>(this), 0,
                                                                   reinterpret_cast<const char*>(type_name));
                    rtas_log::info(
                                 "RtasMacProcess::EffectInit CEffectMIDIDirectDeliveryNode Initialize");
                    _midi_node_ptr->Initialize(1, false);
                }

                rtas_log::info("RtasMacProcess::EffectInit install fx_idle");
                // Fires at once and then about 60 times a second. The last argument receives the
                // timer, which the modal idle callback and the destructor test for null.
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
            catch (const Refusal& r)
            {
                rtas_log::error("RtasMacProcess::EffectInit refused: %1%", r.text.c_str());
                part_err     = rtas::ERR_INIT_FAILED;
                refusal_text = r.text;
            }
        });
    // Still true only when the sequence failed between the switch and its own restore.
    if (rsc_flag) { CProcessGroup::RestoreResourceFile(prev_rsc_file); }
    // The two handlers inside the guarded block end normally, so done_flag is true after them and
    // part_err alone tells of the failure. done_flag covers whatever else was thrown, such as a
    // missing GUI part or an unreadable factory bank.
    if (part_err != rtas::NO_ERR) { ReportEffectInitError(part_err, std::move(refusal_text)); }
    else if (!done_flag) { ReportEffectInitError(rtas::ERR_INIT_FAILED, std::move(refusal_text)); }
}

// While the host has not rendered, the bank and program go in now, and a block of no frames
// sends their sample requests, so the host's idle passes load the samples before the first note.
// Once it renders, its next block takes them: a block here could overlap one of its own.
void RtasMacProcess::take_state_before_rendering()
{
    int owner = BlockOwner_NONE;
    // Succeeds only while nobody owns the blocks. If the render does, the state waits for its next
    // block.
    if (!_block_owner.compare_exchange_strong(owner, BlockOwner_MAIN, std::memory_order_acquire))
    {
        return;
    }
    // The bank goes in before the block, so the requests sent by that block already concern the
    // new bank.
    if (_shared_bank.has_new_data()) { _dsp_ptr->update_bank(_shared_bank); }
    // One sample per channel gives the outputs valid addresses; with 0 frames there is nothing to
    // render into them, and the inputs can be null.
    float        dummy_l    = 0.f;
    float        dummy_r    = 0.f;
    float*       out_arr[2] = {&dummy_l, &dummy_r};
    const float* in_arr[2]  = {nullptr, nullptr};
    _dsp_ptr->process_replacing(out_arr, in_arr, 0, false);
    // Released, so a render that claims the blocks afterwards with acquire order sees all that was
    // written to the DSP part here.
    _block_owner.store(BlockOwner_NONE, std::memory_order_release);
}

// Decides whether the render may run a block. The first success is permanent, as nothing here
// takes ownership back from the render, and later calls end at the first test. It is false while
// the main thread runs its empty block, and the caller must then leave the DSP part alone.
bool RtasMacProcess::claim_blocks_for_render() noexcept
{
    if (_block_owner.load(std::memory_order_acquire) == BlockOwner_RENDER) { return true; }
    int owner = BlockOwner_NONE;
    // On failure the exchange stores the present owner in the local variable. If another render
    // call claimed the blocks between the two tests, that reads RENDER and still counts as
    // success.
    return _block_owner.compare_exchange_strong(owner, BlockOwner_RENDER,
                                                std::memory_order_acq_rel) ||
           owner == BlockOwner_RENDER;
}

namespace
{
// One flag per thread, so set_param_host can tell which list it may write to without asking the
// system for the thread.
thread_local bool render_thread_flag = false;
}  // namespace

// The former value is kept so scopes can nest: an inner scope restores true, and only the
// outermost one returns the flag to false.
RtasMacProcess::RenderThreadScope::RenderThreadScope() noexcept : _prev_flag(render_thread_flag)
{
    render_thread_flag = true;
}

RtasMacProcess::RenderThreadScope::~RenderThreadScope() noexcept
{
    render_thread_flag = _prev_flag;
}

// All or nothing: a part with 100 parameters shows 100 when the property is 0, and none for any
// other value.
int RtasMacProcess::get_nbr_visible_param(DspInterface& dsp)
{
    return (dsp.get_property(prop::HIDE_PARAMETERS) == 0.0) ? dsp.get_nbr_param() : 0;
}

// A flag that is true means the control is not touched. A parameter is queued only when its flag
// falls and cannot be queued again before its release, so the ring holds at most one entry per
// parameter; the two extra slots keep it from being full. A negative count is taken as 0.
void RtasMacProcess::init_touch(int nbr_param)
{
    _nbr_touch_flag = std::max(nbr_param, 0);
    _touch_flag_arr = std::make_unique<std::atomic<bool>[]>(size_t(_nbr_touch_flag));
    for (int i = 0; i < _nbr_touch_flag; ++i) { _touch_flag_arr[size_t(i)].store(true); }
    _touch_ring_uptr = std::make_unique<basic::LockFreeRingFifo<int>>(long(_nbr_touch_flag) + 2);
    _touched_list.clear();
}

// The flags are read one after another, so a gesture that starts meanwhile may or may not show in
// the copy.
std::vector<bool> RtasMacProcess::get_touch_flags() const
{
    std::vector<bool> flags(static_cast<size_t>(_nbr_touch_flag));
    for (int i = 0; i < _nbr_touch_flag; ++i)
    {
        flags[size_t(i)] = _touch_flag_arr[size_t(i)].load();
    }
    return flags;
}

// The order of the AddControl calls fixes the indices the rest of the class computes: bypass
// first, then the parameters in DSP order, parameter i at i + PARAM_CTRL_BASE. Inserting a control
// between them would shift that mapping. An exception is logged and stays here, so EffectInit
// carries on with the controls added so far.
void RtasMacProcess::create_controls()
{
    rtas_log::info("RtasMacProcess::create_controls begin");
    rtas_log::run_guarded(
        "RtasMacProcess::create_controls exception : %1%",
        "RtasMacProcess::create_controls unkown exception",
        [&]
        {
            // The library's names of one control: the same name at decreasing lengths.
            const int32_t bypass_index = AddControl(new CPluginControl_OnOff(
                make_os_type("bypa"), "Master Bypass\nMstr Byp\nMBYP\nByp", false, true));
            DefineMasterBypassControlIndex(bypass_index);

            const int nbr_visible = (_dsp_ptr != nullptr) ? get_nbr_visible_param(*_dsp_ptr) : 0;
            rtas_log::info("RtasMacProcess::create_controls adding %1% controls", nbr_visible);
            // Prefixes from the unprefixed entry up: no sub-unit prefix for a normalised value.
            const SPrefixEntry* prefix_begin_ptr = kStandardPrefixDict;
            // Relies on the dictionary having an entry with multiplier 1.0, as the loop has no
            // other end.
            while (prefix_begin_ptr->multiplier != 1.0) { ++prefix_begin_ptr; }
            // Points at the last entry itself, not one past it.
            const SPrefixEntry* prefix_end_ptr = kStandardPrefixDict + kStandardPrefixDictSize - 1;
            for (int i = 0; i < nbr_visible; ++i)
            {
                const NormalizedParamInterface& param      = _dsp_ptr->get_param_ref(i);
                char                            name_0[32] = {};
                param.get_name(name_0, sizeof(name_0));
                // Ends the text even if the name filled all 32 bytes.
                name_0[sizeof(name_0) - 1] = '\0';
                // Raised before use, so consecutive controls get consecutive, distinct ids.
                ++_last_ctrl_id;
                // Every parameter is shown to the host as a normalised value from 0 to 1 in steps
                // of 0.0001.
                AddControl(new CPluginControl_Linear(OSType(_last_ctrl_id), name_0, 0.0, 1.0,
                                                     0.0001, double(param.get_val()), true,
                                                     prefix_begin_ptr, prefix_end_ptr));
            }

            rtas_log::info("RtasMacProcess::create_controls add chunk VTOC");
            AddChunk(make_os_type("VTOC"), "Vantrel object chunk", -152);
        });
    rtas_log::info("RtasMacProcess::create_controls end");
}

// The way from a host control to the DSP part and the editor. Controls below PARAM_CTRL_BASE, such
// as the bypass, name no parameter and are skipped. The write stops at set_param_pi, so the value
// is not sent back to the host it came from.
void RtasMacProcess::update_param_from_control(int32_t index)
{
    if (index < PARAM_CTRL_BASE) { return; }
    const auto* ctrl_ptr = dynamic_cast<const CPluginControl_Continuous*>(GetControl(index));
    if (ctrl_ptr == nullptr) { return; }
    // A value refused by a writer of higher priority is dropped; the host is not written back.
    set_param_pi(index - PARAM_CTRL_BASE, float(ctrl_ptr->GetContinuous()), 100);
}

// Ends the gestures that set_param_host began, once their parameters are no longer held. Runs in
// the idle tick, because the list belongs to the main thread; touches made while rendering arrive
// through the ring and are moved over first.
void RtasMacProcess::release_touched_controls()
{
    if (_touch_ring_uptr)
    {
        int index = 0;
        while (_touch_ring_uptr->pop(index)) { _touched_list.push_back(index); }
    }
    auto it = _touched_list.begin();
    while (it != _touched_list.end())
    {
        const int index = *it;
        // Asked with priority 1, so a parameter still reserved by a stronger writer stays touched
        // and is looked at again in the next tick.
        if (!is_param_free(index, 1))
        {
            ++it;
            continue;
        }
        _touched_list.erase(it);
        // Set before the host is called: a write that arrives during the release then touches the
        // control anew instead of changing it untouched.
        _touch_flag_arr[size_t(index)].store(true);
        ReleaseControl(index + PARAM_CTRL_BASE);
        // Starts over from the front, as erase invalidated the iterator and the list may have
        // grown during the release.
        it = _touched_list.begin();
    }
}

// Goes from the host's integer to a normalised value, from there to the parameter's own scale, and
// joins the printed number and its unit. It answers NO_ERR in every case; where there is nothing
// to say, the host's buffer stays untouched.
ComponentResult RtasMacProcess::MapControlValToString(int32_t index, int32_t value, char* txt_0,
                                                      int32_t len)
{
    if (txt_0 == nullptr || len < 1) { return rtas::NO_ERR; }
    if (index == BYPASS_CTRL_INDEX)
    {
        // Any value other than 0 and 1 has no name and writes nothing.
        const char* src_0 = (value == 0) ? "Not Bypassed" : (value == 1) ? "Bypassed" : nullptr;
        if (src_0 != nullptr) { basic::strncpy_0(txt_0, src_0, len); }
        return rtas::NO_ERR;
    }
    // An index that names no parameter is answered without touching one.
    const int param_index = index - PARAM_CTRL_BASE;
    if (_dsp_ptr == nullptr || param_index < 0 || param_index >= _dsp_ptr->get_nbr_param())
    {
        return rtas::NO_ERR;
    }
    const NormalizedParamInterface& param = _dsp_ptr->get_param_ref(param_index);
    // Stays 0 when the control is missing or not continuous, and the text then describes the
    // parameter's lowest normalised value.
    float                           norm  = 0.f;
    if (const auto* ctrl_ptr = dynamic_cast<const CPluginControl_Continuous*>(GetControl(index)))
    {
        norm = float(ctrl_ptr->ConvertControlToContinuous(value));
    }
    else
    {
        rtas_log::error("RtasMacProcess::MapControlValToString no continuous control at %1%",
                        index);
    }
    char val_0[32]  = {};
    char unit_0[32] = {};
    param.print_val(val_0, sizeof(val_0), param.denormalize_val(norm));
    param.get_unit(unit_0, sizeof(unit_0));
    val_0[sizeof(val_0) - 1]                           = '\0';
    unit_0[sizeof(unit_0) - 1]                         = '\0';
    // Room for 31 characters, a space, 31 characters and the terminator: 64 of the 65 bytes, so
    // the joined text is not cut here. Only the host's length can shorten it.
    char txt_buf_0[sizeof(val_0) + 1 + sizeof(unit_0)] = {};
    basic::snprintf_c(txt_buf_0, sizeof(txt_buf_0), "%s %s", val_0, unit_0);
    basic::strncpy_0(txt_0, txt_buf_0, len);
    return rtas::NO_ERR;
}

// The editor lends its meta-controls with its setup menu; before its build it has none.
MetaControlList* RtasMacProcess::use_gui_mcl()
{
    auto* setup_ptr = dynamic_cast<GuiSetupInterface*>(_gui_ptr);
    if (setup_ptr == nullptr) { return nullptr; }
    try
    {
        return &setup_ptr->use_setup_mgr().use_mcl();
    }
    catch (const std::logic_error&)
    {
        return nullptr;
    }
}

// Finds the parameter under the mouse by walking the editor's controls in parameter order. The
// first one shown at that point wins, even if a later one overlaps it. The answer is 0 when
// nothing is hit or the editor is not built.
ComponentResult RtasMacProcess::ChooseControl(Point pt, int32_t* index_ptr)
{
    rtas_log::info("ChooseControl");
    if (index_ptr == nullptr) { return rtas::NO_ERR; }
    *index_ptr                     = 0;
    const MetaControlList* mcl_ptr = (_gui_ptr != nullptr) ? use_gui_mcl() : nullptr;
    const DspInterface*    dsp_ptr = (_gui_ptr != nullptr) ? _gui_ptr->get_dsp() : nullptr;
    if (mcl_ptr == nullptr || dsp_ptr == nullptr) { return rtas::NO_ERR; }
    // The host's Point is given as h and v, which become x and y in that order.
    const pengui::Coord2D p(pt.h, pt.v);
    // Bounded by both counts, as the editor's list and the DSP part's parameters need not be
    // equally long.
    const int             nbr = std::min(dsp_ptr->get_nbr_param(), int(mcl_ptr->size()));
    for (int i = 0; i < nbr; ++i)
    {
        const pengui::ControlInterface* ctrl_ptr = (*mcl_ptr)[i].use_control();
        if (ctrl_ptr == nullptr || !ctrl_ptr->is_shown() || !ctrl_ptr->check_point(p)) { continue; }
        rtas_log::info("ChooseControl : found param %1%", i);
        // A parameter the host has no control of (hidden parameters) is no answer for it.
        if (GetControl(i + PARAM_CTRL_BASE) != nullptr) { *index_ptr = i + PARAM_CTRL_BASE; }
        return rtas::NO_ERR;
    }
    return rtas::NO_ERR;
}

// Translates the host's highlight into a picture number: not highlighted gives 0 whatever the
// colour, colour 0 gives 1 and colour 2 gives 2. A highlight in another colour, such as 1, leaves
// the picture as it is.
ComponentResult RtasMacProcess::SetControlHighliteInfo(int32_t index, short highlighted,
                                                       short colour)
{
    const int param_index = index - PARAM_CTRL_BASE;
    if (_dsp_ptr == nullptr || _gui_ptr == nullptr || param_index < 0 ||
        param_index >= _dsp_ptr->get_nbr_param())
    {
        return rtas::NO_ERR;
    }
    int pic = -1;  // unchanged
    if (highlighted == 0) { pic = 0; }
    else if (colour == 0) { pic = 1; }
    else if (colour == 2) { pic = 2; }
    if (pic >= 0) { _gui_ptr->set_control_top_layer_pic(param_index, pic); }
    return rtas::NO_ERR;
}

// Takes colour and highlight in the opposite order to the method it calls; both are short, so the
// compiler would not notice a mix-up.
void RtasMacProcess::set_highlight_color(int32_t index, short colour, short highlighted)
{
    SetControlHighliteInfo(index, highlighted, colour);
}

void RtasMacProcess::fx_idle()
{
    release_touched_controls();
    follow_host_tempo();
    if (_midi_mgr_ptr != nullptr) { _midi_mgr_ptr->process_idle(); }
    exec_bkg_thread();
    // A web page opener outlives the editor that started it: collected here too once it ends.
    sys::reap_url_openers();
}

// Called by the event loop and by the modal wait, neither of which may see an exception; every one
// is logged and the tick given up.
void RtasMacProcess::fx_idle_proc(EventLoopTimerRef, void* user_data_ptr) noexcept
{
    auto& proc = *static_cast<RtasMacProcess*>(user_data_ptr);
    // A message box opened by the tick waits in a modal loop, which would tick again.
    if (proc._fx_idle_running_flag) { return; }
    proc._fx_idle_running_flag = true;
    try
    {
        proc.fx_idle();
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
    // Cleared after the handlers, not inside the try block: otherwise one failed tick would block
    // all later ones.
    proc._fx_idle_running_flag = false;
}

// An index outside the list counts as not free, so a caller that waits for freedom keeps waiting.
bool RtasMacProcess::is_param_free(int index, int priority)
{
    if (index < 0 || index >= _priority_list.get_nbr_param()) { return false; }
    return _priority_list.is_free(index, sys::get_time_stamp(), priority);
}

// False both for a refusal and for an index outside the list; set_param_pi treats the two alike
// and writes nothing.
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

// Writes one normalised value to the DSP part and the editor, without telling the host. The
// reservation comes first, so a refused write changes nothing and answers false.
bool RtasMacProcess::set_param_pi(long index, float val, int priority)
{
    if (_dsp_ptr == nullptr || index < 0 || index >= _dsp_ptr->get_nbr_param()) { return false; }
    if (!reserve_param(int(index), priority)) { return false; }
    NormalizedParamInterface& param = _dsp_ptr->get_param_ref(int(index));
    param.set_val(val);
    // The editor shows what the parameter holds, which may not be what was written: the tempo
    // keeps the host's while the host supplies one.
    if (_gui_ptr != nullptr) { _gui_ptr->set_param(int(index), param.get_val(), priority); }
    return true;
}

// Tells the host of a change made inside the plug-in. The first write of a gesture touches the
// control, the following ones only send values, and release_touched_controls ends the gesture
// later. Hidden parameters have no control, so nothing is sent for them.
void RtasMacProcess::set_param_host(long index, float val, int)
{
    if (_dsp_ptr == nullptr || get_nbr_visible_param(*_dsp_ptr) == 0) { return; }
    if (index < 0 || index >= _nbr_touch_flag) { return; }
    const int32_t ctrl_index = int32_t(index) + PARAM_CTRL_BASE;
    const auto*   ctrl_ptr = dynamic_cast<const CPluginControl_Continuous*>(GetControl(ctrl_index));
    if (ctrl_ptr == nullptr) { return; }
    // The writer that clears the flag touches and queues the control, once per gesture.
    if (_touch_flag_arr[size_t(index)].exchange(false))
    {
        TouchControl(ctrl_index);
        // The list is not protected against a second thread, so a write made while rendering goes
        // through the lock-free ring and reaches the list in the next idle tick.
        if (render_thread_flag) { _touch_ring_uptr->push(int(index)); }
        else { _touched_list.push_back(int(index)); }
    }
    SetControlValue(ctrl_index, ctrl_ptr->ConvertContinuousToControl(double(val)));
}

bool RtasMacProcess::set_param_pi_and_host(long index, float val, int priority)
{
    const bool granted_flag = set_param_pi(index, val, priority);
    if (granted_flag)
    {
        // Sends what the parameter holds after the write, not the value asked for, so the host and
        // the editor show the same.
        set_param_host(index, _dsp_ptr->get_param_ref(int(index)).get_val(), priority);
    }
    return granted_flag;
}

void RtasMacProcess::set_program_pi_and_host(const ProgramSlot& prog, int priority, bool, bool)
{
    if (_dsp_ptr == nullptr) { return; }
    const double now       = sys::get_time_stamp();
    const int    nbr_param = _dsp_ptr->get_nbr_param();

    // One value per parameter of the DSP part: missing ones take their default, extra ones go.
    ProgramSlot        normalised;
    // With 100 parameters, a program of 90 values is copied and gets defaults at 90 to 99, and one
    // of 120 loses the last 20. A program that fits is used directly, without a copy.
    const ProgramSlot* prog_ptr = &prog;
    if (prog.get_nbr_param() != nbr_param)
    {
        normalised = prog;
        normalised.set_nbr_param(nbr_param);
        for (int i = prog.get_nbr_param(); i < nbr_param; ++i)
        {
            normalised[i] = _dsp_ptr->get_param_ref(i).get_default_val();
        }
        prog_ptr = &normalised;
    }

    // The DSP part takes the whole program; the grants decide only what the editor and the host
    // are told.
    _dsp_ptr->set_program_name(prog_ptr->get_name());
    _dsp_ptr->set_program(*prog_ptr);
    // The priority list was sized at start-up, so the smaller count keeps the loop inside both.
    const int nbr = std::min(nbr_param, _priority_list.get_nbr_param());
    for (int i = 0; i < nbr; ++i)
    {
        if (!_priority_list.get(i, now, priority)) { continue; }
        const float val = _dsp_ptr->get_param_ref(i).get_val();
        if (_gui_ptr != nullptr) { _gui_ptr->set_param(i, val, priority); }
        set_param_host(i, val, priority);
    }
    // Given again, so the program's name stands whatever the writes in between did to it.
    _dsp_ptr->set_program_name(prog_ptr->get_name());
}

// The caller must have checked that the DSP part exists. The name is set again after the values
// because get_program receives the whole slot and may replace it.
void RtasMacProcess::get_current_program(ProgramSlot& prog) const
{
    prog.set_name(_dsp_ptr->get_program_name());
    _dsp_ptr->get_program(prog);
    prog.set_name(_dsp_ptr->get_program_name());
}

// Splits the DSP part's text into records. ERR_NOT_TOLD means the part does not keep such a list;
// NO_ERR with an empty list means that nothing is missing. A line "2", tab, "kick.wav" gives
// oscillator 2 and name kick.wav.
ComponentResult RtasMacProcess::GetMissingSamples(std::vector<MissingSample>& list)
{
    list.clear();
    if (_dsp_ptr == nullptr || _dsp_ptr->get_property(prop::TELLS_MISSING_SAMPLES) != 1.0)
    {
        return rtas::ERR_NOT_TOLD;
    }
    // One line per sample: the oscillator, a tab, the path.
    const std::string txt = _dsp_ptr->get_string_property(prop::MISSING_SAMPLES);
    size_t            pos = 0;
    while (pos < txt.size())
    {
        size_t end = txt.find('\n', pos);
        // The last line needs no line break: it ends with the text, and pos then passes the size
        // and stops the loop.
        if (end == std::string::npos) { end = txt.size(); }
        const std::string line = txt.substr(pos, end - pos);
        pos                    = end + 1;
        if (line.empty()) { continue; }
        const size_t  tab = line.find('\t');
        MissingSample spl;
        // A line without a tab is taken whole as the name, and the oscillator keeps its default.
        if (tab == std::string::npos) { spl.name = line; }
        else
        {
            const std::string osc = line.substr(0, tab);
            // One to three digits only, so the number is at most 999 and stoi cannot fail. With
            // anything else the oscillator keeps its default while the name is still taken.
            if (!osc.empty() && osc.size() < 4 &&
                std::all_of(osc.begin(), osc.end(), [](char c) { return c >= '0' && c <= '9'; }))
            {
                spl.oscillator = int32_t(std::stoi(osc));
            }
            spl.name = line.substr(tab + 1);
        }
        list.push_back(std::move(spl));
    }
    return rtas::NO_ERR;
}

// A DSP part that answers with neither of the two known states cannot tell, and the flag is then
// false beside ERR_NOT_TOLD.
ComponentResult RtasMacProcess::GetSamplesLoading(bool& loading_flag)
{
    loading_flag = false;
    if (_dsp_ptr == nullptr) { return rtas::ERR_NOT_TOLD; }
    const double state = _dsp_ptr->get_property(prop::SAMPLE_LOADS);
    if (state != prop::SAMPLE_LOADS_PENDING && state != prop::SAMPLE_LOADS_DONE)
    {
        return rtas::ERR_NOT_TOLD;
    }
    // A bank still waiting brings its samples' requests with it.
    loading_flag = state == prop::SAMPLE_LOADS_PENDING || _shared_bank.has_new_data();
    return rtas::NO_ERR;
}

// Has to choose between serializer and program exactly as GetChunk does, because the host provides
// room from this answer. The size includes the record's header: an image of 1000 bytes is
// announced as 1000 + CHUNK_HEADER_SIZE.
ComponentResult RtasMacProcess::GetChunkSize(OSType chunk_id, int32_t* size_ptr)
{
    rtas_log::info("RtasMacProcess::GetChunkSize begin");
    ComponentResult ret_val = rtas::NO_ERR;
    int32_t         size    = 0;
    // Before the DSP part exists, the state chunk is as unknown as any other.
    if (chunk_id == STATE_CHUNK_ID && _dsp_ptr != nullptr && size_ptr != nullptr)
    {
        rtas_log::info("RtasMacProcess::GetChunkSize chuck is VTOC");
        if (const basic::SerializableInterface* ser_ptr = _dsp_ptr->get_serializer())
        {
            size = int32_t(ser_ptr->get_object_size()) + rtas::CHUNK_HEADER_SIZE;
        }
        else
        {
            ProgramSlot prog;
            get_current_program(prog);
            size = int32_t(prog.get_object_size()) + rtas::CHUNK_HEADER_SIZE;
        }
        *size_ptr = size;
    }
    else
    {
        rtas_log::info(
            "RtasMacProcess::GetChunkSize chunk is other type, passing to CEffectProcessMIDI");
        ret_val = CEffectProcessMIDI::GetChunkSize(chunk_id, size_ptr);
        if (size_ptr != nullptr) { size = *size_ptr; }
    }
    rtas_log::info("RtasMacProcess::GetChunkSize size = %1%", size);
    rtas_log::info("RtasMacProcess::GetChunkSize end with ret_val = %1%", ret_val);
    return ret_val;
}

// Writes the state behind the record's header, in the serializer's format if the DSP part has one,
// otherwise as a single program. The host's record must be as large as GetChunkSize announced,
// since the writers are given no limit.
ComponentResult RtasMacProcess::GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr)
{
    rtas_log::info("RtasMacProcess::GetChunk begin");
    ComponentResult ret_val = rtas::NO_ERR;
    if (chunk_id == STATE_CHUNK_ID && _dsp_ptr != nullptr && chunk_ptr != nullptr)
    {
        rtas_log::info("RtasMacProcess::GetChunk chunk is VTOC");
        // The library's record is as large as GetChunkSize said: the serializer writes exactly
        // its fixed size, zeros behind the image, and the program image is measured here.
        if (const basic::SerializableInterface* ser_ptr = _dsp_ptr->get_serializer())
        {
            rtas_log::info("RtasMacProcess::GetChunk use serializer");
            const long size = ser_ptr->get_object_size();
            rtas_log::info("RtasMacProcess::GetChunk chunk_size = %1%", size);
            chunk_ptr->fSize = int32_t(size + rtas::CHUNK_HEADER_SIZE);
            rtas_log::info("RtasMacProcess::GetChunk ser_ptr->write_to_memory begin");
            ser_ptr->write_to_memory(chunk_ptr->fData);
            rtas_log::info("RtasMacProcess::GetChunk ser_ptr->write_to_memory end");
        }
        else
        {
            rtas_log::info("RtasMacProcess::GetChunk ser_ptr == 0");
            ProgramSlot prog;
            get_current_program(prog);
            const long size = prog.get_object_size();
            rtas_log::info("RtasMacProcess::GetChunk chunk_size = %1%", size);
            chunk_ptr->fSize = int32_t(size + rtas::CHUNK_HEADER_SIZE);
            rtas_log::info("RtasMacProcess::GetChunk prog_bank.write_to_memory begin");
            // Zeroed first, so bytes the program does not write are 0 and not whatever the host's
            // memory held.
            std::memset(chunk_ptr->fData, 0, size_t(size));  // the name field's tail too
            prog.write_to_memory(chunk_ptr->fData);
            rtas_log::info("RtasMacProcess::GetChunk prog_bank.write_to_memory end");
        }
    }
    else
    {
        rtas_log::info(
            "RtasMacProcess::GetChunk chunk is other type, passing to CEffectProcessMIDI");
        ret_val = CEffectProcessMIDI::GetChunk(chunk_id, chunk_ptr);
    }
    rtas_log::info("RtasMacProcess::GetChunk end with ret_val = %1%", ret_val);
    return ret_val;
}

// Reads back what GetChunk wrote, by the same choice of format. An image that cannot be read is
// logged and noted through NoteChunkRefused, while the return value stays NO_ERR.
ComponentResult RtasMacProcess::SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr)
{
    rtas_log::info("RtasMacProcess::SetChunk begin");
    ComponentResult ret_val = rtas::NO_ERR;
    if (chunk_id == STATE_CHUNK_ID && _dsp_ptr != nullptr && chunk_ptr != nullptr)
    {
        rtas_log::info("RtasMacProcess::SetChunk chunk is VTOC");
        // The host's bytes end where the record's size field says; a record too short for its
        // header holds nothing to read.
        const long len    = long(chunk_ptr->fSize) - rtas::CHUNK_HEADER_SIZE;
        // Starts as a failure, so a record with nothing behind its header takes the same path as a
        // damaged one.
        int        ret_rd = -1;
        if (basic::SerializableInterface* ser_ptr = _dsp_ptr->get_serializer())
        {
            rtas_log::info("RtasMacProcess::SetChunk use serializer");
            rtas_log::info("RtasMacProcess::SetChunk ser_ptr->read_from_memory called");
            if (len > 0) { ret_rd = ser_ptr->read_from_memory(chunk_ptr->fData, len); }
        }
        else
        {
            rtas_log::info("RtasMacProcess::SetChunkser_ptr == 0");
            rtas_log::info("RtasMacProcess::SetChunk prog_slot.read_from_memory begin");
            ProgramSlot prog;
            if (len > 0) { ret_rd = prog.read_from_memory(chunk_ptr->fData, len); }
            rtas_log::info("RtasMacProcess::SetChunk prog_slot.read_from_memory end");
            // Only a program read in full is applied, so a damaged image leaves the current one in
            // place. The serializer branch has no such step, as the DSP part's serializer is read
            // into directly.
            if (ret_rd == 0)
            {
                rtas_log::info("RtasMacProcess::SetChunk set_program_pi_and_host");
                set_program_pi_and_host(prog, 140, true, true);
            }
        }
        if (ret_rd != 0)
        {
            rtas_log::error("RtasMacProcess::SetChunk read_from_memory () failed!");
            NoteChunkRefused();
        }
        // A project reopened plays from its first note with the restored program's samples.
        else { take_state_before_rendering(); }
    }
    else
    {
        rtas_log::info(
            "RtasMacProcess::SetChunk chunk is other type, passing to CEffectProcessMIDI");
        ret_val = CEffectProcessMIDI::SetChunk(chunk_id, chunk_ptr);
    }
    rtas_log::info("RtasMacProcess::SetChunk end with ret_val = %1%", ret_val);
    return ret_val;
}

// Empty when the system names no library folder. The two pieces are joined without adding a
// separator.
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

// Starts no thread: it only permits exec_bkg_thread to work, which the idle tick calls on the
// event loop. Long background work therefore holds up the user interface.
int RtasMacProcess::start_bkg_thread()
{
    rtas_log::info("RtasMacProcess::start_bkg_thread called");
    _bkg_thread_flag.store(true);
    return 0;
}

// Takes effect at the next idle tick; a pass already running is not interrupted.
void RtasMacProcess::stop_bkg_thread()
{
    rtas_log::info("RtasMacProcess::stop_bkg_thread called");
    _bkg_thread_flag.store(false);
}

void RtasMacProcess::exec_bkg_thread()
{
    if (_bkg_thread_flag.load() && _bkg_ptr != nullptr) { _bkg_ptr->process(); }
}

// Brings a delivery back to its instance through the address given to the node in EffectInit.
// Without MIDI parts the component is null and the packet is dropped. What follows only queues the
// message; the audio thread decodes it later.
void RtasMacProcess::HandleDirectMidiEvent(char flag, DirectMidiPacket* packet_ptr,
                                           uintptr_t ref_con) noexcept
{
    if (flag != 0 || packet_ptr == nullptr || ref_con == 0) { return; }
    RtasMacMidiDevSelComp* comp_ptr =
        reinterpret_cast<RtasMacProcess*>(ref_con)->_midi_dev_sel_rtas_comp_ptr;
    if (comp_ptr != nullptr) { comp_ptr->push_back_packet(*packet_ptr); }
}

// The editor already holds this bank, so only the shared one is written; the DSP part picks it up
// later through update_bank.
void RtasMacProcess::update_bank_from_gui(const BankManager& bank)
{
    rtas_log::info("RtasMacProcess::update_bank_from_gui called");
    _shared_bank.write(bank);
}

// Besides the editor, the shared bank is written too, so an older bank waiting there does not
// replace this one.
void RtasMacProcess::update_bank_from_dsp(const BankManager& bank)
{
    rtas_log::info("RtasMacProcess::update_bank_from_dsp called");
    if (_gui_ptr != nullptr) { _gui_ptr->update_bank(bank); }
    _shared_bank.write(bank);
}

bool RtasMacProcess::visit_pending_bank(const std::function<void(const BankManager&)>& fnc) const
{
    return _shared_bank.visit_pending(fnc);
}

}  // namespace mppi
