/*
 * Runs the editor's life from wiring to teardown. The host and the DSP part have to be set before
 * init, which links them and loads the graphics; set_default_state then builds the panels, open
 * and close show and hide the window, and restore cuts the links the DSP part holds. A parameter
 * set from another thread goes into the DSP part's queue, and a fast timer applies it on the
 * editor thread. The panels, managers and control lists live in one data block that the accessors
 * at the end give out.
 */
#include "editor/ZDMalvarinGui.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGuiData.h"
#include "editor/panes/fx/GuiPaneEffectGlob.h"
#include "editor/panes/fx/GuiPaneMixPath.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"
#include "presets/samples/SplDsp.h"
#include "presets/samples/SplGuiProcInterface.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/hp/HPMainMgr.h"
#include "mppi/midi/MidiGuiKbdMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/win/WindowInterface.h"
#include "sys/fnc.h"

#include <cmath>
#include <stdexcept>
#include <typeinfo>

const char* const ZDMalvarinGui::_font_ref_arr_0[NBR_FONT] = {"font_04", "font_05"};

namespace
{

// Answers every message and does nothing: stands in for a window that was never handed in.
class NullMsgHandler : public pengui::MessageHandlerInterface
{
public:
    int send_message(pengui::MessageInterface&) override { return -1; }
};

// Takes the sample reports of a DSP part whose editor is gone: the DSP part keeps calling
// whatever it was last linked to, and only its own restore clears the link.
class NullSplProcGui : public SplProcGuiInterface
{
protected:
    void do_report_global_sample_status(GlobStatus) override {}
    void do_report_osc_sample_status(int, long, SplStatus) override {}
    void do_set_osc_sample(int, long, const char*) override {}
    void do_connect_gui_to_proc_interface(SplGuiProcInterface&) override {}
};

SplProcGuiInterface& use_null_spl_proc_gui()
{
    // A function-local static is built at its first use and outlives every editor, so the DSP part
    // may go on holding a reference to it.
    static NullSplProcGui null_gui;
    return null_gui;
}

}  // namespace

ZDMalvarinGui::ZDMalvarinGui()
    : _data_uptr(std::make_unique<ZDMalvarinGuiData>()), _max_w(GuiConstants::W_TOTAL),
      _max_h(GuiConstants::H_TOTAL)
{
}

ZDMalvarinGui::~ZDMalvarinGui()
{
    // The timers' ids live in the window: stop them while it still exists.
    _data_uptr->_timer_slow.stop();
    _data_uptr->_timer_fast.stop();
    _data_uptr->_oscillo_mgr.stop_drawing();
    _data_uptr->_master.stop_own_timers();
    // The setup menu's learn listeners sit in the chains of controls that die before it.
    _data_uptr->_info.release_ctrls();
    // The window goes before the data block because build gave it root items that live in the
    // layout inside that block.
    delete _window_ptr;
    _window_ptr = nullptr;
    delete _host_ptr;
    _host_ptr = nullptr;
    _data_uptr.reset();
}

// Reports the name of the step about to run to an optional hook. Since the name comes before the
// work, the last one reported is the step that was running when something failed.
void ZDMalvarinGui::step(const char* name_0) const
{
    if (_step_fnc) { _step_fnc(name_0); }
}

ZDMalvarinDsp& ZDMalvarinGui::use_zdm_dsp() const
{
    // The reference cast below throws std::bad_cast for a part of another type. Throwing the same
    // for null leaves callers one exception to deal with.
    if (_dsp_ptr == nullptr) { throw std::bad_cast(); }
    return dynamic_cast<ZDMalvarinDsp&>(*_dsp_ptr);
}

void ZDMalvarinGui::set_host(mppi::HostGuiInterface& host)
{
    // The editor owns its host and deletes the one it replaces. Handing in the same object again
    // must not delete it, or the pointer stored next would dangle.
    if (_host_ptr != &host) { delete _host_ptr; }
    _host_ptr = &host;
}

