/*
 * Exercises the platform-independent part of a window through TestWindow: opening and closing, the
 * timer table, mouse capture, text edits and the redraw pass. Spies stand in for the background
 * and control roots and write into one trace, which makes the order of calls between window,
 * background, controls and buffer comparable. In a redraw, stored rectangles are clipped, cut into
 * tiles of the buffer's size, drawn by the background and then the controls, and blitted tile by
 * tile. A rendering buffer has to be set before such a pass when the test wants to see its tiles.
 */
#include "BandBackground.h"
#include "ControlSpy.h"
#include "WindowFixture.h"

#include "pengui/win/KeyboardMessage.h"
#include "pengui/menu/TextLineEditorInterface.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pengui
{
namespace
{

using test::rect_text;
using test::TestWindow;
using test::Trace;
using test::TraceBkg;
using test::TraceCtrl;

class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture()
    {
        // Connecting the roots adds nothing to the trace, so tests can compare it from its very
        // first entry without clearing it.
        window.trace_ptr = &trace;
        window.set_background_root(bkg);
        window.set_ctrl_group_root(ctrl);
    }

    // Members are built from top to bottom and destroyed in reverse: the trace outlives the spies
    // that refer to it, and the window outlives the two roots that have it as father.
    Trace      trace;
    TestWindow window{Coord2D(600, 400)};
    TraceBkg   bkg{"bkg", trace};
    TraceCtrl  ctrl{"ctrl", trace};
};

TEST_F(WindowFixture, RootsTakeTheWindowAsFather)
{
    EXPECT_EQ(bkg.get_father(), &window);
    EXPECT_EQ(ctrl.get_father(), &window);
    Invalidate inv(Rect(1, 2, 3, 4));
    EXPECT_EQ(ctrl.send_message(inv), 0);  // upward messages reach the window
    // Stops the test if nothing was stored, since get_rect(0) below needs an entry to read.
    ASSERT_EQ(window.use_rect_mgr().get_nbr_rect(), 1);
    EXPECT_EQ(window.use_rect_mgr().get_rect(0), Rect(1, 2, 3, 4));
}

TEST_F(WindowFixture, OpenShowsBackgroundThenControls)
{
    EXPECT_EQ(window.open(nullptr), 0);
    EXPECT_EQ(trace, (Trace{"window.do_open", "bkg.show 1", "ctrl.show 1"}));
    EXPECT_TRUE(bkg.is_shown());
    EXPECT_TRUE(ctrl.is_shown());
}

TEST_F(WindowFixture, FailedOpenPassesTheCodeBackAndShowsNothing)
{
    // An arbitrary code that is neither 0 nor -1, so a window that replaced it by a general error
    // value would be noticed.
    window.open_answer = -4711;
    EXPECT_EQ(window.open(nullptr), -4711);
    EXPECT_EQ(trace, (Trace{"window.do_open"}));
    EXPECT_FALSE(bkg.is_shown());
}

TEST_F(WindowFixture, CloseDisconnectsAndHidesControlsFirst)
{
    ASSERT_EQ(window.open(nullptr), 0);
    trace.clear();
    // A non-zero answer shows that close returns the platform's code and still disconnects and
    // hides both roots beforehand.
    window.close_answer = 3;
    EXPECT_EQ(window.close(), 3);
    EXPECT_EQ(trace, (Trace{"ctrl.disconnecting", "bkg.disconnecting", "ctrl.show 0", "bkg.show 0",
                            "window.do_close"}));
    EXPECT_FALSE(ctrl.is_shown());
}

TEST(WindowInterface, OpenAndCloseWithoutRootsOnlyCallThePlatform)
{
    Trace      trace;
    TestWindow window(Coord2D(10, 10));
    window.trace_ptr = &trace;
    EXPECT_EQ(window.open(nullptr), 0);
    EXPECT_EQ(window.close(), 0);
    EXPECT_EQ(trace, (Trace{"window.do_open", "window.do_close"}));
}

TEST(WindowInterface, SizesStartEqualAndResizeFollowsSetSize)
{
    class ResizeWindow : public TestWindow
    {
    public:
        using TestWindow::TestWindow;
        int  nbr_resize = 0;
        // set_size reports a change through this virtual method, so counting calls is enough to
        // see that one change gives one notification.
        void resize() override { ++nbr_resize; }
    };
    ResizeWindow window(Coord2D(602, 402));
    EXPECT_EQ(window.get_max_size(), Coord2D(602, 402));
    EXPECT_FALSE(window.can_resize());
    window.set_size(Coord2D(300, 200));
    EXPECT_EQ(window.nbr_resize, 1);
    EXPECT_EQ(window.get_size(), Coord2D(300, 200));
    // The maximum keeps the value from construction; only the current size follows set_size.
    EXPECT_EQ(window.get_max_size(), Coord2D(602, 402));
}

TEST(WindowInterface, TimerTableEntersReplacesAndClears)
{
    TestWindow window(Coord2D(10, 10));
    Trace      trace;
    TraceCtrl  a("a", trace);
    TraceCtrl  b("b", trace);
    window.set_timer(5, a);
    window.set_timer(2, a);
    window.set_timer(5, b);  // replaced
    EXPECT_EQ(window.get_component_with_timer_id(5), &b);
    EXPECT_EQ(window.get_component_with_timer_id(2), &a);
    EXPECT_EQ(window.get_component_with_timer_id(7), nullptr);
    // Three calls leave two entries, because the second use of id 5 overwrites the first instead
    // of adding to it.
    ASSERT_EQ(window.get_timer_list().size(), 2u);
    EXPECT_EQ(window.get_timer_list().begin()->first, 2);  // ordered by id
    EXPECT_EQ(window.clear_timer(5), 0);
    // The first call already erased the entry, so a repeated clear answers -1 just like an id that
    // was never entered.
    EXPECT_EQ(window.clear_timer(5), -1);
    EXPECT_EQ(window.clear_timer(99), -1);
    EXPECT_EQ(window.get_component_with_timer_id(5), nullptr);
}

// Receives MouseCaptureLost; may capture again while handling it.
class CaptureSpy : public MessageHandlerInterface
{
public:
    int                   nbr_lost = 0;
    std::function<void()> on_lost  = [] {};
    int                   send_message(MessageInterface& msg) override
    {
        if (auto* lost = dynamic_cast<MouseCaptureLost*>(&msg))
        {
            ++nbr_lost;
            // The loss concerns no particular place, so the message carries an all-zero rectangle.
            EXPECT_EQ(lost->get_dest_rect(), Rect(0, 0, 0, 0));
            // Called after the count is raised, so a callback that looks at nbr_lost already sees
            // this loss.
            on_lost();
        }
        return 0;
    }
};

TEST(WindowInterface, CaptureByTheCapturerKeepsItsType)
{
    TestWindow    window(Coord2D(100, 100));
    CaptureSpy    a;
    const Coord2D where(40, 30);
    window.capture_mouse(a, MouseCapture::RELATIVE, &where);
    EXPECT_EQ(window.get_mouse_capturer(), &a);
    EXPECT_EQ(window.get_capture_type(), MouseCapture::RELATIVE);
    EXPECT_EQ(window.get_org_mouse_pos(), where);

    const Coord2D other(1, 1);
    // A second request by the object that already holds the mouse changes neither type nor origin,
    // and it does not tell that object it has lost anything.
    window.capture_mouse(a, MouseCapture::ABSOLUTE, &other);
    EXPECT_EQ(window.get_capture_type(), MouseCapture::RELATIVE);
    EXPECT_EQ(window.get_org_mouse_pos(), where);
    EXPECT_EQ(a.nbr_lost, 0);
}

TEST(WindowInterface, AnotherCapturerTakesOverAndTheFormerLosesIt)
{
    TestWindow    window(Coord2D(100, 100));
    CaptureSpy    a;
    CaptureSpy    b;
    const Coord2D where(40, 30);
    window.capture_mouse(a, MouseCapture::RELATIVE, &where);
    // The position is passed here too, yet the stored origin must go back to (0, 0), so the (40,
    // 30) left by the relative capture cannot leak into the new one.
    window.capture_mouse(b, MouseCapture::ABSOLUTE_HIDDEN, &where);
    EXPECT_EQ(a.nbr_lost, 1);
    EXPECT_EQ(window.get_mouse_capturer(), &b);
    EXPECT_EQ(window.get_capture_type(), MouseCapture::ABSOLUTE_HIDDEN);
    EXPECT_EQ(window.get_org_mouse_pos(), Coord2D(0, 0));  // only relative captures keep it
}

TEST(WindowInterface, ReleaseSendsCaptureLostAndKeepsTypeAndOrigin)
{
    TestWindow    window(Coord2D(100, 100));
    CaptureSpy    a;
    const Coord2D where(7, 8);
    window.release_mouse();  // no capturer: nothing
    window.capture_mouse(a, MouseCapture::RELATIVE, &where);
    // The capturer is already cleared when it hears of the loss.
    a.on_lost = [&] { EXPECT_EQ(window.get_mouse_capturer(), nullptr); };
    window.release_mouse();
    EXPECT_EQ(a.nbr_lost, 1);
    EXPECT_EQ(window.get_mouse_capturer(), nullptr);
    EXPECT_EQ(window.get_capture_type(), MouseCapture::RELATIVE);
    EXPECT_EQ(window.get_org_mouse_pos(), where);
    // Nobody holds the mouse any more, so this second release sends no further message and the
    // count stays at 1.
    window.release_mouse();
    EXPECT_EQ(a.nbr_lost, 1);
}

// Records the direct moves that reach it.
class DirectSpy : public test::SpyControl
{
public:
    DirectSpy(std::string name, test::Log& log, const Coord2D& rel)
        : SpyControl(std::move(name), log, rel)
    {
    }
    std::vector<std::string> moves;
    std::function<void()>    on_move = [] {};
    int                      mouse_direct_move(MouseDirectMove& m) override
    {
        // The point is turned into a rectangle with two equal corners just to reuse rect_text.
        // Each entry therefore shows the destination rectangle first and the mouse position after
        // it, both relative to the control.
        moves.push_back(rect_text(m.get_dest_rect()) + " " +
                        rect_text(Rect(m.get_pos(), m.get_pos())));
        on_move();
        return 0;
    }
};

TEST(WindowInterface, DirectMovesArriveRelativeToEachControl)
{
    TestWindow window(Coord2D(200, 200));
    test::Log  log;
    DirectSpy  a("a", log, Coord2D(10, 20));
    DirectSpy  b("b", log, Coord2D(100, 50));
    // The control's position in the window is what gets subtracted from the mouse. For (15, 60), a
    // at (10, 20) receives (5, 40) and b at (100, 50) receives (-85, 10); a negative value shows
    // that moves arrive even when the mouse is outside the control.
    a.refresh_coord(Coord2D(10, 20));
    b.refresh_coord(Coord2D(100, 50));
    window.capture_direct_mouse(a);
    window.capture_direct_mouse(b);
    window.capture_direct_mouse(a);  // held once
    EXPECT_EQ(window.get_nbr_direct_ctrl(), 2);

    window.mouse_direct_move(Coord2D(15, 60));
    EXPECT_EQ(a.moves, (std::vector<std::string>{"(5,40,5,40) (5,40,5,40)"}));
    EXPECT_EQ(b.moves, (std::vector<std::string>{"(-85,10,-85,10) (-85,10,-85,10)"}));

    window.release_direct_mouse(b);
    window.mouse_direct_move(Coord2D(10, 20));
    // Only a is still in the set, so its list grows to two while the one of b stays at one.
    EXPECT_EQ(a.moves.size(), 2u);
    EXPECT_EQ(b.moves.size(), 1u);

    // A control leaving the set during a move does not upset the walk.
    window.capture_direct_mouse(b);
    // The release runs inside the walk over the captured controls. After the move b alone remains,
    // hence the count of 1.
    a.on_move = [&] { window.release_direct_mouse(a); };
    window.mouse_direct_move(Coord2D(0, 0));
    EXPECT_EQ(window.get_nbr_direct_ctrl(), 1);
}

// An editor that only keeps its fields; the window reports its end.
class FieldEditor : public TextLineEditorInterface
{
protected:
    // Both hooks just report success, so the text and the validation flag come from the base class
    // alone.
    int do_begin(const TextInputRequest&) override { return 0; }
    int do_stop() override { return 0; }
};

class FinishSpy : public MessageHandlerInterface
{
public:
    std::vector<std::string> finished;
    int                      send_message(MessageInterface& msg) override
    {
        if (auto* f = dynamic_cast<TextInputFinished*>(&msg))
        {
            finished.push_back(f->get_text() + (f->is_validated() ? " 1" : " 0"));
        }
        return 0;
    }
};

TEST_F(WindowFixture, FinishedEditReachesItsTargetWithTextAndFlag)
{
    FieldEditor editor;
    FinishSpy   box;
    // The link goes both ways: the editor needs the window to report its end to, and the window
    // needs to know its editor.
    editor.set_window(window);
    window.set_text_line_editor(&editor);
    EXPECT_EQ(window.use_text_line_editor(), &editor);

    TextInputRequest req(box, "12", Rect(0, 0, 40, 10), "legend");
    ASSERT_EQ(editor.begin(req), 0);
    EXPECT_TRUE(editor.is_running());
    editor.set_text("345");
    editor.validate(true);
    // stop delivers the result before it returns, so box can be checked straight away without
    // running an event loop.
    EXPECT_EQ(editor.stop(), 0);
    EXPECT_FALSE(editor.is_running());
    EXPECT_EQ(box.finished, (std::vector<std::string>{"345 1"}));

    // The next edit starts unvalidated: an interrupted edit reports no validation.
    ASSERT_EQ(editor.begin(req), 0);
    // The text is back to the request's "12" and the flag is cleared again, although the edit
    // before ended with "345" and validated.
    editor.stop();
    EXPECT_EQ(box.finished.back(), "12 0");
}

TEST(WindowInterface, FinishedEditNeedsAControlRoot)
{
    TestWindow  window(Coord2D(10, 10));
    FieldEditor editor;
    FinishSpy   box;
    editor.set_window(window);
    window.set_text_line_editor(&editor);
    TextInputRequest req(box, "x", Rect(), "");
    // The request and its target are valid; the one difference from the test above is that this
    // window has no control root, and then the result reaches nobody.
    editor.begin(req);
    editor.stop();
    EXPECT_TRUE(box.finished.empty());
}

// Records each tile handed to it.
class TileSpyBuffer : public RenderingBufferInterface
{
public:
    TileSpyBuffer(const Coord2D& size, Trace& trace)
        : RenderingBufferInterface(size), _pix(size_t(size.x * size.y)), _trace(trace)
    {
    }
    AlphaRGB* get_data_ptr() override { return _pix.data(); }
    void      blit(const Coord2D& pos, const Coord2D& size) override
    {
        // Here the four numbers are position then size, not two corners: a 10 x 10 tile at (590,
        // 390) is logged as (590,390,10,10).
        _trace.push_back("blit " + rect_text(Rect(pos, size)));
    }

private:
    std::vector<AlphaRGB> _pix;
    Trace&                _trace;
};

TEST_F(WindowFixture, DirtyRectangleIsDrawnColumnByColumnInWholeTiles)
{
    TileSpyBuffer buf(Coord2D(256, 256), trace);
    window.set_rd_buf(&buf);
    window.split_redraw(Rect(0, 0, 600, 400));

    // Begin and end are sent once around the whole rectangle, not once per tile, and they carry
    // the undivided rectangle.
    Trace     expected{"bkg.begin (0,0,600,400)", "ctrl.begin (0,0,600,400)"};
    // 600 gives columns at 0, 256 and 512, the last one 600 - 512 = 88 wide; 400 gives rows at 0
    // and 256, the second one 144 high.
    const int xs[] = {0, 256, 512};
    const int ys[] = {0, 256};
    for (int x : xs)
    {
        for (int y : ys)
        {
            const int  w = (x == 512) ? 88 : 256;   // last column 88 wide
            const int  h = (y == 256) ? 144 : 256;  // second row 144 high
            // The right and bottom edges are exclusive, so neighbouring tiles share an edge value
            // without drawing a pixel twice.
            const Rect t(x, y, x + w, y + h);
            expected.push_back("bkg.redraw " + rect_text(t));
            expected.push_back("ctrl.redraw " + rect_text(t));
            expected.push_back("blit " + rect_text(Rect(x, y, w, h)));  // position, size
        }
    }
    expected.push_back("bkg.end (0,0,600,400)");
    expected.push_back("ctrl.end (0,0,600,400)");
    EXPECT_EQ(trace, expected);
}

TEST_F(WindowFixture, EmptyRectangleOnlyBeginsAndEnds)
{
    TileSpyBuffer buf(Coord2D(256, 256), trace);
    window.set_rd_buf(&buf);
    // Left and right are both 10, so the width is zero: there is no tile to draw or blit, but
    // begin and end still come in pairs.
    window.split_redraw(Rect(10, 10, 10, 50));
    EXPECT_EQ(trace, (Trace{"bkg.begin (10,10,10,50)", "ctrl.begin (10,10,10,50)",
                            "bkg.end (10,10,10,50)", "ctrl.end (10,10,10,50)"}));
}

TEST_F(WindowFixture, RedrawPassClipsToTheMaximumSize)
{
    TileSpyBuffer buf(Coord2D(256, 256), trace);
    window.set_rd_buf(&buf);
    window.idle();  // the first pass runs with nothing stored
    EXPECT_TRUE(trace.empty());

    // Cut at 600 x 400, this becomes (590, 390, 600, 400), a single 10 x 10 tile.
    window.use_rect_mgr().push_back_rect(Rect(590, 390, 700, 500));
    // Nothing of it is left after clipping, so it must not even cause a begin and end pair.
    window.use_rect_mgr().push_back_rect(Rect(-50, -50, -10, -10));  // wholly outside
    window.idle();
    EXPECT_EQ(trace, (Trace{"bkg.begin (590,390,600,400)", "ctrl.begin (590,390,600,400)",
                            "bkg.redraw (590,390,600,400)", "ctrl.redraw (590,390,600,400)",
                            "blit (590,390,10,10)", "bkg.end (590,390,600,400)",
                            "ctrl.end (590,390,600,400)"}));
    trace.clear();
    window.idle();  // nothing new: no pass
    EXPECT_TRUE(trace.empty());
}

TEST_F(WindowFixture, OverflowOfInvalidationsRedrawsTheWholeWindowOnce)
{
    TileSpyBuffer buf(Coord2D(256, 256), trace);
    window.set_rd_buf(&buf);
    for (int i = 0; i < 2049; ++i)
    {
        // Every rectangle is a single pixel with a gap to its neighbours, in rows of 200. For i =
        // 201 it is (3, 2, 4, 3). All of them lie near the top of the window, so a redraw of the
        // full area can only come from the overflow.
        Invalidate inv(Rect(3 * (i % 200), 2 * (i / 200), 3 * (i % 200) + 1, 2 * (i / 200) + 1));
        ctrl.send_message(inv);
    }
    window.idle();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "bkg.begin (0,0,600,400)");
    // Three columns by two rows make six tiles; a higher number would mean that single rectangles
    // were drawn as well.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& s) { return s.rfind("blit", 0) == 0; }),
              6);
}

