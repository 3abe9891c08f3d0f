#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/mix/MixMatrixRow.h"

#include <vector>

// Mixer part of the sub oscillator: its row of the mix matrix, its coarse and fine transposition
// (the coarse knob snaps to semitones) and its brightness amount and type. GUI thread only.
class GuiPaneMixSub : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_MIX           = 4;
    static constexpr int MIX_INDEX         = 518;  // sub oscillator to band 0
    static constexpr int COARSE_INDEX      = 291;
    static constexpr int FINE_INDEX        = 305;
    static constexpr int BRIGHT_INDEX      = 263;
    static constexpr int BRIGHT_TYPE_INDEX = 262;

    static constexpr int FADER_ROW_1_X              = 66;
    static constexpr int FADER_ROW_2_X              = 73;
    static constexpr int FADER_ROW_3_X              = 80;
    static constexpr int FADER_ROW_4_X              = 87;
    static constexpr int FADER_LINE_1_Y             = 188;
    static constexpr int _mix_coord_arr[NBR_MIX][2] = {
        {FADER_ROW_1_X, FADER_LINE_1_Y},
        {FADER_ROW_2_X, FADER_LINE_1_Y},
        {FADER_ROW_3_X, FADER_LINE_1_Y},
        {FADER_ROW_4_X, FADER_LINE_1_Y},
    };
    static constexpr int SUB_COARSE_CTRL_X = 27;
    static constexpr int SUB_COARSE_CTRL_Y = 28;
    static constexpr int SUB_FINE_CTRL_X   = 56;
    static constexpr int SUB_FINE_CTRL_Y   = 43;
    static constexpr int SUB_BRIGHT_CTRL_X = 23;
    static constexpr int SUB_BRIGHT_CTRL_Y = 104;
    static constexpr int SUB_FLT_CTRL_X    = 19;
    static constexpr int SUB_FLT_CTRL_Y    = 59;

    int  init(ZDMalvarinGui& gui);
    int  build(GuiPaneLayout& layout);
    void show() override {}
    void hide() override {}
    void restore() {}
    // Not the brightness type: it prints no time.
    void change_time_unit(const mppi::TimeUnit& unit);
    void build_coarse_tune_notch_list();
    // For the owner, before the pane goes while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneMixSub() override;

    FaderBundle&               use_mix(int b) noexcept { return _mix.use_fader(b); }
    GuiPaneMixMiscMgr&         use_mix_misc_mgr(int b) noexcept { return _mix.use_misc_mgr(b); }
    KnobBundle&                use_coarse() noexcept { return _coarse; }
    KnobBundle&                use_fine() noexcept { return _fine; }
    KnobBundle&                use_bright() noexcept { return _bright; }
    SwitchBundle&              use_bright_type() noexcept { return _bright_type; }
    const std::vector<double>& get_coarse_notch_list() const noexcept { return _coarse_notch_list; }

private:
    MixMatrixRow<NBR_MIX> _mix;
    KnobBundle            _coarse;
    KnobBundle            _fine;
    KnobBundle            _bright;
    SwitchBundle          _bright_type;
    std::vector<double>   _coarse_notch_list;  // the coarse knob keeps a pointer to it
};
