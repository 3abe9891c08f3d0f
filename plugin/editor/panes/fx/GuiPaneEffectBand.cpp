/*
 * Runs one band's strip, from parameter binding to release. init derives the band's parameter base
 * and binds the controls; build then styles and places them in the spare group and connects the
 * listeners to their side managers. Afterwards the unit, link and output notifications refresh
 * displays, LEDs and dimming, the latter through the shared _ctrl_mgr. detach takes the controls
 * out of the editor again and also runs from the destructor.
 */
#include "editor/panes/fx/GuiPaneEffectBand.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/text/FontInterface.h"

// The index is not checked, and build later uses it to read _filt_type_offset_arr, so it must be 0
// to 3.
int GuiPaneEffectBand::init(ZDMalvarinGui& gui, int index)
{
    set_gui(gui);
    _band_index = index;
    // Bands lie 141 parameters apart: index 2 gives 652 + 282 = 934, which puts its cutoff at 949.
    _param_base = FIRST_PARAM + PARAM_STRIDE * index;
    const int b = _param_base;
    _delay.bind(gui, b + Offset_DELAY, true);
    _cutoff.bind(gui, b + Offset_CUTOFF, true);
    _fatness.bind(gui, b + Offset_FATNESS, true);
    _res.bind(gui, b + Offset_RES, true);
    _type.bind(gui, b + Offset_FILT_TYPE, false);
    _dist_gain.bind(gui, b + Offset_DIST_GAIN, true);
    _dist_type.bind(gui, b + Offset_DIST_TYPE, true);
    _dist_dens.bind(gui, b + Offset_DIST_DENS, true);
    _band_gain.bind(gui, b + Offset_GAIN, true);
    _band_pan.bind(gui, b + Offset_PAN, true);
    _wetdry.bind(gui, b + Offset_WETDRY, true);
    // The manager expects resonance before fatness, the reverse of the binding order above. The
    // dry/wet knob is not among its nine pots and is therefore never dimmed.
    _ctrl_mgr.init(_delay.use_ctrl(), _cutoff.use_ctrl(), _res.use_ctrl(), _fatness.use_ctrl(),
                   _dist_gain.use_ctrl(), _dist_type.use_ctrl(), _dist_dens.use_ctrl(),
                   _band_gain.use_ctrl(), _band_pan.use_ctrl());
    return 0;
}

void GuiPaneEffectBand::change_time_unit(const mppi::TimeUnit& unit)
{
    // The filter type prints no time, and the dry/wet panel is left as the product has it.
    for (ZdmMainParamMgr* mgr_ptr :
         {&_delay.use_mgr(), &_cutoff.use_mgr(), &_fatness.use_mgr(), &_res.use_mgr(),
          &_dist_gain.use_mgr(), &_dist_type.use_mgr(), &_dist_dens.use_mgr(),
          &_band_gain.use_mgr(), &_band_pan.use_mgr()})
    {
        mgr_ptr->change_time_unit(unit);
    }
    DelayListener& delay = _delay.use_listener();
    // The cast selects the time-unit interface of the listener, whose own display is then
    // refreshed separately from the managers above.
    static_cast<mppi::TimeUnitSensitiveInterface&>(delay).change_time_unit(unit);
    delay.update_display();
}

void GuiPaneEffectBand::change_freq_unit(const mppi::FreqUnit& unit)
{
    _cutoff.use_listener().set_freq_unit(unit);
    // set_freq_unit returns early for an unchanged unit, so this call refreshes the display in
    // that case too.
    _cutoff.use_listener().update_display();
}

void GuiPaneEffectBand::notify_delay_link(bool linked_flag)
{
    // Index 0 is the reference band, whose fader stays fully visible; the test also leaves out the
    // -1 held before init.
    if (_band_index > 0)
    {
        _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DLY_FADER, linked_flag);
    }
    _delay_lnk.set_val_auto(linked_flag ? LED_ON : 0.0, FLAG_LED);
}