void ZDMalvarinGui::set_dsp(mppi::DspInterface& dsp)
{
    _dsp_ptr   = &dsp;
    // The count is read once here and later sizes the control lists, so the DSP part's parameters
    // have to be complete by this call.
    _nbr_param = dsp.get_nbr_param();
}

void ZDMalvarinGui::set_msg_mgr_ptr(void* mgr_ptr)
{
    // The caller has to pass an address that was a WindowInterface pointer when it became void*,
    // as this cast cannot adjust a pointer to some other class. Ownership passes to the editor,
    // and a null deletes the window held so far.
    auto* window_ptr = static_cast<pengui::WindowInterface*>(mgr_ptr);
    if (_window_ptr != window_ptr) { delete _window_ptr; }
    _window_ptr = window_ptr;
}

void* ZDMalvarinGui::get_msg_mgr_ptr() const { return _window_ptr; }

void ZDMalvarinGui::get_max_window_size(int& w, int& h) const
{
    w = _max_w;
    h = _max_h;
}

// No current size is tracked; callers get the maximum, which the constructor sets to 602 by 402.
void ZDMalvarinGui::get_window_size(int& w, int& h) const { get_max_window_size(w, h); }

// Links the editor with the host and the DSP part, then loads pictures and fonts; the panels are
// left to build. A nonzero code from _hp_gui_mgr is returned as it is, a DSP part of another type
// ends in std::bad_cast, and failed graphics end in std::runtime_error.
int ZDMalvarinGui::init()
{
    ZDMalvarinGuiData& data = *_data_uptr;
    step("host.init");
    _host_ptr->init();
    // The panes' panel managers get their MIDI command panels from the MIDI-mapping pane.
    _midi_cmd_src_ptr = &data._midi.use_cmd_source();

    step("hp_main_mgr.set_gui_mgr");
    ZDMalvarinDsp&   dsp      = use_zdm_dsp();
    mppi::HPMainMgr& main_mgr = dsp.use_hp_main_mgr();
    // The calling thread becomes the editor thread. This is stored before the managers are linked,
    // because set_param compares against it to choose between moving a control and posting.
    _gui_thread_id.store(std::this_thread::get_id());
    main_mgr.set_gui_mgr(data._hp_gui_mgr);
    // The release store pairs with the acquire loads in set_param and drain_gui_updates: a thread
    // that sees this pointer also sees the thread id stored above.
    _ring_dsp_ptr.store(&dsp, std::memory_order_release);

    step("hp_gui_cmd.set_main_mgr");
    data._hp_gui_cmd.set_main_mgr(main_mgr);

    step("hp_gui_mgr.init");
    const int ret = data._hp_gui_mgr.init(*this);
    if (ret != 0) { return ret; }

    // The sample link, both ways: the DSP part reports sample states, the editor asks for
    // samples.
    step("spl_proc_gui.init");
    data._spl_proc_gui.init(*this);
    step("spl_link");
    data._spl_proc_gui.connect_gui_to_proc_interface(dsp.use_spl_dsp());
    static_cast<SplGuiProcInterface&>(dsp.use_spl_dsp())
        .connect_proc_to_gui_interface(data._spl_proc_gui);

    step("graph_rsc_load_pic");
    // Fonts are tried only after the pictures have loaded. A returned error and a thrown
    // std::runtime_error both end as a nonzero result, so both reach the unlinking below.
    int rsc_ret = -1;
    try
    {
        rsc_ret = graph_rsc_load_pic(_pic_ref_arr, NBR_PIC);
        if (rsc_ret == 0)
        {
            step("graph_rsc_load_font");
            rsc_ret = graph_rsc_load_font(_font_ref_arr_0, NBR_FONT);
        }
    }
    catch (const std::runtime_error&)
    {
        rsc_ret = -1;
    }
    if (rsc_ret != 0)
    {
        // The DSP part must not call an editor that is about to be thrown away.
        unlink_dsp();
        throw std::runtime_error("ZDMalvarinGui::init() : Cannot initialize GUI.");
    }
    return 0;
}

