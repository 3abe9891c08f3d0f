/*
 * Styles and positions the copy and paste push buttons and gives the name, value and unit text
 * boxes their look. init() stores the editor, which build() and the text box setups then fetch
 * through use_gui(), so it has to run first. The three public setups differ only in the position,
 * size, colour, editable flag and initial text they hand to setup_tb(), which does the work.
 */
#include "editor/sections/GuiEdit.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"

#include "pengui/menu/TextBox.h"

#include <stdexcept>

int GuiEdit::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    return 0;
}

int GuiEdit::build()
{
    ZdmGuiCtrlSetup& setup = use_gui()->use_ctrl_setup();
    setup.setup_pb_103(_copy_pb);
    setup.setup_pb_105(_paste_pb);
    _copy_pb.set_rel_coord(pengui::Coord2D(COPY_CTRL_X, COPY_CTRL_Y));
    _paste_pb.set_rel_coord(pengui::Coord2D(PASTE_CTRL_X, PASTE_CTRL_Y));
    return 0;
}

void GuiEdit::setup_param_name_tb(pengui::TextBox& tb) const
{
    setup_tb(tb, {NAME_TB_X, NAME_TB_Y, NAME_TB_W, NAME_TB_H, NAME_COLOR, false, "12"});
}

void GuiEdit::setup_param_val_tb(pengui::TextBox& tb) const
{
    setup_tb(tb, {VAL_TB_X, VAL_TB_Y, VAL_TB_W, VAL_TB_H, VAL_COLOR, true, "1234567"});
}

void GuiEdit::setup_param_unit_tb(pengui::TextBox& tb) const
{
    setup_tb(tb, {UNIT_TB_X, UNIT_TB_Y, UNIT_TB_W, UNIT_TB_H, UNIT_COLOR, false, "1234567"});
}

void GuiEdit::setup_tb(pengui::TextBox& tb, const TbStyle& style) const
{
    const ZDMalvarinGui* gui_ptr = use_gui();
    // The order of the tests matters: the font count is read only from an existing editor, and the
    // font is looked up only once its index is known to be below that count.
    if (gui_ptr == nullptr || gui_ptr->get_nbr_font() <= GuiConstants::DEFAULT_FONT ||
        gui_ptr->get_font(GuiConstants::DEFAULT_FONT) == nullptr)
    {
        throw std::runtime_error("GuiEdit::setup_tb() : The editor's fonts are not loaded.");
    }
    tb.set_font(*gui_ptr->get_font(GuiConstants::DEFAULT_FONT));
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(style.editable_flag);
    tb.set_frame_size(pengui::Coord2D(style.w, style.h));
    tb.set_justification(pengui::TextFrame::Justification(1));
    tb.set_font_color(style.color);
    tb.set_text(style.txt_0);
    tb.set_box(pengui::Rect(0, 0, style.w, style.h));
    tb.set_rel_coord(pengui::Coord2D(style.x, style.y));
}
