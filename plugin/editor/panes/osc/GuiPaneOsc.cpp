/*
 * Passes the pane's calls on to its oscillator strips, global strip and mixer parts, which look
 * after their own controls. init stores the editor and binds the parts, so it has to come before
 * build, which places them in the layout's group. The oscillator picture is the one item the pane
 * adds to the group itself.
 */
#include "editor/panes/osc/GuiPaneOsc.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"

int GuiPaneOsc::init(ZDMalvarinGui& gui)
{
    _mix_pl_mgr.init(_mix_pl);
    _osc_pl_mgr.init(_osc_pl);
    set_gui(gui);
    _global.init(gui);
    // k becomes the strip's oscillator number, which shifts its sample name and status picture.
    for (int k = 0; k < NBR_OSC; ++k) { _item_arr[k].init(gui, k); }
    _mix_noise.init(gui);
    _mix_rm.init(gui);
    _mix_sub.init(gui);
    _mix_osc.init(gui);
    return 0;
}

int GuiPaneOsc::build(GuiPaneLayout& layout)
{
    _global.build(layout);
    for (GuiPaneOscItem& item : _item_arr) { item.build(layout); }
    _mix_noise.build(layout);
    _mix_rm.build(layout);
    _mix_sub.build(layout);
    _mix_osc.build(layout);
    use_gui()->use_ctrl_setup().setup_pl_04(_osc_pl);
    _osc_pl.set_rel_coord(pengui::Coord2D(OSC_PL_X, OSC_PL_Y));
    layout.use_cgi(GuiPaneLayout::CgiType_SPARE).push_back(_osc_pl);
    return 0;
}

void GuiPaneOsc::show()
{
    for (GuiPaneOscItem& item : _item_arr) { item.show(); }
}

void GuiPaneOsc::hide()
{
    for (GuiPaneOscItem& item : _item_arr) { item.hide(); }
}

void GuiPaneOsc::detach()
{
    _global.detach();
    for (GuiPaneOscItem& item : _item_arr) { item.detach(); }
    _mix_noise.detach();
    _mix_rm.detach();
    _mix_sub.detach();
    _mix_osc.detach();
    // The parts have already withdrawn their own controls; this removes the picture that build
    // added here.
    pane_ctrl::leave_group(_osc_pl);
}

void GuiPaneOsc::set_ui_level_expert(bool flag)
{
    _global.set_ui_level_expert(flag);
    for (GuiPaneOscItem& item : _item_arr) { item.set_ui_level_expert(flag); }
}

void GuiPaneOsc::change_time_unit(const mppi::TimeUnit& unit)
{
    _global.change_time_unit(unit);
    for (GuiPaneOscItem& item : _item_arr) { item.change_time_unit(unit); }
    _mix_rm.change_time_unit(unit);
    _mix_sub.change_time_unit(unit);
    _mix_osc.change_time_unit(unit);
}
