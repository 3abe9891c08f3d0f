#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/mix/MixMatrixRow.h"
#include "editor/panes/osc/GuiPaneOscPlMgr.h"

// Mixer part of the two sample oscillators: their rows of the mix matrix (one fader per band),
// their spread and balance, and the sub-oscillator gain. The display managers are held for the
// picture displays; nothing attaches them here. GUI thread only.
class GuiPaneMixOsc : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_MIX       = 8;
    static constexpr int MIX_INDEX     = 406;  // first oscillator to band 0
    static constexpr int SPREAD_INDEX  = 362;
    static constexpr int BAL_INDEX     = 376;
    static constexpr int SUB_AMT_INDEX = 277;

    static constexpr int ROW_1_X                     = 111;
    static constexpr int ROW_2_X                     = 157;
    static constexpr int ROW_DELTA_X                 = 7;
    static constexpr int LINE_1_Y                    = 188;
    static constexpr int _ctrl_coord_arr[NBR_MIX][2] = {
        {ROW_1_X, LINE_1_Y},
        {ROW_1_X + ROW_DELTA_X, LINE_1_Y},
        {ROW_1_X + 2 * ROW_DELTA_X, LINE_1_Y},
        {ROW_1_X + 3 * ROW_DELTA_X, LINE_1_Y},
        {ROW_2_X, LINE_1_Y},
        {ROW_2_X + ROW_DELTA_X, LINE_1_Y},
        {ROW_2_X + 2 * ROW_DELTA_X, LINE_1_Y},
        {ROW_2_X + 3 * ROW_DELTA_X, LINE_1_Y},
    };
    static constexpr int OSC_SPREAD_CTRL_X = 77;
    static constexpr int OSC_SPREAD_CTRL_Y = 60;
    static constexpr int OSC_BAL_CTRL_X    = 77;
    static constexpr int OSC_BAL_CTRL_Y    = 93;
    static constexpr int SUB_AMT_CTRL_X    = 33;
    static constexpr int SUB_AMT_CTRL_Y    = 82;

    int  init(ZDMalvarinGui& gui);
    int  build(GuiPaneLayout& layout);
    void show() override {}
    void hide() override {}
    void restore() {}
    void change_time_unit(const mppi::TimeUnit& unit);
    // For the owner, before the pane goes while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneMixOsc() override;

    FaderBundle&          use_mix(int m) noexcept { return _mix.use_fader(m); }
    GuiPaneMixMiscMgr&    use_mix_misc_mgr(int m) noexcept { return _mix.use_misc_mgr(m); }
    FaderBundle&          use_spread() noexcept { return _spread; }
    FaderBundle&          use_bal() noexcept { return _bal; }
    KnobBundle&           use_sub_amt() noexcept { return _sub_amt; }
    GuiPaneOscBalMgr&     use_bal_mgr() noexcept { return _bal_mgr; }
    GuiPaneOscSpreadMgr&  use_spread_mgr() noexcept { return _spread_mgr; }
    GuiPaneOscSubGainMgr& use_sub_gain_mgr() noexcept { return _sub_gain_mgr; }

private:
    MixMatrixRow<NBR_MIX> _mix;  // both oscillators' rows
    FaderBundle           _spread;
    FaderBundle           _bal;
    KnobBundle            _sub_amt;
    GuiPaneOscBalMgr      _bal_mgr;
    GuiPaneOscSpreadMgr   _spread_mgr;
    GuiPaneOscSubGainMgr  _sub_gain_mgr;
};
