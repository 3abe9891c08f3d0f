/*
 * Clicks on a text box are carried all the way to a line editor and back, and the tests check what
 * each end of the edit leaves behind. A click sent to the root group makes the box send an edit
 * request, which the window hands to a scripted editor. When that editor stops, the box takes or
 * refuses the typed text, and a spy records what it raises. The fixture's window, box and spy are
 * shared by nearly all tests, so each test starts from an editable box holding "5". The last tests
 * cover redraw marking and the order of the drawn layers.
 */
#include "PicFixture.h"
#include "WindowFixture.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/pic/Picture.h"
#include "pengui/menu/TextBox.h"
#include "pengui/menu/TextLineEditorInterface.h"
#include "pengui/text/UnicolorFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

// An in-place editor driven as keys would drive it: the field starts with the whole text
// selected, so the first character replaces it; Return validates, Escape discards.
class KeyLineEditor : public TextLineEditorInterface
{
public:
    int         nbr_begin = 0;
    int         nbr_stop  = 0;
    Rect        zone;
    std::string legend;

    // The first character after a begin empties the field, the later ones append: starting from
    // "5", typing '1' then '2' gives "1", then "12".
    void type(char c)
    {
        if (_replace_flag) { _field.clear(); }
        _replace_flag = false;
        _field.push_back(c);
    }
    void press_return()
    {
        // The typed text and the validated flag must both be in place before stop(), which ends
        // the edit and after which the box is expected to hold the new text.
        set_text(_field);
        validate(true);
        stop();
    }
    void press_escape()
    {
        // The typed characters stay in _field and are not passed to set_text(), so the edit ends
        // with the text it began with.
        validate(false);
        stop();
    }

protected:
    // Keeps the parts of the request that the tests compare later and arms the replacement of the
    // whole text. The 0 returned is the success code that EditWindow passes back to the sender.
    int do_begin(const TextInputRequest& req) override
    {
        ++nbr_begin;
        zone          = req.get_zone();
        legend        = req.get_legend();
        _field        = req.get_text();
        _replace_flag = true;
        return 0;
    }
    int do_stop() override
    {
        // Counted so that a test can tell an edit that ended once from one ended twice or left
        // running.
        ++nbr_stop;
        return 0;
    }

private:
    std::string _field;
    bool        _replace_flag = false;
};

// Carries edit requests to its line editor as a platform window does: a new request first ends
// the running edit.
class EditWindow : public TestWindow
{
public:
    KeyLineEditor editor;
    bool          handles_edit = true;

    EditWindow() : TestWindow(Coord2D(200, 100))
    {
        editor.set_window(*this);
        set_text_line_editor(&editor);
    }

    // Edit requests and stops are picked out by their dynamic type and everything else goes to
    // TestWindow. With handles_edit cleared, both kinds get -1 before the editor is touched, as if
    // no window could carry them out.
    int send_message(MessageInterface& msg) override
    {
        if (auto* req = dynamic_cast<TextInputRequest*>(&msg))
        {
            if (!handles_edit) { return -1; }
            // No validate() comes before this stop, so the interrupted edit ends with whatever
            // flag the editor holds at that moment.
            if (editor.is_running()) { editor.stop(); }
            return editor.begin(*req);
        }
        if (auto* st = dynamic_cast<TextInputStop*>(&msg))
        {
            if (!handles_edit || !editor.is_running()) { return -1; }
            // The flag goes in before the stop, since the stop is what ends the edit with it.
            editor.validate(st->is_validated());
            editor.stop();
            return 0;
        }
        return TestWindow::send_message(msg);
    }
};

// Both vectors grow together, so data[i] is the pointer that came with events[i].
class EventSpy : public DefaultEventListener
{
public:
    std::vector<long>  events;
    std::vector<void*> data;
    void               send_custom_event(long e, void* data_ptr) override
    {
        events.push_back(e);
        data.push_back(data_ptr);
    }
};

// A 40 x 12 box at (20, 10) whose frame lies 2 left of and 3 above it.
class TextBoxFixture : public ::testing::Test
{
protected:
    EditWindow    window;
    CtrlGroupItem root;
    TextBox       box{Coord2D(20, 10), nullptr, 0, Coord2D(40, 12)};
    EventSpy      spy;

    // The box joins the group before the coordinates are refreshed and the window opened. The spy
    // listens from the start, so a test that finds no events also shows that this setup raised
    // none.
    void SetUp() override
    {
        box.set_listener(&spy);
        root.push_back(box);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(window.open(nullptr), 0);
        box.set_frame_size(Coord2D(40, 12));
        box.set_text_hot_point(Coord2D(2, 3));
        box.set_legend("Cutoff");
        box.set_editable_flag(true);
        box.set_text("5");
    }

