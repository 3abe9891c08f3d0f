// The multi-line text box: how a text is cut into its lines, and where the lines sit.
#include "../EditorRig.h"

#include "editor/browser/TextBoxMulti.h"

#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using Lines = std::vector<std::string>;

// Reads back one string per line box, unused ones included, so the result has get_nbr_lines()
// entries however short the text is.
Lines lines_of(TextBoxMulti& box)
{
    Lines out;
    for (int i = 0; i < box.get_nbr_lines(); ++i) { out.push_back(box.use_line(i).get_text()); }
    return out;
}

struct SplitRow
{
    const char* name;
    const char* txt;
    int         nbr;
    // Needs exactly nbr entries, with "" for each unused line, because the vector comparison also
    // checks the size.
    Lines       expected;
};

// A newline separates lines: "a\nb\n" gives "a", "b" and an empty third line. Lines beyond nbr are
// dropped, so ten lines in eight boxes end at "7".
const SplitRow split_rows[] = {
    {"one line", "a", 4, {"a", "", "", ""}},
    {"empty line between", "a\n\nb", 5, {"a", "", "b", "", ""}},
    {"ten lines into eight",
     "0\n1\n2\n3\n4\n5\n6\n7\n8\n9",
     8,
     {"0", "1", "2", "3", "4", "5", "6", "7"}},
    {"trailing newline", "a\nb\n", 3, {"a", "b", ""}},
    {"trailing newline, no box left", "a\nb\n", 2, {"a", "b"}},
    {"empty text", "", 2, {"", ""}},
    {"null text", nullptr, 2, {"", ""}},
    {"long line is not wrapped",
     "a long line that a narrow box cannot show",
     2,
     {"a long line that a narrow box cannot show", ""}},
};

TEST(TextBoxMulti, CutsTheTextAtNewlines)
{
    for (const SplitRow& row : split_rows)
    {
        SCOPED_TRACE(row.name);
        TextBoxMulti box(row.nbr);
        // Whatever was shown before goes.
        box.set_text("x\ny\nz\nw\nv");
        // The five-line text set before makes leftovers visible: with "a" in four boxes, "y", "z"
        // and "w" must give way to empty strings.
        box.set_text(row.txt);
        EXPECT_EQ(lines_of(box), row.expected);
    }
}

TEST(TextBoxMulti, LinesStackFromTheCoordinate)
{
    // Order 0 sets the size first, order 1 the coordinate first; both must end in the same layout,
    // so neither setter may rely on the other having run.
    for (int order = 0; order < 2; ++order)
    {
        TextBoxMulti box(8);
        if (order == 0)
        {
            box.set_dimension(120, 10);
            box.set_coord(340, 159);
        }
        else
        {
            box.set_coord(340, 159);
            box.set_dimension(120, 10);
        }
        EXPECT_EQ(box.use_line(3).get_rel_coord(), pengui::Coord2D(340, 189));
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(box.use_line(i).get_rel_coord(), pengui::Coord2D(340, 159 + 10 * i));
            EXPECT_EQ(box.use_line(i).get_box(), pengui::Rect(0, 0, 120, 10));
            EXPECT_EQ(box.use_line(i).get_frame_size(), pengui::Coord2D(120, 10));
        }
        box.refresh_coord();
        EXPECT_EQ(box.use_line(7).get_rel_coord(), pengui::Coord2D(340, 229));
    }
}

TEST(TextBoxMulti, AttachAndRemoveEveryLine)
{
    TextBoxMulti          box(8);
    pengui::CtrlGroupItem group;
    box.attach_to(group);
    EXPECT_EQ(group.get_nbr_controls(), 8);
    for (int i = 0; i < 8; ++i) { EXPECT_EQ(box.use_line(i).get_group(), &group); }
    box.remove_from(group);
    EXPECT_EQ(group.get_nbr_controls(), 0);
}

TEST(TextBoxMulti, AttributesReachEveryLine)
{
    EditorRig                    r;
    // The font comes from the editor, so the rig is declared before the box and is destroyed after
    // it.
    const pengui::FontInterface& font = *r.gui().get_font(1);
    TextBoxMulti                 box(3);
    box.set_text_attrib(font, 0x101808, pengui::TextFrame::Justification_LEFT);
    // Only the justification differs from the first call, so the checks below show that a later
    // call replaces the earlier setting.
    box.set_text_attrib(font, 0x101808, pengui::TextFrame::Justification_RIGHT);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(box.use_line(i).use_font(), &font);
        EXPECT_EQ(box.use_line(i).get_font_color(), 0x101808);
        EXPECT_EQ(box.use_line(i).get_justification(), pengui::TextFrame::Justification_RIGHT);
    }
}

TEST(TextBoxMulti, NoLinesDoesNothing)
{
    // A negative count must act like zero, and every call below must then cope with having no line
    // to work on.
    for (const int nbr : {0, -3})
    {
        TextBoxMulti          box(nbr);
        pengui::CtrlGroupItem group;
        EXPECT_EQ(box.get_nbr_lines(), 0);
        box.set_text("a\nb");
        box.set_dimension(120, 10);
        box.set_coord(1, 2);
        box.refresh_coord();
        box.attach_to(group);
        EXPECT_EQ(group.get_nbr_controls(), 0);
        box.remove_from(group);
        box.refresh_display();
    }
}

}  // namespace
}  // namespace tvx::test
