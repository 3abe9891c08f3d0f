/*
 * Gives each control of the LFO panel its look and its place, one method per control. The caller
 * owns the controls and passes them in; nothing is kept here. Text boxes and knobs go through the
 * shared helpers of GuiModPanel, while the switch is styled directly through the editor's control
 * set-up. Each call also passes its own method name as a string, to be changed along with the
 * method.
 */
#include "editor/panes/main/GuiLfo.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"

#include "pengui/ctrl/button/Switch.h"
#include "pengui/geom/Coord2D.h"

namespace
{

using Just = pengui::TextFrame::Justification;

}  // namespace

void GuiLfo::setup_tb(pengui::TextBox& tb) { setup_tb_common(tb, true, "GuiLfo::setup_tb"); }

// This box spans x 16 to 53 and the value box starts at 38, so they overlap by 15. Left-justified
// names and right-justified values keep the texts towards opposite ends.
void GuiLfo::setup_name_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiLfo::setup_name_tb", NAME_TB_X, NAME_TB_Y, NAME_TB_W, NAME_TB_H,
              Just::Justification_LEFT, "LFO param name :", false},
             true);
}

void GuiLfo::setup_val_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiLfo::setup_val_tb", VAL_TB_X, VAL_TB_Y, VAL_TB_W, VAL_TB_H,
              Just::Justification_RIGHT, "LFO param val :", true},
             true);
}

void GuiLfo::setup_unit_tb(pengui::TextBox& tb)
{
    style_tb(tb,
             {"GuiLfo::setup_unit_tb", UNIT_TB_X, UNIT_TB_Y, UNIT_TB_W, UNIT_TB_H,
              Just::Justification_RIGHT, "LFO param unit :", false},
             true);
}

void GuiLfo::setup_per_ctrl(pengui::Knob& knob)
{
    style_knob(knob, PER_CTRL_X, PER_CTRL_Y, "GuiLfo::setup_per_ctrl");
}

void GuiLfo::setup_amp_ctrl(pengui::Knob& knob)
{
    style_knob(knob, AMP_CTRL_X, AMP_CTRL_Y, "GuiLfo::setup_amp_ctrl");
}

void GuiLfo::setup_sh_ctrl(pengui::Knob& knob)
{
    style_knob(knob, SH_CTRL_X, SH_CTRL_Y, "GuiLfo::setup_sh_ctrl");
}

void GuiLfo::setup_smooth_ctrl(pengui::Knob& knob)
{
    style_knob(knob, SMOOTH_CTRL_X, SMOOTH_CTRL_Y, "GuiLfo::setup_smooth_ctrl");
}

void GuiLfo::setup_resync_ctrl(pengui::Knob& knob)
{
    style_knob(knob, RESYNC_CTRL_X, RESYNC_CTRL_Y, "GuiLfo::setup_resync_ctrl");
}

// Needs the editor from init(), as the skin comes from its control set-up.
void GuiLfo::setup_type_ctrl(pengui::Switch& sw)
{
    use_gui_checked("GuiLfo::setup_type_ctrl").use_ctrl_setup().setup_sw_42(sw);
    sw.set_rel_coord(pengui::Coord2D(TYPE_CTRL_X, TYPE_CTRL_Y));
}