    // Clicks 5 right of and 5 below the box's corner. The tests read a result of 1 as a click
    // taken and 0 as a click ignored.
    int click(MouseMessage::MouseState state = MouseMessage::PRIMARY)
    {
        MouseClick m(Rect(25, 15, 25, 15), Coord2D(25, 15), state, MouseMessage::NO_KEY,
                     MouseMessage::RELEASED);
        return root.send_message(m);
    }
};

TEST_F(TextBoxFixture, ClickRequestsAnEditOverTheTextFrame)
{
    EXPECT_EQ(click(MouseMessage::RELEASED), 0);
    EXPECT_EQ(window.editor.nbr_begin, 0);

    EXPECT_EQ(click(), 1);
    EXPECT_TRUE(box.is_editing());
    EXPECT_EQ(window.editor.nbr_begin, 1);
    // The box's corner (20, 10) less the hot point (2, 3) gives (18, 7), and the 40 x 12 frame
    // added to it gives (58, 19).
    EXPECT_EQ(window.editor.zone, Rect(18, 7, 58, 19));
    EXPECT_EQ(window.editor.legend, "Cutoff");
    EXPECT_EQ(window.editor.get_text(), "5");
    EXPECT_EQ(window.editor.get_target(), &box);

    // Clicks while editing are left alone.
    EXPECT_EQ(click(), 0);
    EXPECT_EQ(window.editor.nbr_begin, 1);
    EXPECT_TRUE(spy.events.empty());
}

TEST_F(TextBoxFixture, ReturnValidatesTheTypedText)
{
    ASSERT_EQ(click(), 1);
    window.use_rect_mgr().get_nbr_rect();  // collects and empties the store
    window.editor.type('1');
    window.editor.type('2');
    window.editor.press_return();
    EXPECT_FALSE(box.is_editing());
    EXPECT_EQ(box.get_text(), "12");
    EXPECT_EQ(spy.events, (std::vector<long>{TextBox::Event_VALIDATED}));
    EXPECT_EQ(spy.data, (std::vector<void*>{nullptr}));
    // The store was emptied after the click, so whatever it holds now comes from the typing or the
    // end of the edit.
    EXPECT_TRUE(window.use_rect_mgr().is_update_needed());
    EXPECT_EQ(window.editor.nbr_stop, 1);
}

TEST_F(TextBoxFixture, EscapeKeepsTheTextAndRaisesNothing)
{
    ASSERT_EQ(click(), 1);
    window.editor.type('9');
    window.editor.press_escape();
    EXPECT_FALSE(box.is_editing());
    EXPECT_EQ(box.get_text(), "5");
    EXPECT_TRUE(spy.events.empty());
    // The box takes clicks again.
    EXPECT_EQ(click(), 1);
    EXPECT_TRUE(box.is_editing());
}

// act is a plain function pointer, so the lambdas given for it can't capture anything. The name
// becomes part of the test name, so it must be unique and made of letters, digits or underscores.
struct EndCase
{
    const char* name;
    void (*act)(TextBox&);
};

