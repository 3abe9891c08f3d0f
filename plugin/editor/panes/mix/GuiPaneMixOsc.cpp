/*
 * Ties the oscillator mix faders, the spread and balance faders and the sub-oscillator knob to
 * their parameters, and places them in the layout's spare group. init stores the editor and must
 * precede build, which uses it without a test. Time-unit changes are then handed to each control's
 * manager until detach undoes the bindings.
 */
#include "editor/panes/mix/GuiPaneMixOsc.h"

int GuiPaneMixOsc::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _mix.init(gui, MIX_INDEX);
    pane_ctrl::bind(gui, _spread, SPREAD_INDEX, true);
    pane_ctrl::bind(gui, _bal, BAL_INDEX, true);
    pane_ctrl::bind(gui, _sub_amt, SUB_AMT_INDEX, true);
    return 0;
}

int GuiPaneMixOsc::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& cgi   = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    // The table gives one position per fader; entry 5, for example, is x = 157 + 7 = 164, y = 188.
    _mix.build(gui, _ctrl_coord_arr, cgi);
    setup.setup_fd_33(_spread._ctrl);
    pane_ctrl::place(gui, _spread, SPREAD_INDEX, OSC_SPREAD_CTRL_X, OSC_SPREAD_CTRL_Y, cgi);
    setup.setup_fd_33(_bal._ctrl);
    pane_ctrl::place(gui, _bal, BAL_INDEX, OSC_BAL_CTRL_X, OSC_BAL_CTRL_Y, cgi);
    setup.setup_kn_48(_sub_amt._ctrl);
    pane_ctrl::place(gui, _sub_amt, SUB_AMT_INDEX, SUB_AMT_CTRL_X, SUB_AMT_CTRL_Y, cgi);
    return 0;
}

void GuiPaneMixOsc::change_time_unit(const mppi::TimeUnit& unit)
{
    // Each control bound in init is told here; a newly added one needs its own line.
    _mix.change_time_unit(unit);
    _spread._mgr.change_time_unit(unit);
    _bal._mgr.change_time_unit(unit);
    _sub_amt._mgr.change_time_unit(unit);
}

void GuiPaneMixOsc::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    _mix.detach(gui_ptr);
    pane_ctrl::detach(gui_ptr, _spread, SPREAD_INDEX);
    pane_ctrl::detach(gui_ptr, _bal, BAL_INDEX);
    pane_ctrl::detach(gui_ptr, _sub_amt, SUB_AMT_INDEX);
}

// Runs even when the owner has already called detach, so the helpers may meet the same controls
// twice. The bundles are still alive here, as members are destroyed after this body.
GuiPaneMixOsc::~GuiPaneMixOsc() { detach(); }
