/*
 * Key and mouse events are sent through a headless window to its line editor, and the tests check
 * the text, the selection, the end of the edit and the drawn pixels. The fixture opens the window
 * and sends a TextInputRequest, after which the window has a current editor until the edit ends. A
 * recording target logs each end with its text and 1 for validated or 0 for discarded. Drawing is
 * checked on the surface's pixels after an idle() call.
 */
#include "pengui/menu/TextLineEditorMachO.h"

#include "WindowMachOFixture.h"
#include "pengui/text/DefaultFont.h"
#include "pengui/text/FontInterface.h"
#include "pengui/headless/HeadlessSurface.h"

#include <string>

namespace pengui::test
{
namespace
{

class TextLineEditorFixture : public WindowMachOFixture
{
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void begin(const std::string& text, const Rect& zone = Rect(20, 30, 140, 50))
    {
        open();
        TextInputRequest req(target, text, zone, "");
        ASSERT_EQ(0, win.send_message(req));
        ASSERT_NE(nullptr, win.get_current_text_line_editor());
    }
    // Valid only while an edit runs: the window's pointer is null once it has ended, so tests
    // check for the end on the pointer itself.
    TextLineEditorMachO& editor() { return *win.get_current_text_line_editor(); }
    void                 type(const std::string& keys)
    {
        for (char c : keys) { win.handle_event(key_event(c)); }
    }

    RecordingTarget target;
};

// One row gives the starting text, the keys and the state they must lead to. Equal sel_start and
// sel_end stand for a caret without a selection.
struct KeyCase
{
    const char* name;
    const char* text;
    std::string keys;
    const char* edited;
    int         sel_start;
    int         sel_end;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace.
// Failures then show the row's name instead of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TextLineEditorKeys : public TextLineEditorFixture,
                           public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(TextLineEditorKeys, EditsAsTheTableSays)
{
    begin(GetParam().text);
    type(GetParam().keys);
    EXPECT_EQ(GetParam().edited, editor().get_edit_text());
    EXPECT_EQ(GetParam().sel_start, editor().get_sel_start());
    EXPECT_EQ(GetParam().sel_end, editor().get_sel_end());
    // None of the rows ends the edit, so nothing may have been reported to the target.
    EXPECT_TRUE(target.log.empty());
}

// From the full selection 0 to 4, Right puts the caret at 1, one past the selection's start and
// not at its end. In BackspaceBeforeCaret, Down moves to 4, Left to 3, and Backspace removes the
// 'c', leaving "abd" with the caret at 2.
const KeyCase key_case_arr[] = {
    {"StartsFullySelected", "abcd", "", "abcd", 0, 4},
    {"LeftFromSelection", "abcd", "\x1C", "abcd", 0, 0},
    {"RightFromSelection", "abcd", "\x1D", "abcd", 1, 1},
    {"UpToStart", "abcd", "\x1F\x1E", "abcd", 0, 0},
    {"DownToEnd", "abcd", "\x1F", "abcd", 4, 4},
    {"LeftClampsAtZero", "ab", "\x1E\x1C\x1C", "ab", 0, 0},
    {"RightClampsAtEnd", "ab", "\x1F\x1D", "ab", 2, 2},
    {"TypingReplacesSelection", "abcd", "xy", "xy", 2, 2},
    {"BackspaceDeletesSelection", "abcd", "\x08", "", 0, 0},
    {"BackspaceBeforeCaret", "abcd", "\x1F\x1C\x08", "abd", 2, 2},
    {"BackspaceAtStartDoesNothing", "abcd", "\x1E\x08", "abcd", 0, 0},
    {"InsertInMiddle", "abcd",
     "\x1E\x1D"
     "Z",
     "aZbcd", 2, 2},
    {"ControlBytesInserted", "", std::string("\x01\x7F", 2), "\x01\x7F", 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, TextLineEditorKeys, ::testing::ValuesIn(key_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

using TextLineEditorEnd = TextLineEditorFixture;

TEST_F(TextLineEditorEnd, ReturnAndEnterValidateWithEditedText)
{
    for (char c : {'\x0D', '\x03'})
    {
        begin("12");
        // The '5' replaces the selected "12", and the key after it ends the edit. The log isn't
        // cleared between rounds, hence two entries below.
        type(std::string("5") + c);
        EXPECT_EQ(nullptr, win.get_current_text_line_editor());
    }
    EXPECT_EQ(MsgLog({"finished '5' 1", "finished '5' 1"}), target.log);
    EXPECT_FALSE(backend.has_keyboard_focus());
}

TEST_F(TextLineEditorEnd, EscapeDiscards)
{
    begin("12");
    EXPECT_TRUE(backend.has_keyboard_focus());
    type("99\x1B");
    // The typed "99" is dropped and the target gets the starting text back.
    EXPECT_EQ(MsgLog({"finished '12' 0"}), target.log);
}

TEST_F(TextLineEditorEnd, ClickRules)
{
    begin("abcd");  // field (20, 30) to (140, 50)
    // Moves the caret to the end first, so that the full selection found after the click can come
    // only from the click.
    type("\x1F");
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DOWN, sx(25), sy(35)));
    EXPECT_EQ(0, editor().get_sel_start());
    EXPECT_EQ(4, editor().get_sel_end());
    type("x");
    win.handle_event(mouse_event(PlatformEvent::MOUSE_UP, sx(200), sy(100)));  // nothing
    ASSERT_NE(nullptr, win.get_current_text_line_editor());
    // Right and bottom edges are exclusive: (139, 49) is the last pixel inside, and x = 140 is
    // already outside and ends the edit as validated.
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DRAGGED, sx(139), sy(49)));  // inside
    ASSERT_NE(nullptr, win.get_current_text_line_editor());
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DRAGGED, sx(140), sy(49)));  // outside
    EXPECT_EQ(nullptr, win.get_current_text_line_editor());
    EXPECT_EQ(MsgLog({"finished 'x' 1"}), target.log);
    // The root group got none of these mouse events, not even the one that ended the edit.
    EXPECT_TRUE(root.log.empty());
}