class TextBoxEnd : public TextBoxFixture, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(TextBoxEnd, HidingOrDisablingEndsTheEditUnvalidated)
{
    ASSERT_EQ(click(), 1);
    window.editor.type('9');
    GetParam().act(box);
    EXPECT_FALSE(box.is_editing());
    EXPECT_FALSE(window.editor.is_running());
    EXPECT_EQ(window.editor.nbr_stop, 1);
    // The '9' had reached only the editor's field, and an unvalidated end must not bring it into
    // the box.
    EXPECT_EQ(box.get_text(), "5");
    EXPECT_TRUE(spy.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TextBoxEnd,
    ::testing::Values(EndCase{"Hide",
                              [](TextBox& b)
                              {
                                  ShowObject hide(MessageDown::BROADCAST, false);
                                  b.send_message(hide);
                              }},
                      EndCase{"Disable", [](TextBox& b) { b.disable(); }},
                      EndCase{"StopUserAction", [](TextBox& b) { b.stop_user_action(); }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(TextBoxFixture, RequestNoWindowHandlesLeavesTheBoxOutOfEditing)
{
    window.handles_edit = false;
    EXPECT_EQ(box.begin_editing(), -1);
    EXPECT_FALSE(box.is_editing());
    // The click counts as taken even though the edit it asked for could not start.
    EXPECT_EQ(click(), 1);
    EXPECT_FALSE(box.is_editing());
    EXPECT_EQ(window.editor.nbr_begin, 0);
}

TEST_F(TextBoxFixture, StopThatNoWindowCarriesOutStillEndsEditing)
{
    ASSERT_EQ(click(), 1);
    // From here the window answers -1 without stopping the editor, so the box has to leave its
    // editing state whatever the answer is.
    window.handles_edit = false;
    box.stop_user_action();
    EXPECT_FALSE(box.is_editing());
    EXPECT_EQ(box.get_text(), "5");
}

TEST_F(TextBoxFixture, BoxThatIsNotEditableRaisesTheClick)
{
    box.set_editable_flag(false);
    // Built here rather than through click(), because the test needs the message's address to
    // compare it with the event's data pointer.
    MouseClick m(Rect(25, 15, 25, 15), Coord2D(25, 15), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                 MouseMessage::RELEASED);
    EXPECT_EQ(root.send_message(m), 1);
    EXPECT_EQ(spy.events, (std::vector<long>{TextBox::Event_CLICK}));
    EXPECT_EQ(spy.data, (std::vector<void*>{&m}));
    EXPECT_EQ(window.editor.nbr_begin, 0);

    // A disabled box takes no click at all.
    box.disable();
    // Made editable again so that the ignored click can be put down to the disabled state alone.
    // Both outcomes are ruled out below: a second event and a started edit.
    box.set_editable_flag(true);
    EXPECT_EQ(click(), 0);
    EXPECT_EQ(spy.events.size(), 1u);
    EXPECT_EQ(window.editor.nbr_begin, 0);
}

TEST_F(TextBoxFixture, EditInterruptedByANewRequestReportsUnvalidated)
{
    // This box spans x from 100 to 140, so click() at x = 25 still hits only the first one.
    TextBox  other{Coord2D(100, 10), nullptr, 0, Coord2D(40, 12)};
    EventSpy other_spy;
    other.set_listener(&other_spy);
    root.push_back(other);
    root.refresh_coord(Coord2D(0, 0));
    // This box joined after the window was opened, so it gets a show message of its own. The
    // temporary lives until the call has returned.
    other.send_message(*std::make_unique<ShowObject>(MessageDown::BROADCAST, true));
    other.set_editable_flag(true);
    other.set_text("7");

    // A validated edit of the first box leaves the editor's flag set...
    ASSERT_EQ(click(), 1);
    window.editor.type('1');
    window.editor.press_return();
    ASSERT_EQ(box.get_text(), "1");
    // ...which the next edit must not inherit when a new request interrupts it.
    ASSERT_EQ(other.begin_editing(), 0);
    // press_return() left the flag true, so beginning an edit has to reset it.
    EXPECT_FALSE(window.editor.is_validated());
    // This click's request makes EditWindow stop the edit of the other box without calling
    // validate(). A flag left over from the first edit would show up here as an event from the
    // other box.
    ASSERT_EQ(click(), 1);
    EXPECT_FALSE(other.is_editing());
    EXPECT_EQ(other.get_text(), "7");
    EXPECT_TRUE(other_spy.events.empty());
    EXPECT_TRUE(box.is_editing());
    // The one event is that of the first, validated edit.
    EXPECT_EQ(spy.events.size(), 1u);
}

TEST_F(TextBoxFixture, SettersOfTheFrameRedrawAndPicturesDoNot)
{
    TextBox fresh;
    EXPECT_EQ(fresh.get_font_color(), 0x808080);
    EXPECT_EQ(fresh.get_justification(), TextFrame::Justification_LEFT);
    EXPECT_EQ(fresh.get_pic_flags(), 0);
    box.set_font_color(16, 32, 48);
    // The parts 16, 32 and 48 are 0x10, 0x20 and 0x30, packed with red highest.
    EXPECT_EQ(box.get_font_color(), 0x102030);

    // The order counts: the colour parts come after the packed colour, so the value checked after
    // the loop is 0x010203 and not 0x123456.
    const std::vector<std::pair<const char*, std::function<void()>>> redrawing{
        {"frame size", [&] { box.set_frame_size(Coord2D(30, 10)); }},
        {"justification", [&] { box.set_justification(TextFrame::Justification_RIGHT); }},
        {"colour", [&] { box.set_font_color(0x123456); }},
        {"colour parts", [&] { box.set_font_color(1, 2, 3); }},
        {"text", [&] { box.set_text("x"); }}};
    for (const auto& [name, set] : redrawing)
    {
        // Emptying the store before each setter keeps one setter's area from passing as the next
        // one's.
        window.use_rect_mgr().get_nbr_rect();
        set();
        EXPECT_TRUE(window.use_rect_mgr().is_update_needed()) << name;
    }
    EXPECT_EQ(box.get_frame_size(), Coord2D(30, 10));
    EXPECT_EQ(box.get_justification(), TextFrame::Justification_RIGHT);
    EXPECT_EQ(box.get_font_color(), 0x010203);
    EXPECT_EQ(box.get_text(), "x");

    window.use_rect_mgr().get_nbr_rect();
    box.set_background(Picture());
    box.set_mask(Picture());
    EXPECT_FALSE(window.use_rect_mgr().is_update_needed());
    // The flags record that a picture was set, even one built by default as here.
    EXPECT_EQ(box.get_pic_flags(), TextBox::PicFlags_BACKGROUND | TextBox::PicFlags_MASK);
}

// A font whose glyph for every code is one solid pixel, so a text of n characters is a line of
// n pixels.
struct DotFont
{
    static constexpr int        W = 256;
    // The upper row is solid ink. The lower one alternates 0, 1, 0, 1, so each column differs from
    // its neighbours and forms a glyph of its own, 256 in all.
    static std::vector<uint8_t> make_sheet()
    {
        std::vector<uint8_t> sheet(size_t(2 * W));
        for (int x = 0; x < W; ++x)
        {
            sheet[size_t(x)]     = 255;
            sheet[size_t(W + x)] = uint8_t(x & 1);  // marker row: one run per column
        }
        return sheet;
    }
    // Must stay declared before font: members are built in declaration order, and the font's
    // constructor needs a filled sheet.
    std::vector<uint8_t> sheet = make_sheet();  // read by the font's constructor
    UnicolorFont         font{Coord2D(W, 2), sheet.data()};
};

TEST_F(TextBoxFixture, DrawsBackgroundThenTextThenMask)
{
    // Background: opaque blue. Mask: red over the right half, clear on the left.
    std::vector<AlphaRGB> bkg_pix(40 * 12, bgra(255, 0, 0, 0));
    std::vector<AlphaRGB> mask_pix(40 * 12, bgra(0, 0, 0, 0));
    for (int y = 0; y < 12; ++y)
    {
        for (int x = 20; x < 40; ++x) { mask_pix[size_t(y * 40 + x)] = bgra(0, 0, 255, 255); }
    }
    PicData24      bkg_data(Coord2D(40, 12), bkg_pix.data());
    AlphaPicData24 mask_data(Coord2D(40, 12), mask_pix.data());
    Picture        bkg;
    Picture        mask;
    bkg.set_data(bkg_data);
    mask.set_data(mask_data);
    DotFont dots;

    // Nothing shows before a font is set.
    TestBuffer empty(Coord2D(40, 12), bgra(1, 2, 3, 4));
    // The redraw area is the box's own, from (20, 10) to (60, 22), so pixel (0, 0) of the buffer
    // is the box's corner.
    Redraw     first(empty, Rect(20, 10, 60, 22));
    box.send_message(first);
    EXPECT_EQ(empty.pixels(), TestBuffer(Coord2D(40, 12), bgra(1, 2, 3, 4)).pixels());

    box.set_background(bkg);
    box.set_mask(mask);
    box.set_font(dots.font);
    box.set_font_color(0x00FF00);
    box.set_text(std::string(40, 'a').c_str());
    box.set_text_hot_point(Coord2D(-2, -3));  // the text starts 2 right of and 3 below the box

    TestBuffer buf(Coord2D(40, 12));
    Redraw     redraw(buf, Rect(20, 10, 60, 22));
    EXPECT_EQ(box.send_message(redraw), 0);
    // The 40-pixel text starts at x = 2 and would reach x = 42 in a buffer 40 wide, so intact
    // guards show that it was cut at the edge.
    ASSERT_TRUE(buf.guards_intact());

    // The same three layers drawn by hand in that order.
    TestBuffer expected(Coord2D(40, 12));
    bkg.blit(Rect(0, 0, 40, 12), expected);
    TextFrame frame;
    frame.set_size(Coord2D(40, 12));
    frame.set_font_color(0x00FF00);
    frame.set_text(std::string(40, 'a').c_str());
    // The area is given relative to the text's start: the box's corner lies at (-2, -3) from it,
    // and adding 40 x 12 gives (38, 9).
    dots.font.print(Rect(-2, -3, 38, 9), expected, frame);
    mask.blit(Rect(0, 0, 40, 12), expected);
    EXPECT_EQ(buf.pixels(), expected.pixels());

    // Text over the background on the left, the mask over the text on the right.
    EXPECT_GT(buf.at(5, 3).g, 200);
    EXPECT_LT(buf.at(5, 3).b, 50);
    // The text is one pixel high and fills row 3 only, so row 4 is background again.
    EXPECT_GT(buf.at(5, 4).b, 200);
    EXPECT_LT(buf.at(25, 3).g, 50);
    EXPECT_GT(buf.at(25, 3).r, 200);
    EXPECT_GT(buf.at(1, 3).b, 200);  // left of the text's start
}

}  // namespace
}  // namespace pengui::test
