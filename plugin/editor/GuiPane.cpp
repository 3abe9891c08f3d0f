/*
 * Swaps control trees in and out of one split of the window layout and keeps the background
 * picture in step. A change of pane empties the split, records the index, then switches the
 * picture and hangs in the new tree. The build goes through the same path for the first pane.
 */
#include "editor/GuiPane.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/panes/fx/GuiPaneEffect.h"

namespace
{

constexpr int CGS_PANE_AREA = 5;

}  // namespace

int GuiPane::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _pane_layout.init(gui);
    _browser.init(gui);
    _bkg.init(gui);
    return 0;
}

int GuiPane::build()
{
    _pane_layout.build();
    // The browser is handed the pane layout, so the layout has to be built first.
    _browser.build(_pane_layout);
    _bkg.build();
    show_pane(GuiConstants::_first_open_panel);
    return 0;
}

void GuiPane::show_pane(int index)
{
    if (index == _shown_pane) { return; }
    // The old tree leaves before the new one is pushed, or both would share the area.
    disconnect_trees();
    _shown_pane = index;
    do_show_pane(index);
}

void GuiPane::do_show_pane(int index)
{
    if (index != _bkg.get_shown_pane()) { _bkg.show_pane(index); }
    if (index == 0) { connect_tree_browser(); }
}

void GuiPane::connect_tree_browser()
{
    pengui::CtrlGroupSplit& area = use_gui()->use_gui_layout().use_cgs(CGS_PANE_AREA);
    area.push_back(_pane_layout.use_cgs(0), H_BROWSER);
    area.refresh_child_coord();
    area.invalidate_all();
}

void GuiPane::disconnect_trees() { empty_tree(use_gui()->use_gui_layout().use_cgs(CGS_PANE_AREA)); }

void GuiPane::empty_tree(pengui::CtrlGroupSplit& split)
{
    while (split.get_nbr_subdivs() > 0) { split.erase(0); }
}

void GuiPane::notify_freq_link(bool linked_flag)
{
    if (_effect_ptr != nullptr) { _effect_ptr->notify_freq_link(linked_flag); }
}

void GuiPane::notify_delay_link(bool linked_flag)
{
    if (_effect_ptr != nullptr) { _effect_ptr->notify_delay_link(linked_flag); }
}

void GuiPane::notify_band_path_changed()
{
    if (_effect_ptr != nullptr) { _effect_ptr->notify_band_path_changed(); }
}