void ZDMalvarinGui::set_default_state()
{
    // A second build would initialise every part again, so repeated calls stop here. The flag is
    // set only once build has returned 0.
    if (_built_flag) { return; }
    if (build() != 0)
    {
        throw std::runtime_error("ZDMalvarinGui::set_default_state() : Cannot build GUI.");
    }
    _built_flag = true;
}

// Points the managers at the shared control lists, runs init on the parts and only then their
// build, so that a part being built finds the others initialised. Spare controls, the window's
// roots and its size follow once the panels are in place.
int ZDMalvarinGui::build()
{
    ZDMalvarinGuiData& data = *_data_uptr;
    ZDMalvarinDsp&     dsp  = use_zdm_dsp();

    step("mcl.resize");
    // One meta-control for each parameter, at the parameter's own index. The list gets its size
    // before the managers and panels are given access to it.
    data._mcl.resize((unsigned long)_nbr_param);

    step("master_mgr");
    data._master_mgr.set_mcl_ptr(&data._mcl);
    data._master_mgr.set_host_gui_ptr(_host_ptr);
    data._master_mgr.set_current_mgr_ptr(nullptr);
    data._master_mgr.set_dsp(_dsp_ptr);

    step("hp_master_mgr");
    data._hp_master_mgr.set_cmd_ptr(&data._hp_gui_cmd);
    data._hp_master_mgr.set_dsp_ptr(_dsp_ptr);
    // This manager works on the separate list kept by _hp_gui_mgr, not on _mcl.
    data._hp_master_mgr.set_mcl_ptr(&data._hp_gui_mgr.use_hp_mcl());
    data._hp_master_mgr.set_mgr_ptr(&data._hp_gui_mgr);

    step("ctrl_setup.init");
    data._ctrl_setup.init(*this);
    step("layout.init");
    data._layout.init(*this);

    // Its result is not a build failure: a missing factory bank leaves the default programs.
    step("preset_mgr.init");
    data._preset_mgr.init(*this, DEFAULT_BANK_0);

    step("tempo.init");
    data._tempo.init(*this);
    step("info.init");
    data._info.init(*this);
    step("edit.init");
    data._edit.init(*this);
    step("presets.init");
    data._presets.init(*this);
    step("effect.init");
    data._effect.init(*this);
    step("oscillo_mgr.init");
    data._oscillo_mgr.init(*this);
    step("master.init");
    data._master.init(*this);
    step("malvarin.init");
    data._malvarin.init(*this);

    step("layout.build");
    data._layout.build();
    step("tempo.build");
    data._tempo.build();
    step("info.build");
    data._info.build();
    step("edit.build");
    data._edit.build();
    step("presets.build");
    data._presets.build();
    // The keyboard panel hooks onto the Malvarin knobs, which the section has bound by now; the
    // section's build, last, then shows the current values on both.
    step("effect.build");
    data._effect.build();
    _kbd_view_ptr = &data._effect.use_kbd_mgr();
    step("oscillo_mgr.build");
    data._oscillo_mgr.build();
    step("master.build");
    data._master.build();
    step("malvarin.build");
    data._malvarin.build();

    // Every parameter no panel showed gets an unplaced knob, so that whatever reaches a
    // meta-control finds a control.
    step("spare_ctrls");
    // Both arrays cover every parameter although only the gaps are used. Knob, listener and
    // parameter so share one index, and no element moves after it has been connected: if panels
    // took 0 to 9 of 12 parameters, slots 10 and 11 would be used.
    data._spare_knob_arr.resize((unsigned long)_nbr_param);
    data._spare_listener_arr.resize((unsigned long)_nbr_param);
    for (int i = 0; i < _nbr_param; ++i)
    {
        mppi::MetaControl& mc = data._mcl[i];
        if (mc.is_connected()) { continue; }
        mppi::ListenerBase& listener = data._spare_listener_arr[i];
        listener.set_meta_list(data._mcl);
        listener.set_host(*_host_ptr);
        listener.associate_param(i, dsp.get_param_ref(i));
        mc.connect(data._spare_knob_arr[i], listener);
    }
    // Each tick of the fast timer will now run UpdateDrain::send_message; the ticks begin when
    // open starts the timer.
    data._timer_fast.add_client(_update_drain);

    // Its result is not a build failure: the editor goes on without the setup menu's entries.
    step("info.post_build");
    data._info.post_build();

    step("window.roots");
    // A build without a window is allowed: the layout still gets its coordinates below, and just
    // the calls on the window are left out.
    if (_window_ptr != nullptr)
    {
        _window_ptr->set_background_root(data._layout.use_bks(0));
        _window_ptr->set_ctrl_group_root(data._layout.use_cgs(0));
    }
    // Positions are worked out from the top left corner once the panels have put their items into
    // the trees.
    data._layout.use_bks(0).refresh_coord(pengui::Coord2D(0, 0));
    data._layout.use_cgs(0).refresh_coord(pengui::Coord2D(0, 0));

    step("window.size");
    if (_window_ptr != nullptr)
    {
        const pengui::Coord2D size(GuiConstants::W_TOTAL, GuiConstants::H_TOTAL);
        _window_ptr->set_max_size(size);
        _window_ptr->set_size(size);
    }
    return 0;
}