void GuiPaneEffectBand::notify_freq_link(bool linked_flag)
{
    if (_band_index > 0)
    {
        _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_CUTOFF, linked_flag);
    }
    _cutoff_lnk.set_val_auto(linked_flag ? LED_ON : 0.0, FLAG_LED);
}

void GuiPaneEffectBand::notify_band_path_changed()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr || _band_index < 0) { return; }
    mppi::DspInterface* dsp_ptr = gui_ptr->get_dsp();
    if (dsp_ptr == nullptr || dsp_ptr->get_host() == nullptr) { return; }
    const bool stereo_flag = dsp_ptr->get_host()->is_output_connected(0, 1);
    // _stereo_flag starts as false, which equals a mono answer. Without _output_shown_flag the
    // first mono notification would be taken for no change and the pan knob would stay undimmed.
    if (_output_shown_flag && stereo_flag == _stereo_flag) { return; }
    _stereo_flag       = stereo_flag;
    _output_shown_flag = true;
    _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_PAN, !stereo_flag);
}

// Styles the label of the filter-type selector, which build passes in.
void GuiPaneEffectBand::setup_fatness_tb(pengui::TextBox& tb)
{
    ZDMalvarinGui* gui_ptr = use_gui();
    // The font at index 1 is optional; without it the text box keeps the font it has.
    if (gui_ptr != nullptr && gui_ptr->get_nbr_font() > 1 && gui_ptr->get_font(1) != nullptr)
    {
        tb.set_font(*gui_ptr->get_font(1));
    }
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(false);
    tb.set_frame_size(pengui::Coord2D(FATNESS_TB_W, FATNESS_TB_H));
    tb.set_justification(pengui::TextFrame::Justification_CENTER);
    tb.set_font_color(FATNESS_COLOR);
    tb.set_text("1234567");  // until the selector's first label
    tb.set_box(pengui::Rect(0, 0, FATNESS_TB_W, FATNESS_TB_H));
    tb.set_rel_coord(pengui::Coord2D(FATNESS_TB_X, FATNESS_TB_Y));
}

