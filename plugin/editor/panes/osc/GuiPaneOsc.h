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

#include "editor/panes/common/PaneCtrlBinder.h"

#include "pengui/pic/PicLayer.h"

#include <array>
#include <vector>

class GuiPaneLayout;

namespace mppi
{
class FreqUnit;
}

// The oscillator pane: both oscillator strips, the global strip, the four mixer parts and the
// two picture displays. Every part puts its controls into the layout's pane group. This edition's
// editor builds no such pane. Destruction detaches, so the editor must outlive the pane. GUI
// thread only.
class GuiPaneOsc : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_OSC  = GuiPaneOscItem::NBR_OSC;
    static constexpr int OSC_PL_X = 108;
    static constexpr int OSC_PL_Y = 97;

    // The pane's strips, side by side in this order.
    enum Strip : int
    {
        Strip_GLOBAL = 0,
        Strip_OSC_0,
        Strip_OSC_1,
        Strip_MIX_NOISE,
        Strip_MIX_RM,
        Strip_MIX_SUB,
        Strip_MIX_OSC,
        Strip_OSC_PL,
        Strip_NBR_ELT
    };

    int init(ZDMalvarinGui& gui);
    int build(GuiPaneLayout& layout);
    // The strips only.
    void show() override;
    void hide() override;
    void restore() {}
    // Takes every control out of the group and gives the editor's meta-controls and selection
    // back.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneOsc() override;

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
    // How far build moved the strip from the places its position constants give; (0, 0) before.
    const pengui::Coord2D& get_strip_shift(Strip strip) const noexcept
    {
        return _strip_shift_arr[size_t(strip)];
    }
    // The controls of each strip, shown or not, in strip order.
    std::vector<pane_ctrl::CtrlList> strips();

private:
    GuiPaneOscItem                             _item_arr[NBR_OSC];
    GuiPaneMixNoise                            _mix_noise;
    GuiPaneMixRm                               _mix_rm;
    GuiPaneMixSub                              _mix_sub;
    GuiPaneMixOsc                              _mix_osc;
    GuiPaneOscGlobal                           _global;
    GuiPaneMixPlMgr                            _mix_pl_mgr;
    pengui::PicLayer                           _mix_pl;  // neither styled nor placed
    GuiPaneOscPlMgr                            _osc_pl_mgr;
    pengui::PicLayer                           _osc_pl;
    std::array<pengui::Coord2D, Strip_NBR_ELT> _strip_shift_arr{};
};