// Brings the controls up to date before the window opens, so that it does not appear with old
// values, and starts the timers afterwards. A host and a window must have been set. The result is
// that of the window's own open.
int ZDMalvarinGui::open(void* parent_ptr)
{
    ZDMalvarinGuiData& data = *_data_uptr;

    step("resize_flag");
    // Any value but 0.0 allows resizing, NaN included.
    const double resize = _host_ptr->get_property(mppi::prop::CAN_RESIZE_WINDOW);
    _window_ptr->set_resize_flag(!(resize == 0.0));

    // What the audio thread queued while closed is older than the parameters the controls are
    // about to show.
    step("gui_updates.drain");
    drain_gui_updates();

    step("controls.update");
    // Parameters may have moved while the window was closed, so each connected control, spare
    // knobs included, reloads its value and takes the parameter's default as its neutral value.
    for (int i = 0; i < int(data._mcl.size()); ++i)
    {
        mppi::MetaControl& mc = data._mcl[i];
        if (!mc.is_connected()) { continue; }
        mc.use_control()->set_neutral_val(mc.use_param()->get_default_val());
        mc.update_param();
    }

    step("metering.on");
    switch_metering(true);

    step("tempo.check");
    data._tempo.check_tempo_ctrl();

    step("presets.name");
    data._presets.show_program_name();

    step("window.open");
    const int ret = _window_ptr->open(parent_ptr);

    step("oscillo_mgr.start");
    data._oscillo_mgr.start_drawing(1.f / 30.f);

    step("timers.start");
    data._timer_slow.start(0.5, *_window_ptr);
    // The fast period is a fifteenth of the slow one, 0.5 / (1/30) = 15. This is the timer that
    // empties the update queue.
    data._timer_fast.start(double(1.f / 30.f), *_window_ptr);

    step("expert");
    set_ui_level_expert(true);

    step("info.update_menu_items");
    data._info.update_menu_items();

    // Keys the DSP part pressed before the last close may have been released unseen.
    step("kbd.attach");
    data._effect.use_kbd().reset_auto_presses();
    // The keyboard is lent last, after its old presses are cleared, and close takes it back first.
    use_zdm_dsp().set_gui_kbd_mgr(&data._effect.use_kbd_mgr());
    return ret;
}

