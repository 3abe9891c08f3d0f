// The edit section: its two buttons and the styling of the parameter text boxes.
#include "editor/EditorRig.h"

#include "editor/sections/GuiEdit.h"
#include "editor/ZdmGuiCtrlSetup.h"

#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

TEST(GuiEdit, ButtonsAreStyledAndPlacedButInNoGroup)
{
    EditorRig           r;
    GuiEdit&            edit  = r.data()._edit;
    pengui::PushButton& copy  = edit.use_copy_pb();
    pengui::PushButton& paste = edit.use_paste_pb();
    EXPECT_EQ(copy.get_rel_coord(), pengui::Coord2D(143, 24));
    EXPECT_EQ(paste.get_rel_coord(), pengui::Coord2D(143, 42));
    EXPECT_EQ(copy.get_box(), pengui::Rect(0, 0, 36, 15));
    EXPECT_EQ(paste.get_box(), pengui::Rect(0, 0, 36, 15));
    EXPECT_EQ(copy.get_nbr_button_frames(), 2);
    EXPECT_EQ(paste.get_nbr_button_frames(), 2);
    // Out of every group: no click in the window can reach them.
    EXPECT_EQ(copy.get_group(), nullptr);
    EXPECT_EQ(paste.get_group(), nullptr);
    EXPECT_FALSE(copy.is_shown());

    // Which pictures: pb_103 for copy, pb_105 for paste; a second build styles the same way.
    std::vector<std::string> trace;
    // The rig has already built the section once, so the trace records only the calls of the
    // second build.
    r.gui().use_ctrl_setup().set_trace([&](const std::string& s) { trace.push_back(s); });
    edit.build();
    // The order counts as well: four calls for the copy button, then the same four for the paste
    // button. Positions are not traced, so one is checked separately below.
    const std::vector<std::string> expected = {
        "set_nbr_button_frames(2)",    "set_button_pic(0, pb_103_0)", "set_button_pic(1, pb_103_1)",
        "set_box(0, 0, 36, 15)",       "set_nbr_button_frames(2)",    "set_button_pic(0, pb_105_0)",
        "set_button_pic(1, pb_105_1)", "set_box(0, 0, 36, 15)"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(copy.get_rel_coord(), pengui::Coord2D(143, 24));
    // The callback holds a reference to trace, which is destroyed before the rig, so it has to be
    // removed here.
    r.gui().use_ctrl_setup().set_trace(nullptr);
}

// One text box case: the styling method to call, and the position, size, editability and
// placeholder text it must produce.
struct TbRow
{
    const char* name;
    void (GuiEdit::*style)(pengui::TextBox&) const;
    int         x;
    int         y;
    int         w;
    int         h;
    bool        editable_flag;
    const char* txt;
};

// The boxes fit together: value and unit stand side by side under the name, at y 83 + 13 = 96. The
// unit starts at x 17 + 90 = 107, and the widths 90 + 75 add up to the name's 165.
const TbRow tb_rows[] = {
    {"name", &GuiEdit::setup_param_name_tb, 17, 83, 165, 13, false, "12"},
    {"value", &GuiEdit::setup_param_val_tb, 17, 96, 90, 13, true, "1234567"},
    {"unit", &GuiEdit::setup_param_unit_tb, 107, 96, 75, 13, false, "1234567"},
};

// Takes the editor as well because the font must be the very object the editor holds at index 1,
// not merely an equal one.
void expect_styled(const pengui::TextBox& tb, const TbRow& row, const ZDMalvarinGui& gui)
{
    EXPECT_EQ(tb.use_font(), gui.get_font(1));
    EXPECT_EQ(tb.get_text_hot_point(), pengui::Coord2D(0, 0));
    EXPECT_EQ(tb.is_editable(), row.editable_flag);
    EXPECT_EQ(tb.get_frame_size(), pengui::Coord2D(row.w, row.h));
    EXPECT_EQ(tb.get_justification(), pengui::TextFrame::Justification_CENTER);
    EXPECT_EQ(tb.get_font_color(), 1054728);
    EXPECT_EQ(tb.get_text(), row.txt);
    EXPECT_EQ(tb.get_box(), pengui::Rect(0, 0, row.w, row.h));
    EXPECT_EQ(tb.get_rel_coord(), pengui::Coord2D(row.x, row.y));
}

TEST(GuiEdit, TextBoxesTakeTheirConstantsTwiceAlike)
{
    EditorRig r;
    GuiEdit&  edit = r.data()._edit;
    for (const TbRow& row : tb_rows)
    {
        SCOPED_TRACE(row.name);
        pengui::TextBox tb;
        (edit.*row.style)(tb);
        expect_styled(tb, row, r.gui());
        // Replaces the text so that the second styling has something to reset; it must bring back
        // the placeholder and leave every other setting as it was.
        tb.set_text("changed");
        (edit.*row.style)(tb);
        expect_styled(tb, row, r.gui());
    }
}

TEST(GuiEdit, TextBoxStylingWithoutFontsThrows)
{
    // The rig stops at an early stage, where the editor exists but has no fonts to give yet.
    EditorRig       r(EditorRig::Stage_LINKED);
    GuiEdit         edit;
    pengui::TextBox tb;
    EXPECT_THROW(edit.setup_param_val_tb(tb), std::runtime_error);
    // The first throw comes from a section that knows no editor. After init it knows one, and the
    // missing fonts alone must still cause the same exception.
    edit.init(r.gui());
    EXPECT_THROW(edit.setup_param_val_tb(tb), std::runtime_error);
}

}  // namespace
}  // namespace tvx::test
