#pragma once

#include "editor/GuiPaneLayout.h"
#include "editor/GuiPart.h"
#include "editor/PaneMgrBkgItemPic.h"
#include "editor/PaneMgrInterface.h"
#include "editor/browser/GuiPaneBrowser.h"

class GuiPaneEffect;

namespace mppi
{
class FreqUnit;
class TimeUnit;
}  // namespace mppi
namespace pengui
{
class CtrlGroupSplit;
}

// The pane manager: shows one pane at a time in the window's pane area (the layout's
// control-group split 5) on its own background picture. This edition has one pane, the preset
// browser (pane 0), shown from the build on.
// Editor thread only.
class GuiPane : public GuiPart, public PaneMgrInterface
{
public:
    static constexpr int NBR_PANES = 1;
    static constexpr int H_BROWSER = 250;  // length of the pane's tree in the pane area

    int init(ZDMalvarinGui& gui);
    // Builds the pane layout and the background, then shows the first pane.
    int  build();
    void restore() {}

    int  get_nbr_pane() const override { return NBR_PANES; }
    void show_pane(int index) override;
    void do_show_pane(int index);
    void do_hide_pane(int) {}
    void connect_tree_browser();
    // Takes every tree out of the pane area.
    void disconnect_trees();
    // Erases child 0 of split until it has none.
    static void empty_tree(pengui::CtrlGroupSplit& split);

    // The browser pane's level, with its tree rescanned.
    void set_ui_level_expert(bool flag) { _browser.set_ui_level_expert(flag); }
    void change_time_unit(const mppi::TimeUnit&) {}
    void change_freq_unit(const mppi::FreqUnit&) {}
    // The link and routing notifications go to the effect pane, when one is built.
    void notify_freq_link(bool linked_flag);
    void notify_delay_link(bool linked_flag);
    void notify_param_modulated(bool) {}
    void notify_band_path_changed();
    // The effect pane built into this manager's layout, or null. Not owned: the pane takes
    // itself out before it goes.
    void           set_effect_pane(GuiPaneEffect* pane_ptr) noexcept { _effect_ptr = pane_ptr; }
    GuiPaneEffect* use_effect_pane() const noexcept { return _effect_ptr; }

    GuiPaneLayout&     use_pane_layout() noexcept { return _pane_layout; }
    GuiPaneBrowser&    use_pane_browser() noexcept { return _browser; }
    PaneMgrBkgItemPic& use_bkg() noexcept { return _bkg; }
    int                get_shown_pane() const noexcept { return _shown_pane; }

private:
    GuiPaneLayout     _pane_layout;
    GuiPaneBrowser    _browser;  // pane 0
    PaneMgrBkgItemPic _bkg;
    int               _shown_pane = -1;
    GuiPaneEffect*    _effect_ptr = nullptr;  // not owned
};