// Undoes open. The keyboard is withdrawn first so that the DSP part stops using it, and the timers
// stop before the window they were started on is closed. Panels and control lists stay, so open
// can be called again.
int ZDMalvarinGui::close()
{
    ZDMalvarinGuiData& data = *_data_uptr;
    step("kbd.detach");
    use_zdm_dsp().set_gui_kbd_mgr(nullptr);

    step("timers.stop");
    data._timer_slow.stop();
    data._timer_fast.stop();

    step("oscillo_mgr.stop");
    data._oscillo_mgr.stop_drawing();

    step("metering.off");
    switch_metering(false);

    step("window.close");
    return _window_ptr->close();
}

// Switches the DSP part's clip, signal and RMS detection and its LED manager together; open and
// close call it as a pair.
void ZDMalvarinGui::switch_metering(bool flag)
{
    ZDMalvarinDsp& dsp = use_zdm_dsp();
    dsp.use_effect()->use_clip_detector().activate_detection(flag);
    dsp.use_effect()->activate_signal_detection(flag);
    dsp.use_mix_stage()->activate_rms_detection(flag);
    dsp.use_led_mgr().activate(flag);
}

void ZDMalvarinGui::restore()
{
    // The parts restore themselves while the DSP part is still linked; the link is cut last.
    step("info.restore");
    _data_uptr->_info.restore();
    step("effect.restore");
    _data_uptr->_effect.restore();
    step("preset_mgr.restore");
    _data_uptr->_preset_mgr.restore();

    // The DSP part outlives this call, not the editor: it must stop calling and queueing.
    step("dsp.unlink");
    unlink_dsp();
}

// Serves both restore and a failed init. Each link is cut only if it still leads to this editor,
// so a second call does nothing and another editor's links stay. The pointer form of dynamic_cast
// yields null for a foreign part instead of throwing, as noexcept requires.
void ZDMalvarinGui::unlink_dsp() noexcept
{
    ZDMalvarinDsp* dsp_ptr =
        (_dsp_ptr != nullptr) ? dynamic_cast<ZDMalvarinDsp*>(_dsp_ptr) : nullptr;
    if (dsp_ptr == nullptr) { return; }
    mppi::HPMainMgr& main_mgr = dsp_ptr->use_hp_main_mgr();
    if (main_mgr.get_gui_mgr() == &_data_uptr->_hp_gui_mgr) { main_mgr.clear_gui_mgr(); }
    SplDsp& spl_dsp = dsp_ptr->use_spl_dsp();
    if (spl_dsp.sb_use_proc_gui() == &_data_uptr->_spl_proc_gui)
    {
        // The link takes an object and not a null, so a receiver that does nothing replaces this
        // editor's.
        static_cast<SplGuiProcInterface&>(spl_dsp).connect_proc_to_gui_interface(
            use_null_spl_proc_gui());
    }
    if (dsp_ptr->get_gui() == this)
    {
        dsp_ptr->clear_gui();
        // Restored while open: the keyboard is about to go.
        if (dsp_ptr->is_gui_kbd_attached()) { dsp_ptr->set_gui_kbd_mgr(nullptr); }
    }
}

void ZDMalvarinGui::set_param(int index, float val, int flag)
{
    // On any other thread no control is touched: the change is posted and drain_gui_updates
    // applies it later. Until init has stored the DSP part there is no queue, and the value is
    // dropped.
    if (std::this_thread::get_id() != _gui_thread_id.load(std::memory_order_relaxed))
    {
        ZDMalvarinDsp* dsp_ptr = _ring_dsp_ptr.load(std::memory_order_acquire);
        if (dsp_ptr != nullptr) { dsp_ptr->post_gui_param(index, val, flag); }
        return;
    }
    mppi::MetaControlList& mcl = _data_uptr->_mcl;
    // Before the build there is no control to move.
    if (index < 0 || index >= int(mcl.size())) { return; }
    mcl[index].set_param(val, flag);
    notify_param_change(index);
}

