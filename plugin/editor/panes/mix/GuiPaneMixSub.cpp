/*
 * Joins the sub oscillator's four mix faders, three knobs and one switch to their parameters and
 * puts them into the layout's pane group. init has to run first, because build gets the editor
 * through use_gui(). build styles a control before placing it and ends by giving the coarse knob
 * its notches. detach can run twice, once for the owner and once from the destructor, so its steps
 * have to tolerate repetition.
 */
#include "editor/panes/mix/GuiPaneMixSub.h"

int GuiPaneMixSub::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _mix.init(gui, MIX_INDEX);
    pane_ctrl::bind(gui, _coarse, COARSE_INDEX, true);
    pane_ctrl::bind(gui, _fine, FINE_INDEX, true);
    pane_ctrl::bind(gui, _bright, BRIGHT_INDEX, true);
    pane_ctrl::bind(gui, _bright_type, BRIGHT_TYPE_INDEX, false);
    return 0;
}

int GuiPaneMixSub::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& cgi   = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    _mix.build(gui, _mix_coord_arr, cgi);
    setup.setup_kn_37(_coarse._ctrl, true);
    pane_ctrl::place(gui, _coarse, COARSE_INDEX, SUB_COARSE_CTRL_X, SUB_COARSE_CTRL_Y, cgi);
    setup.setup_kn_48(_fine._ctrl);
    pane_ctrl::place(gui, _fine, FINE_INDEX, SUB_FINE_CTRL_X, SUB_FINE_CTRL_Y, cgi);
    setup.setup_kn_47(_bright._ctrl);
    pane_ctrl::place(gui, _bright, BRIGHT_INDEX, SUB_BRIGHT_CTRL_X, SUB_BRIGHT_CTRL_Y, cgi);
    setup.setup_sw_33(_bright_type._ctrl);
    pane_ctrl::place(gui, _bright_type, BRIGHT_TYPE_INDEX, SUB_FLT_CTRL_X, SUB_FLT_CTRL_Y, cgi);
    // Filled before the knob receives it. The knob keeps a pointer to this vector, so calling the
    // builder again later changes the list under the knob.
    build_coarse_tune_notch_list();
    _coarse._ctrl.set_notch_list(_coarse_notch_list);
    return 0;
}

void GuiPaneMixSub::change_time_unit(const mppi::TimeUnit& unit)
{
    _mix.change_time_unit(unit);
    _coarse._mgr.change_time_unit(unit);
    _fine._mgr.change_time_unit(unit);
    _bright._mgr.change_time_unit(unit);
}

void GuiPaneMixSub::build_coarse_tune_notch_list()
{
    pane_ctrl::build_semitone_notches(*use_gui(), COARSE_INDEX, _coarse_notch_list);
}

void GuiPaneMixSub::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    _mix.detach(gui_ptr);
    pane_ctrl::detach(gui_ptr, _coarse, COARSE_INDEX);
    pane_ctrl::detach(gui_ptr, _fine, FINE_INDEX);
    pane_ctrl::detach(gui_ptr, _bright, BRIGHT_INDEX);
    pane_ctrl::detach(gui_ptr, _bright_type, BRIGHT_TYPE_INDEX);
}

GuiPaneMixSub::~GuiPaneMixSub() { detach(); }
