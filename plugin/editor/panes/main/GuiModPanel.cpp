/*
 * Gives text boxes and knobs a common look, taking the font and the control styles from the editor
 * attached by init. Both styling paths go through use_gui_checked, which turns an absent editor
 * into an exception carrying the caller's operation name. style_tb runs setup_tb_common first and
 * applies the row's own values afterwards, so the row has the last word where both set a property.
 */
#include "editor/panes/main/GuiModPanel.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"

#include "pengui/ctrl/pot/Knob.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/menu/TextBox.h"

#include <stdexcept>
#include <string>

int GuiModPanel::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    return 0;
}

ZDMalvarinGui& GuiModPanel::use_gui_checked(const char* op_0) const
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr)
    {
        throw std::runtime_error(std::string(op_0) + "() : The panel has no editor.");
    }
    return *gui_ptr;
}

void GuiModPanel::setup_tb_common(pengui::TextBox& tb, bool editable_flag, const char* op_0) const
{
    const ZDMalvarinGui& gui = use_gui_checked(op_0);
    // The font table is not range-checked by its reader.
    if (gui.get_nbr_font() < 2 || gui.get_font(1) == nullptr)
    {
        throw std::runtime_error(std::string(op_0) + "() : The editor's font 1 is not loaded.");
    }
    tb.set_font(*gui.get_font(1));
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    // A false flag leaves the box's editable state as it was instead of clearing it.
    if (editable_flag) { tb.set_editable_flag(true); }
    tb.set_text("1234567");
}

void GuiModPanel::style_tb(pengui::TextBox& tb, const TbStyle& row, bool common_editable_flag) const
{
    setup_tb_common(tb, common_editable_flag, row.op_0);
    tb.set_justification(row.just);
    tb.set_legend(row.legend_0);
    tb.set_rel_coord(pengui::Coord2D(row.x, row.y));
    tb.set_frame_size(pengui::Coord2D(row.w, row.h));
    tb.set_font_color(TEXT_COLOR);
    tb.set_box(pengui::Rect(0, 0, row.w, row.h));
    // Comes after the common set-up, so the row's flag overrides common_editable_flag in both
    // directions.
    tb.set_editable_flag(row.editable_flag);
}

void GuiModPanel::style_knob(pengui::Knob& knob, int x, int y, const char* op_0) const
{
    use_gui_checked(op_0).use_ctrl_setup().setup_kn_49(knob);
    knob.set_rel_coord(pengui::Coord2D(x, y));
}