void ZDMalvarinGui::notify_freq_link(bool linked_flag)
{
    _data_uptr->_effect.use_pane().notify_freq_link(linked_flag);
}

void ZDMalvarinGui::notify_delay_link(bool linked_flag)
{
    _data_uptr->_effect.use_pane().notify_delay_link(linked_flag);
}

void ZDMalvarinGui::notify_band_path_changed()
{
    _data_uptr->_effect.use_pane().notify_band_path_changed();
}

// Passes on changes of the two link flags and of the band routing flags; other indexes have no
// effect. The link state is read from the DSP part's parameter, not from the control, and rounded,
// so 0.6 counts as on and 0.4 as off.
void ZDMalvarinGui::notify_param_change(int index)
{
    const mppi::DspInterface* dsp_ptr = get_dsp();
    if (dsp_ptr == nullptr || index < 0 || index >= dsp_ptr->get_nbr_param()) { return; }
    // A link is on at the natural value 1, as the effect reads its flag.
    const auto on_flag = [dsp_ptr, index]
    { return std::lround(dsp_ptr->get_param_ref(index).get_val_nat()) == 1; };
    if (index == GuiPaneEffectGlob::DELAY_LNK_PARAM) { notify_delay_link(on_flag()); }
    else if (index == GuiPaneEffectGlob::CUTOFF_LNK_PARAM) { notify_freq_link(on_flag()); }
    else if (index >= GuiPaneMixPath::FIRST_PARAM &&
             index < GuiPaneMixPath::FIRST_PARAM + GuiPaneMixPath::NBR_FLAGS)
    {
        // The message carries no index, so one call stands for the whole range of routing flags.
        notify_band_path_changed();
    }
}

void ZDMalvarinGui::set_hidden_param(int, float) {}

void ZDMalvarinGui::update_bank(const mppi::BankManager& bank)
{
    _data_uptr->_preset_mgr.set_bank_from_dsp(bank);
}

// The value handed in is not used: the tempo panel checks its own control, and the control of
// parameter 0 reloads from its parameter.
void ZDMalvarinGui::set_tempo(float)
{
    _data_uptr->_tempo.check_tempo_ctrl();
    mppi::MetaControlList& mcl = _data_uptr->_mcl;
    if (mcl.size() > 0 && mcl[0].is_connected()) { mcl[0].update_param(); }
}

void ZDMalvarinGui::set_control_top_layer_pic(int index, int pic)
{
    mppi::MetaControlList& mcl = _data_uptr->_mcl;
    if (index < 0 || index >= int(mcl.size()) || !mcl[index].is_connected()) { return; }
    mcl[index].use_control()->set_cur_top_layer_pic(pic);
}

pengui::MessageHandlerInterface& ZDMalvarinGui::use_msg_handler()
{
    // Callers get a handler even before a window is set; each message sent to it then returns -1.
    static NullMsgHandler null_handler;
    if (_window_ptr == nullptr) { return null_handler; }
    return *_window_ptr;
}

mppi::SetupMgr& ZDMalvarinGui::use_setup_mgr() { return _data_uptr->_info.use_setup_mgr(); }

int ZDMalvarinGui::UpdateDrain::send_message(pengui::MessageInterface&)
{
    // The queue is emptied first, so the tempo and program name are followed after waiting changes
    // have reached the controls.
    _gui.drain_gui_updates();
    ZDMalvarinGuiData& data = *_gui._data_uptr;
    data._tempo.follow_host_tempo();
    data._presets.follow_program_name();
    // Web-page openers are never waited for: the ended ones are collected here.
    sys::reap_url_openers();
    return 0;
}

