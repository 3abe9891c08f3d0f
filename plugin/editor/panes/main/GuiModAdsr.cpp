/*
 * Styles and positions the ADSR panel's text boxes and knobs, which belong to the caller. It uses
 * the same GuiModPanel helpers as the LFO panel, but passes false where that one passes true, both
 * in setup_tb() and as the last argument of style_tb(). The methods share no state of their own
 * and can be called in any order.
 */
#include "editor/panes/main/GuiModAdsr.h"

namespace
{

using Just = pengui::TextFrame::Justification;

}  // namespace

void GuiModAdsr::setup_tb(pengui::TextBox& tb)
{
    setup_tb_common(tb, false, "GuiModAdsr::setup_tb");
}

// The boxes do not overlap here: the name ends at 17 + 48 = 65, where the value begins, and the
// value ends at 104, before the unit at 108.
void GuiModAdsr::setup_adsr_name_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiModAdsr::setup_adsr_name_tb", NAME_TB_X, NAME_TB_Y, NAME_TB_W, NAME_TB_H,
              Just::Justification_LEFT, "ADSR parameter name:", false},
             false);
}

void GuiModAdsr::setup_adsr_val_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiModAdsr::setup_adsr_val_tb", VAL_TB_X, VAL_TB_Y, VAL_TB_W, VAL_TB_H,
              Just::Justification_RIGHT, "ADSR parameter value:", true},
             false);
}

void GuiModAdsr::setup_adsr_unit_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiModAdsr::setup_adsr_unit_tb", UNIT_TB_X, UNIT_TB_Y, UNIT_TB_W, UNIT_TB_H,
              Just::Justification_RIGHT, "ADSR parameter unit:", false},
             false);
}

// Amount and velocity share the lower row at y 103; the other five knobs sit at y 77, 23 apart
// from x 30 to 122.
void GuiModAdsr::setup_adsr_amt_ctrl(pengui::Knob& knob)
{
    style_knob(knob, AMT_CTRL_X, AMT_CTRL_Y, "GuiModAdsr::setup_adsr_amt_ctrl");
}

void GuiModAdsr::setup_adsr_atk_ctrl(pengui::Knob& knob)
{
    style_knob(knob, ATK_CTRL_X, ATK_CTRL_Y, "GuiModAdsr::setup_adsr_atk_ctrl");
}

void GuiModAdsr::setup_adsr_dcy_ctrl(pengui::Knob& knob)
{
    style_knob(knob, DCY_CTRL_X, DCY_CTRL_Y, "GuiModAdsr::setup_adsr_dcy_ctrl");
}

// Sustain time sits at x 99, to the right of sustain level at 76, so the order of these methods is
// not the order on screen.
void GuiModAdsr::setup_adsr_sus_time_ctrl(pengui::Knob& knob)
{
    style_knob(knob, SUS_TIME_CTRL_X, SUS_TIME_CTRL_Y, "GuiModAdsr::setup_adsr_sus_time_ctrl");
}

void GuiModAdsr::setup_adsr_sus_lvl_ctrl(pengui::Knob& knob)
{
    style_knob(knob, SUS_LVL_CTRL_X, SUS_LVL_CTRL_Y, "GuiModAdsr::setup_adsr_sus_lvl_ctrl");
}

void GuiModAdsr::setup_adsr_rls_ctrl(pengui::Knob& knob)
{
    style_knob(knob, RLS_CTRL_X, RLS_CTRL_Y, "GuiModAdsr::setup_adsr_rls_ctrl");
}

void GuiModAdsr::setup_adsr_velo_ctrl(pengui::Knob& knob)
{
    style_knob(knob, VELO_CTRL_X, VELO_CTRL_Y, "GuiModAdsr::setup_adsr_velo_ctrl");
}
