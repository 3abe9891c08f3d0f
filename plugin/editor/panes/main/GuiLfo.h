#pragma once

#include "editor/panes/main/GuiModPanel.h"

namespace pengui
{
class Switch;
}

// The look of the LFO panel of the selected parameter: three text boxes (name, value and unit of
// the sub-parameter being edited) over the period, amount, sample-and-hold, smoothing and resync
// knobs and the shape switch. Positions are relative to the panel's control group.
class GuiLfo : public GuiModPanel
{
public:
    static constexpr int  NAME_TB_X       = 16;
    static constexpr int  NAME_TB_Y       = 53;
    static constexpr int  NAME_TB_W       = 37;
    static constexpr int  NAME_TB_H       = 12;
    static constexpr int  VAL_TB_X        = 38;
    static constexpr int  VAL_TB_Y        = 53;
    static constexpr int  VAL_TB_W        = 65;
    static constexpr int  VAL_TB_H        = 12;
    static constexpr int  UNIT_TB_X       = 107;
    static constexpr int  UNIT_TB_Y       = 53;
    static constexpr int  UNIT_TB_W       = 27;
    static constexpr int  UNIT_TB_H       = 12;
    static constexpr int  PER_CTRL_X      = 27;
    static constexpr int  PER_CTRL_Y      = 77;
    static constexpr int  AMP_CTRL_X      = 14;
    static constexpr int  AMP_CTRL_Y      = 103;
    static constexpr int  TYPE_CTRL_X     = 110;
    static constexpr int  TYPE_CTRL_Y     = 70;
    static constexpr int  SH_CTRL_X       = 75;
    static constexpr int  SH_CTRL_Y       = 77;
    static constexpr int  SMOOTH_CTRL_X   = 99;
    static constexpr int  SMOOTH_CTRL_Y   = 77;
    static constexpr int  RESYNC_CTRL_X   = 51;
    static constexpr int  RESYNC_CTRL_Y   = 77;
    static constexpr long TEXT_COLOR_NAME = TEXT_COLOR;
    static constexpr long TEXT_COLOR_VAL  = TEXT_COLOR;

    // Font 1, hot point (0, 0), editable, "1234567".
    void setup_tb(pengui::TextBox& tb);
    void setup_name_tb(pengui::TextBox& tb);
    void setup_val_tb(pengui::TextBox& tb);  // stays editable
    void setup_unit_tb(pengui::TextBox& tb);

    void setup_per_ctrl(pengui::Knob& knob);
    void setup_amp_ctrl(pengui::Knob& knob);
    void setup_sh_ctrl(pengui::Knob& knob);
    void setup_smooth_ctrl(pengui::Knob& knob);
    void setup_resync_ctrl(pengui::Knob& knob);
    void setup_type_ctrl(pengui::Switch& sw);
};