int GuiPaneEffectBand::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& group = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    _group_ptr                   = &group;
    // Gives null when the editor has no DSP part or one of another type; the meter listener is
    // then left without a source.
    auto* dsp_ptr                = dynamic_cast<ZDMalvarinDsp*>(gui.get_dsp());

    // Output meter; without the product's DSP part it shows nothing.
    setup.setup_vr_06(_vu_out);
    _vu_out.set_rel_coord(pengui::Coord2D(VU_OUT_CTRL_X, VU_OUT_CTRL_Y));
    // The listener is fully configured before the meter gets it, so the meter is never attached to
    // a listener that lacks its band index.
    _vu_listener.set_ci(_vu_out);
    _vu_listener.set_type(1);
    _vu_listener.set_index_band(_band_index);
    if (dsp_ptr != nullptr) { _vu_listener.set_dsp(*dsp_ptr); }
    _vu_out.set_listener(&_vu_listener);
    group.push_back(_vu_out);

    setup.setup_fd_34(_delay.use_ctrl());
    _delay.place(gui, DELAY_CTRL_X, DELAY_CTRL_Y, group);
    setup.setup_kn_47(_cutoff.use_ctrl());
    // This form of place leaves out the group, so the knob is added by hand once its notches
    // exist. The notch list reads the parameter's range and so has to wait for the binding.
    _cutoff.place(gui, CUTOFF_CTRL_X, CUTOFF_CTRL_Y);
    _cutoff.use_listener().build_notch_list();
    group.push_back(_cutoff.use_ctrl());
    setup.setup_kn_47(_fatness.use_ctrl());
    _fatness.place(gui, FATNESS_CTRL_X, FATNESS_CTRL_Y, group);
    setup.setup_kn_47(_res.use_ctrl());
    _res.place(gui, RES_CTRL_X, RES_CTRL_Y, group);

    // The selector: its own box is a point; its switches and label are what shows.
    zd_lib::FilterTypeCtrl& sel = _type.use_ctrl();
    sel.set_box(pengui::Rect(-1, -1, 1, 1));
    sel.set_rel_coord(pengui::Coord2D(TYPE_CTRL_HIT_X, TYPE_CTRL_HIT_Y));
    _type.connect(gui);
    group.push_back(sel);
    // The per-band offset moves all seven switches together, but not the label, which has fixed
    // coordinates.
    const int dx = _filt_type_offset_arr[_band_index][0];
    const int dy = _filt_type_offset_arr[_band_index][1];
    struct SwitchPlace
    {
        pengui::Switch& sw;
        // Each switch has its own styling method, so the table holds a member pointer that the
        // loop calls on setup.
        void (ZdmGuiCtrlSetup::*style)(pengui::Switch&);
        int x, y;
    };
    // The two sub-type switches share one place and the four slope switches another, as they are
    // alternatives for the same spot.
    const SwitchPlace sw_arr[NBR_FILTER_SWITCHES] = {
        {sel.use_type_switch(), &ZdmGuiCtrlSetup::setup_sw_34, TYPE_CTRL_X, TYPE_CTRL_Y},
        {sel.use_bq_sub_type_switch(), &ZdmGuiCtrlSetup::setup_sw_36, SUB_TYPE_CTRL_X,
         SUB_TYPE_CTRL_Y},
        {sel.use_cb_sub_type_switch(), &ZdmGuiCtrlSetup::setup_sw_37, SUB_TYPE_CTRL_X,
         SUB_TYPE_CTRL_Y},
        {sel.use_slope_6122436_switch(), &ZdmGuiCtrlSetup::setup_sw_35_6122436, SLOPE_CTRL_X,
         SLOPE_CTRL_Y},
        {sel.use_slope_122436_switch(), &ZdmGuiCtrlSetup::setup_sw_35_122436, SLOPE_CTRL_X,
         SLOPE_CTRL_Y},
        {sel.use_slope_2p4p_switch(), &ZdmGuiCtrlSetup::setup_sw_41, SLOPE_CTRL_X, SLOPE_CTRL_Y},
        {sel.use_slope_61218_switch(), &ZdmGuiCtrlSetup::setup_sw_40, SLOPE_CTRL_X, SLOPE_CTRL_Y},
    };
    for (const SwitchPlace& p : sw_arr)
    {
        (setup.*p.style)(p.sw);
        p.sw.set_rel_coord(pengui::Coord2D(dx + p.x, dy + p.y));
    }
    // Until this call both pointers in the listener are null, and its callbacks neither set the
    // selector nor dim a knob. It therefore precedes the selector's own init and build.
    _type.use_listener().init(sel, _ctrl_mgr);
    // The switches and the label are not pushed here; the selector receives the group instead.
    // detach still has to remove each of them separately.
    sel.init(group);
    sel.build();
    setup_fatness_tb(sel.use_label_tb());
    _checker_arr[0].set_check_rect(pengui::Rect(0, 0, 17, 14));
    _checker_arr[1].set_check_rect(pengui::Rect(0, 15, 17, 29));

    setup.setup_kn_47(_dist_gain.use_ctrl());
    _dist_gain.place(gui, DIST_GAIN_CTRL_X, DIST_GAIN_CTRL_Y, group);
    _dist_gain.use_listener().init(_ctrl_mgr);
    struct KnobPlace
    {
        PaneParamCtrl<pengui::Knob>& pc;
        int                          x, y;
    };
    // These five need only the common knob style and a position, with no listener setup of their
    // own.
    for (const KnobPlace& k : {KnobPlace{_dist_type, DIST_TYPE_CTRL_X, DIST_TYPE_CTRL_Y},
                               KnobPlace{_dist_dens, DIST_DENS_CTRL_X, DIST_DENS_CTRL_Y},
                               KnobPlace{_band_gain, BAND_GAIN_CTRL_X, BAND_GAIN_CTRL_Y},
                               KnobPlace{_band_pan, BAND_PAN_CTRL_X, BAND_PAN_CTRL_Y},
                               KnobPlace{_wetdry, BAND_WETDRY_CTRL_X, BAND_WETDRY_CTRL_Y}})
    {
        setup.setup_kn_47(k.pc.use_ctrl());
        k.pc.place(gui, k.x, k.y, group);
    }

    // Each listener gets the cross-band manager of its own offset.
    _delay.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_DELAY]);
    _cutoff.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_CUTOFF]);
    _fatness.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_FATNESS]);
    _res.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_RES]);
    _type.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_FILT_TYPE]);
    _dist_gain.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_DIST_GAIN]);
    _dist_type.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_DIST_TYPE]);
    _dist_dens.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_DIST_DENS]);
    _band_gain.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_GAIN]);
    _band_pan.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_PAN]);
    _wetdry.use_listener().set_misc_mgr(_rc_mgr_arr[Offset_WETDRY]);
    for (int k = 0; k < NBR_FILTER_SWITCHES; ++k)
    {
        FilterRcMgrBand& mgr = _filter_rc_mgr_arr[size_t(k)];
        sel.use_switch_listener(k)->set_misc_mgr(mgr);
        // The seven switches all act on one parameter, so their managers share the selector's
        // listener. The pointer starts as null, and a manager passes on the selector's value after
        // a click only once it is set.
        mgr._param_list_ptr = &_type.use_listener();
    }

    // The two link LEDs have no parameter; notify_delay_link and notify_freq_link set their
    // values.
    setup.setup_ff_18(_delay_lnk);
    _delay_lnk.set_rel_coord(pengui::Coord2D(DELAY_LNK_X, DELAY_LNK_Y));
    setup.setup_ff_18(_cutoff_lnk);
    _cutoff_lnk.set_rel_coord(pengui::Coord2D(CUTOFF_LNK_X, CUTOFF_LNK_Y));
    group.push_back(_delay_lnk);
    group.push_back(_cutoff_lnk);
    return 0;
}

