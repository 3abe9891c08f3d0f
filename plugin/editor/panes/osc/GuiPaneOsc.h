#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/mix/GuiPaneMixNoise.h"
#include "editor/panes/mix/GuiPaneMixOsc.h"
#include "editor/panes/mix/GuiPaneMixRm.h"
#include "editor/panes/mix/GuiPaneMixSub.h"
#include "editor/panes/osc/GuiPaneOscGlobal.h"
#include "editor/panes/osc/GuiPaneOscItem.h"
#include "editor/panes/osc/GuiPaneOscPlMgr.h"

#include "pengui/pic/PicLayer.h"

class GuiPaneLayout;

namespace mppi
{
class FreqUnit;
}

// The oscillator pane: both oscillator strips, the global strip, the four mixer parts and the
// two picture displays. Every part puts its controls into the layout's pane group. This edition's
// editor builds no such pane; an owner that destroys one while the editor lives on calls detach
// first. GUI thread only.
class GuiPaneOsc : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_OSC  = GuiPaneOscItem::NBR_OSC;
    static constexpr int OSC_PL_X = 108;
    static constexpr int OSC_PL_Y = 97;

    int init(ZDMalvarinGui& gui);
    int build(GuiPaneLayout& layout);
    // The strips only.
    void show() override;
    void hide() override;
    void restore() {}
    // Takes every control out of the group and gives the editor's meta-controls and selection
    // back.
    void detach();

    // Needs build.
    void set_ui_level_expert(bool flag);
    // Not the noise mixer.
    void change_time_unit(const mppi::TimeUnit& unit);
    void change_freq_unit(const mppi::FreqUnit& unit) { _global.change_freq_unit(unit); }

    GuiPaneOscItem&   use_osc_pane(int k) noexcept { return _item_arr[k]; }
    GuiPaneOscGlobal& use_global_pane() noexcept { return _global; }
    GuiPaneMixPlMgr&  use_mix_pl_mgr() noexcept { return _mix_pl_mgr; }
    GuiPaneOscPlMgr&  use_osc_pl_mgr() noexcept { return _osc_pl_mgr; }
    GuiPaneMixNoise&  use_mix_noise() noexcept { return _mix_noise; }
    GuiPaneMixRm&     use_mix_rm() noexcept { return _mix_rm; }
    GuiPaneMixSub&    use_mix_sub() noexcept { return _mix_sub; }
    GuiPaneMixOsc&    use_mix_osc() noexcept { return _mix_osc; }
    pengui::PicLayer& use_mix_pl() noexcept { return _mix_pl; }
    pengui::PicLayer& use_osc_pl() noexcept { return _osc_pl; }

private:
    GuiPaneOscItem   _item_arr[NBR_OSC];
    GuiPaneMixNoise  _mix_noise;
    GuiPaneMixRm     _mix_rm;
    GuiPaneMixSub    _mix_sub;
    GuiPaneMixOsc    _mix_osc;
    GuiPaneOscGlobal _global;
    GuiPaneMixPlMgr  _mix_pl_mgr;
    pengui::PicLayer _mix_pl;  // neither styled nor placed
    GuiPaneOscPlMgr  _osc_pl_mgr;
    pengui::PicLayer _osc_pl;
};
