#pragma once

#include "editor/panes/main/GuiModPanel.h"

// The look of the ADSR panel of the selected parameter: three text boxes (name, value and unit of
// the sub-parameter being edited) over the amount, attack, decay, sustain time, sustain level,
// release and velocity knobs. Positions are relative to the panel's control group.
class GuiModAdsr : public GuiModPanel
{
public:
    static constexpr int NAME_TB_X       = 17;
    static constexpr int NAME_TB_Y       = 53;
    static constexpr int NAME_TB_W       = 48;
    static constexpr int NAME_TB_H       = 12;
    static constexpr int VAL_TB_X        = 65;
    static constexpr int VAL_TB_Y        = 53;
    static constexpr int VAL_TB_W        = 39;
    static constexpr int VAL_TB_H        = 12;
    static constexpr int UNIT_TB_X       = 108;
    static constexpr int UNIT_TB_Y       = 53;
    static constexpr int UNIT_TB_W       = 26;
    static constexpr int UNIT_TB_H       = 12;
    static constexpr int AMT_CTRL_X      = 17;
    static constexpr int AMT_CTRL_Y      = 103;
    static constexpr int ATK_CTRL_X      = 30;
    static constexpr int ATK_CTRL_Y      = 77;
    static constexpr int DCY_CTRL_X      = 53;
    static constexpr int DCY_CTRL_Y      = 77;
    static constexpr int SUS_TIME_CTRL_X = 99;
    static constexpr int SUS_TIME_CTRL_Y = 77;
    static constexpr int SUS_LVL_CTRL_X  = 76;
    static constexpr int SUS_LVL_CTRL_Y  = 77;
    static constexpr int RLS_CTRL_X      = 122;
    static constexpr int RLS_CTRL_Y      = 77;
    static constexpr int VELO_CTRL_X     = 89;
    static constexpr int VELO_CTRL_Y     = 103;

    // Font 1, hot point (0, 0), "1234567"; the editable flag is left as it is.
    void setup_tb(pengui::TextBox& tb);
    void setup_adsr_name_tb(pengui::TextBox& tb);
    void setup_adsr_val_tb(pengui::TextBox& tb);  // editable
    void setup_adsr_unit_tb(pengui::TextBox& tb);

    void setup_adsr_amt_ctrl(pengui::Knob& knob);
    void setup_adsr_atk_ctrl(pengui::Knob& knob);
    void setup_adsr_dcy_ctrl(pengui::Knob& knob);
    void setup_adsr_sus_time_ctrl(pengui::Knob& knob);
    void setup_adsr_sus_lvl_ctrl(pengui::Knob& knob);
    void setup_adsr_rls_ctrl(pengui::Knob& knob);
    void setup_adsr_velo_ctrl(pengui::Knob& knob);
};