using TextLineEditorDraw = TextLineEditorFixture;

TEST_F(TextLineEditorDraw, FieldFrameSelectionAndCaret)
{
    const Rect zone(20, 30, 140, 50);
    begin("ab", zone);
    auto& surf = static_cast<HeadlessSurface&>(*win.use_surface());
    // The field is drawn during idle(), so this must run before pixels are read, and again after
    // each change.
    win.idle();
    const int w_ab = int(DefaultFont::use_instance().compute_text_width("ab", 2));
    ASSERT_GT(w_ab, 2);
    // Frame, with the selection band over its left part.
    EXPECT_EQ(TextLineEditorMachO::HIGHLIGHT_RGB, surf.get_rgb(20 + 1, 30));
    EXPECT_EQ(0x000000u, surf.get_rgb(20 + w_ab + 2, 30));
    EXPECT_EQ(0x000000u, surf.get_rgb(139, 49));
    EXPECT_EQ(0x000000u, surf.get_rgb(139, 40));
    // White inside, beyond the text; the window behind untouched.
    EXPECT_EQ(0xFFFFFFu, surf.get_rgb(130, 40));
    EXPECT_EQ(0xFFFFFFu, surf.get_rgb(20 + w_ab + 2, 31));
    // Columns 19 and 140 are the first ones outside the field on either side.
    EXPECT_NE(0xFFFFFFu, surf.get_rgb(19, 40));
    EXPECT_NE(0xFFFFFFu, surf.get_rgb(140, 40));
    // Some text pixels in black inside the band.
    int nbr_black = 0;
    for (int y = 31; y < 49; ++y)
    {
        for (int x = 21; x < 20 + w_ab; ++x) { nbr_black += (surf.get_rgb(x, y) == 0) ? 1 : 0; }
    }
    EXPECT_GT(nbr_black, 0);

    // Caret at the end: one black column, one pixel after the text.
    type("\x1F");
    win.idle();
    // One pixel of frame plus the text's width: a text 12 wide puts the caret in column 33.
    const int xc = 20 + w_ab + 1;
    for (int y = 31; y < 49; ++y) { EXPECT_EQ(0x000000u, surf.get_rgb(xc, y)) << y; }
    EXPECT_EQ(0xFFFFFFu, surf.get_rgb(xc + 1, 31));
    // This pixel lay in the selection band before; with the selection reduced to a caret it is
    // white.
    EXPECT_EQ(0xFFFFFFu, surf.get_rgb(21, 31));
}

TEST_F(TextLineEditorDraw, NothingDrawnAfterTheEdit)
{
    begin("ab");
    // Escape comes before any idle() call, so the only drawing pass happens once the edit is over.
    // The pixel read below is white while a field is shown.
    type("\x1B");
    auto& surf = static_cast<HeadlessSurface&>(*win.use_surface());
    win.idle();
    EXPECT_NE(0xFFFFFFu, surf.get_rgb(130, 40));
}

}  // namespace
}  // namespace pengui::test