// Applies the DSP part's queued records in order, on the editor thread. The fast timer calls it at
// each tick, and open calls it once before reloading the controls. If a full refresh is due,
// waiting parameter records are skipped and the controls reload from the parameters afterwards.
void ZDMalvarinGui::drain_gui_updates()
{
    ZDMalvarinDsp* dsp_ptr = _ring_dsp_ptr.load(std::memory_order_acquire);
    if (dsp_ptr == nullptr) { return; }
    ZDMalvarinGuiData& data = *_data_uptr;
    // Records still waiting are older than what a refresh shows: after a drop, only the
    // keyboard's records count.
    const bool refresh_flag = dsp_ptr->take_gui_refresh_all();
    using U                 = ZDMalvarinDsp::GuiUpdate;
    U u;
    while (dsp_ptr->pop_gui_update(u))
    {
        // The field _note holds a parameter index in the first two cases and a key in the two note
        // cases.
        switch (u._type)
        {
        case U::Type_HOST_PARAM:
            if (!refresh_flag && u._note >= 0 && u._note < int(data._mcl.size()) &&
                data._mcl[u._note].is_connected())
            {
                data._mcl[u._note].set_param(u._val, u._flag);
            }
            // Kept outside the test above, so a link or routing change is passed on even when its
            // parameter has no connected control.
            if (!refresh_flag) { notify_param_change(u._note); }
            break;
        case U::Type_HIDDEN_PARAM:
            if (!refresh_flag && u._note >= 0 &&
                u._note < int(data._hp_gui_mgr.use_hp_mcl().size()))
            {
                data._hp_gui_mgr.set_param(u._note, u._val);
            }
            break;
        case U::Type_NOTE_ON:
            // Keyboard records apply even when a refresh is due. The pointer stays null until
            // build has built the panel.
            if (_kbd_view_ptr != nullptr) { _kbd_view_ptr->note_on_auto(u._note); }
            break;
        case U::Type_NOTE_OFF:
            if (_kbd_view_ptr != nullptr) { _kbd_view_ptr->note_off_auto(u._note); }
            break;
        case U::Type_ALL_NOTES_OFF:
            if (_kbd_view_ptr != nullptr) { _kbd_view_ptr->all_notes_off_auto(); }
            break;
        case U::Type_PITCH_BEND:
            if (_kbd_view_ptr != nullptr) { _kbd_view_ptr->set_pitch_bend_auto(u._val); }
            break;
        case U::Type_MOD_WHEEL:
            if (_kbd_view_ptr != nullptr) { _kbd_view_ptr->set_mod_wheel_auto(u._val); }
            break;
        }
    }
    if (refresh_flag)
    {
        refresh_all_controls();
        // Dropped records may hold the releases of keys shown pressed.
        data._effect.use_kbd().reset_auto_presses();
    }
}

// Reloads the connected controls of both lists from current parameter values, which makes up for
// any record that was lost. The link and routing notifications are repeated because such a record
// may have carried one.
void ZDMalvarinGui::refresh_all_controls()
{
    ZDMalvarinGuiData& data = *_data_uptr;
    for (mppi::MetaControl& mc : data._mcl)
    {
        if (mc.is_connected()) { mc.update_param(); }
    }
    mppi::HPMetaControlList& hp_mcl = data._hp_gui_mgr.use_hp_mcl();
    for (int i = 0; i < int(hp_mcl.size()); ++i)
    {
        if (hp_mcl[i].is_connected())
        {
            hp_mcl[i].set_param(data._hp_gui_mgr.use_param_ref(i).get_val(), 1);
        }
    }
    notify_param_change(GuiPaneEffectGlob::DELAY_LNK_PARAM);
    notify_param_change(GuiPaneEffectGlob::CUTOFF_LNK_PARAM);
    // The first routing flag is enough, as the notification names no single flag.
    notify_param_change(GuiPaneMixPath::FIRST_PARAM);
}

const mppi::TimeUnit& ZDMalvarinGui::get_time_unit() const { return use_zdm_dsp().get_time_unit(); }

const mppi::FreqUnit& ZDMalvarinGui::get_freq_unit() const
{
    return *use_zdm_dsp().get_freq_unit();
}

