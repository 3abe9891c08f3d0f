/*
 * Connects a spin and a text box to the tempo parameter and switches the pair between host-driven
 * and user-driven tempo. init must run before build, which puts only the text box in the control
 * group and leaves the spin to check_tempo_ctrl. That method compares a fresh host answer with
 * _spin_shown_flag, so repeated calls alter the group only on a transition. follow_host_tempo
 * relies on the answer stored by the latest check.
 */
#include "editor/sections/GuiTempo.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/PropertyName.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/CtrlGroupItem.h"

int GuiTempo::init(ZDMalvarinGui& gui)
{
    // build dereferences use_gui() without a test, so the editor has to be stored here first.
    set_gui(gui);
    _ctrl_listener.init(_tb, gui);
    _tb_listener.init(_spin, gui);
    _time_unit_listener.init(gui);
    _freq_unit_listener.init(gui);
    return 0;
}

int GuiTempo::build()
{
    ZDMalvarinGui& gui = *use_gui();

    gui.use_ctrl_setup().setup_sp_07(_spin);
    _spin.set_handle_on_top(false);
    // 1 and 5 BPM of the 180 BPM range.
    _spin.set_quick_step(1.0 / 180);
    _spin.set_very_quick_step(1.0 / 36);
    _spin.set_rel_coord(pengui::Coord2D(VAL_CTRL_X, VAL_CTRL_Y));

    if (const pengui::FontInterface* font_ptr = gui.get_font(GuiConstants::DEFAULT_FONT))
    {
        _tb.set_font(*font_ptr);
    }
    _tb.set_text_hot_point(pengui::Coord2D(0, 0));
    _tb.set_editable_flag(true);
    _tb.set_frame_size(pengui::Coord2D(VAL_DISP_W, VAL_DISP_H));
    _tb.set_justification(pengui::TextFrame::Justification_RIGHT);
    _tb.set_font_color(VAL_COLOR);
    _tb.set_text(TB_TEXT);
    _tb.set_legend(TB_LEGEND);
    _tb.set_box(
        pengui::Rect(VAL_DISP_BB_LEFT, VAL_DISP_BB_TOP, VAL_DISP_BB_RIGHT, VAL_DISP_BB_BOT));
    _tb.set_rel_coord(pengui::Coord2D(VAL_DISP_X, VAL_DISP_Y));
    _tb.set_listener(&_tb_listener);

    if (gui.get_host() != nullptr) { _ctrl_listener.set_host(*gui.get_host()); }
    _ctrl_listener.set_meta_list(gui.use_mcl());
    if (gui.get_dsp() != nullptr)
    {
        _ctrl_listener.associate_param(TEMPO_PARAM, gui.get_dsp()->get_param_ref(TEMPO_PARAM));
    }
    gui.use_mcl()[TEMPO_PARAM].connect(_spin, _ctrl_listener);

    gui.use_gui_layout().use_cgi(CGI_TEMPO).push_back(_tb);
    // Set before the check, which returns early while it is false. Since _spin_shown_flag starts
    // false, a host without tempo gets its spin added by this first check.
    _built_flag = true;
    check_tempo_ctrl();
    return 0;
}

bool GuiTempo::check_host_can_tempo()
{
    // A null anywhere along editor, DSP part and host counts as no host tempo, which leaves the
    // tempo to the user.
    const ZDMalvarinGui*          gui_ptr  = use_gui();
    const mppi::DspInterface*     dsp_ptr  = (gui_ptr != nullptr) ? gui_ptr->get_dsp() : nullptr;
    const mppi::HostDspInterface* host_ptr = (dsp_ptr != nullptr) ? dsp_ptr->get_host() : nullptr;
    // NaN is not above 0 either.
    _host_can_tempo_flag = host_ptr != nullptr && host_ptr->get_property(mppi::prop::CAN_TEMPO) > 0;
    return _host_can_tempo_flag;
}

void GuiTempo::check_tempo_ctrl()
{
    // Asked before the build test, so is_host_can_tempo is up to date even when there is no panel
    // to change yet.
    const bool can_flag = check_host_can_tempo();
    if (!_built_flag) { return; }
    pengui::CtrlGroupItem& cgi = use_gui()->use_gui_layout().use_cgi(CGI_TEMPO);
    if (can_flag && _spin_shown_flag)
    {
        // The group redraws its members only: the spin's area is redrawn while it is one.
        _spin.invalidate_all();
        cgi.erase(_spin);
        _tb.disable();
        cgi.invalidate();
        _spin_shown_flag = false;
    }
    else if (!can_flag && !_spin_shown_flag)
    {
        cgi.push_back(_spin);
        // Members are placed when their group is: a spin back after the build needs its place.
        _spin.refresh_coord(cgi.get_coord() + _spin.get_rel_coord());
        _tb.enable();
        cgi.invalidate();
        _spin_shown_flag = true;
    }
    // Runs even when neither branch did: if the host supplies the tempo from the start, the spin
    // was never shown and this line alone revokes the editable flag that build set.
    _tb.set_editable_flag(_spin_shown_flag);
}

void GuiTempo::follow_host_tempo()
{
    if (!_built_flag || !_host_can_tempo_flag) { return; }
    mppi::MetaControl& mc = use_gui()->use_mcl()[TEMPO_PARAM];
    if (!mc.is_connected()) { return; }
    const float val = mc.use_param()->get_val();
    // An unchanged value stops here, so timer ticks cost no update while the tempo is steady.
    if (val == _followed_val) { return; }
    _followed_val = val;
    mc.update_param();
}