// A 602 x 402 window whose background is two pictured bands, drawn through the 256 x 256 buffer
// onto the headless surface.
class FullRedraw : public ::testing::Test
{
protected:
    FullRedraw() { window.set_background_root(bkg.root); }

    // 602 x 402 is no multiple of 256, so the last column is 90 wide and the last row 146 high,
    // and partial tiles are covered too.
    TestWindow           window{Coord2D(602, 402)};
    test::BandBackground bkg{Coord2D(602, 402)};
};

TEST_F(FullRedraw, ShowsTheWholeBackgroundOnTheSurface)
{
    ASSERT_EQ(window.open(nullptr), 0);
    window.split_redraw(Rect(0, 0, 602, 402));
    EXPECT_TRUE(test::surface_matches(
        window.use_surface(), [this](int x, int y) { return bkg.get_rgb(x, y); },
        "FullRedrawShowsTheWholeBackground"));
}

TEST_F(FullRedraw, AllocatesNothing)
{
    ASSERT_EQ(window.open(nullptr), 0);
    window.split_redraw(Rect(0, 0, 602, 402));  // warm
    // Counting starts here. The pass before has already made whatever allocations a first redraw
    // needs, so they are not counted.
    tvx::test::AllocGuard guard;
    window.split_redraw(Rect(0, 0, 602, 402));
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace pengui