void GuiPaneEffectBand::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    // Without an editor init never ran, so nothing is bound. After init alone the code below still
    // runs, on controls that were never placed.
    if (gui_ptr == nullptr) { return; }
    _delay.detach(gui_ptr);
    _cutoff.detach(gui_ptr);
    _fatness.detach(gui_ptr);
    _res.detach(gui_ptr);
    _type.detach(gui_ptr);
    _dist_gain.detach(gui_ptr);
    _dist_type.detach(gui_ptr);
    _dist_dens.detach(gui_ptr);
    _band_gain.detach(gui_ptr);
    _band_pan.detach(gui_ptr);
    _wetdry.detach(gui_ptr);
    pane_ctrl::detach_meter(gui_ptr, _vu_out);
    zd_lib::FilterTypeCtrl& sel = _type.use_ctrl();
    // The casts give switches, text box and LEDs one common pointer type, which the braced list
    // needs. Any control that build adds to the group outside a PaneParamCtrl belongs here, or the
    // group would keep a pointer to it after the strip is destroyed.
    for (pengui::ControlInterface* c :
         {static_cast<pengui::ControlInterface*>(&sel.use_type_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_bq_sub_type_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_cb_sub_type_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_slope_6122436_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_slope_122436_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_slope_2p4p_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_slope_61218_switch()),
          static_cast<pengui::ControlInterface*>(&sel.use_label_tb()),
          static_cast<pengui::ControlInterface*>(&_delay_lnk),
          static_cast<pengui::ControlInterface*>(&_cutoff_lnk)})
    {
        pane_ctrl::leave_group(*c);
    }
    _group_ptr = nullptr;
}

// Runs while the members still exist, so the controls leave the editor before they are destroyed.
GuiPaneEffectBand::~GuiPaneEffectBand() { detach(); }