void ZDMalvarinGui::change_time_unit(const mppi::TimeUnit& unit)
{
    // The DSP part keeps the unit, and this assignment writes through the reference it returns.
    // The Malvarin section is told only after that.
    use_zdm_dsp().get_time_unit() = unit;
    _data_uptr->_malvarin.change_time_unit(unit);
}

// Passes the stored unit back in, which leaves it unchanged but tells the section about it again.
void ZDMalvarinGui::change_time_unit() { change_time_unit(use_zdm_dsp().get_time_unit()); }

void ZDMalvarinGui::change_freq_unit(const mppi::FreqUnit& unit)
{
    *use_zdm_dsp().get_freq_unit() = unit;
}

void ZDMalvarinGui::change_freq_unit() { change_freq_unit(*use_zdm_dsp().get_freq_unit()); }

// The references given out from here on lead into the data block and end with it in the
// destructor.
ZdmGuiLayout&          ZDMalvarinGui::use_gui_layout() noexcept { return _data_uptr->_layout; }
ZdmGuiCtrlSetup&       ZDMalvarinGui::use_ctrl_setup() noexcept { return _data_uptr->_ctrl_setup; }
mppi::MetaControlList& ZDMalvarinGui::use_mcl() noexcept { return _data_uptr->_mcl; }
mppi::MasterMgr2&      ZDMalvarinGui::use_master_mgr() noexcept { return _data_uptr->_master_mgr; }
ZdmHPGuiMgr&           ZDMalvarinGui::use_hp_gui_mgr() noexcept { return _data_uptr->_hp_gui_mgr; }
mppi::HPGuiCmd&        ZDMalvarinGui::use_hp_gui_cmd() noexcept { return _data_uptr->_hp_gui_cmd; }
ZdmPresetMgr&          ZDMalvarinGui::use_preset_mgr() noexcept { return _data_uptr->_preset_mgr; }
GuiOscilloMgr& ZDMalvarinGui::use_oscillo_mgr() noexcept { return _data_uptr->_oscillo_mgr; }
pengui::TimerMultiClient& ZDMalvarinGui::use_timer_multi_client_slow() noexcept
{
    return _data_uptr->_timer_slow;
}
pengui::TimerMultiClient& ZDMalvarinGui::use_timer_multi_client_fast() noexcept
{
    return _data_uptr->_timer_fast;
}
mppi::MidiGuiKeyboardMgr& ZDMalvarinGui::use_kbd_mgr() noexcept
{
    return _data_uptr->_effect.use_kbd_mgr();
}
GuiMalvarin& ZDMalvarinGui::use_malvarin() noexcept { return _data_uptr->_malvarin; }
ZDMalvarinGui::MalvarinKnobBundle& ZDMalvarinGui::use_malvarin_ctrl_mode() noexcept
{
    return _data_uptr->_malvarin.use_ctrl_mode();
}
ZDMalvarinGui::MalvarinKnobBundle& ZDMalvarinGui::use_malvarin_ctrl_offset() noexcept
{
    return _data_uptr->_malvarin.use_ctrl_offset();
}
pengui::MenuList& ZDMalvarinGui::use_malvarin_menu_list() noexcept
{
    return _data_uptr->_malvarin.use_malvarin_menu_list();
}
SplProcGuiInterface& ZDMalvarinGui::use_spl_proc_gui() noexcept
{
    return _data_uptr->_spl_proc_gui;
}

void ZDMalvarinGui::set_ui_level_expert(bool flag)
{
    _expert_flag = flag;
    // The level travels through the effect container and its pane manager down to the browser,
    // whose tree is rescanned; every open does this once.
    _data_uptr->_effect.set_ui_level_expert(flag);
}

PaneMgrInterface& ZDMalvarinGui::use_pane_mgr() noexcept
{
    return _data_uptr->_effect.use_pane_mgr();
}
