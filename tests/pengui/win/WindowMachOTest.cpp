/*
 * Drives a WindowMachO without a real screen: a HeadlessBackend supplies events, cursor and
 * timing, and a HeadlessSurface receives the pixels. Upward messages enter through send_message,
 * platform events through handle_event or the backend's pump, and both end as text in the logs of
 * recording targets or as rectangles waiting for a redraw. Invalidations from other threads take a
 * separate way through a bounded queue that idle empties on the GUI thread. Most tests open the
 * window first, since a closed one ignores events and invalidations. Timer tests install a
 * ManualClock so that time moves only when they advance it.
 */
#include "WindowMachOFixture.h"

#include "ControlSpy.h"
#include "pengui/win/BackgroundNodeInterface.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/menu/MenuRequest.h"
#include "pengui/geom/RectRingMpsc.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/menu/TextLineEditorMachO.h"
#include "pengui/headless/HeadlessSurface.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace pengui::test
{
namespace
{

using zel::zdbg::Debugger;

// --- Upward messages -------------------------------------------------------------------------

struct MessageCase
{
    const char*                                                        name;
    // The message is built inside the running test because many messages refer to the target,
    // which does not exist yet when the table is initialised.
    std::function<std::unique_ptr<MessageInterface>(RecordingTarget&)> make;
    int                                                                result;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class WindowMachOMessageTable : public WindowMachOFixture,
                                public ::testing::WithParamInterface<MessageCase>
{
};

// SetTimer hands its new id back through this argument. The table's lambdas capture nothing, so
// the variable has to live at namespace scope.
int timer_id = 0;

// Result 0 means handled and -1 refused or nothing to do. Among the periods, one millisecond is
// accepted while a nanosecond, zero, negative, infinite and NaN values are refused. NaN needs its
// own row because every ordered comparison with it is false, so a plain "period <= 0" check would
// let it through.
const MessageCase message_case_arr[] = {
    {"NotUpward", [](RecordingTarget&) { return std::make_unique<MouseMove>(Rect(), Coord2D()); },
     -1},
    {"Invalidate", [](RecordingTarget&) { return std::make_unique<Invalidate>(0, 0, 5, 5); }, 0},
    {"MouseCapture",
     [](RecordingTarget& t) { return std::make_unique<MouseCapture>(t, MouseCapture::ABSOLUTE); },
     0},
    {"MouseReleaseWithoutCapture",
     [](RecordingTarget& t) { return std::make_unique<MouseRelease>(t); }, 0},
    {"SetTimer", [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, 0.25f, timer_id); },
     0},
    {"SetTimerPeriodZero",
     [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, 0.f, timer_id); }, -1},
    {"SetTimerPeriodNegative",
     [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, -1.f, timer_id); }, -1},
    {"SetTimerPeriodTiny",
     [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, 1e-30f, timer_id); }, -1},
    {"SetTimerPeriodNanosecond",
     [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, 1e-9f, timer_id); }, -1},
    {"SetTimerPeriodOneMillisecond",
     [](RecordingTarget& t) { return std::make_unique<SetTimer>(t, 0.001f, timer_id); }, 0},
    {"SetTimerPeriodInfinite",
     [](RecordingTarget& t)
     { return std::make_unique<SetTimer>(t, std::numeric_limits<float>::infinity(), timer_id); },
     -1},
    {"SetTimerPeriodNaN",
     [](RecordingTarget& t)
     { return std::make_unique<SetTimer>(t, std::numeric_limits<float>::quiet_NaN(), timer_id); },
     -1},
    {"ClearTimerNeverStarted", [](RecordingTarget&) { return std::make_unique<ClearTimer>(-7); },
     -1},
    {"TextInputRequest",
     [](RecordingTarget& t)
     { return std::make_unique<TextInputRequest>(t, "abc", Rect(10, 10, 60, 24), ""); },
     0},
    {"TextInputStopWithoutEdit",
     [](RecordingTarget&) { return std::make_unique<TextInputStop>(true); }, -1},
    {"MenuStop", [](RecordingTarget&) { return std::make_unique<MenuStop>(); }, -1},
};

TEST_P(WindowMachOMessageTable, AnswersByType)
{
    open();
    // Declared before the message so that it is destroyed after it; messages may refer to it.
    RecordingTarget target;
    auto            msg = GetParam().make(target);
    EXPECT_EQ(GetParam().result, win.send_message(*msg));
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowMachOMessageTable, ::testing::ValuesIn(message_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowMachOMessages = WindowMachOFixture;

TEST_F(WindowMachOMessages, BadTimerPeriodInstallsNothing)
{
    open();
    RecordingTarget target;
    int             id = 0;
    SetTimer        set(target, 0.f, id);
    EXPECT_EQ(-1, win.send_message(set));
    // The refusal must leave no trace in either place that knows about timers, the window's own
    // records and the table from id to component.
    EXPECT_EQ(0, win.get_nbr_timer_records());
    EXPECT_EQ(nullptr, win.get_component_with_timer_id(id));
}

TEST_F(WindowMachOMessages, NewEditStopsTheRunningOne)
{
    open();
    RecordingTarget  first;
    RecordingTarget  second;
    TextInputRequest r1(first, "one", Rect(0, 0, 50, 20), "");
    TextInputRequest r2(second, "two", Rect(0, 0, 50, 20), "");
    EXPECT_EQ(0, win.send_message(r1));
    // Starting the second edit ends the first, whose target gets its text with flag 0 because
    // nobody validated it. The second target hears nothing until its own edit ends.
    EXPECT_EQ(0, win.send_message(r2));
    EXPECT_EQ(MsgLog({"finished 'one' 0"}), first.log);
    EXPECT_TRUE(second.log.empty());
    ASSERT_NE(nullptr, win.get_current_text_line_editor());
    TextInputStop stop(true);
    EXPECT_EQ(0, win.send_message(stop));
    EXPECT_EQ(MsgLog({"finished 'two' 1"}), second.log);
    EXPECT_EQ(nullptr, win.get_current_text_line_editor());
    // With no edit left to stop, the same message that worked a moment ago is answered with -1.
    EXPECT_EQ(-1, win.send_message(stop));
}

TEST_F(WindowMachOMessages, HandledEventTableIsNonCompositedOnLinux)
{
    int                               nbr = 0;
    const WindowMachO::EventTypeSpec* arr = win.get_handled_event_arr(nbr);
    // The length is written through the argument. Stopping here on a mismatch keeps the loop below
    // from indexing past the 13 expected pairs.
    ASSERT_EQ(13, nbr);
    const uint32_t                                   mous     = PlatformEvent::CLASS_MOUSE;
    const uint32_t                                   keyb     = PlatformEvent::CLASS_KEYBOARD;
    const uint32_t                                   wind     = PlatformEvent::CLASS_WINDOW;
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {mous, 1},  {mous, 2},  {mous, 5}, {mous, 6},
        {mous, 10}, {keyb, 1},  {keyb, 2}, {PlatformEvent::CLASS_TEXT, 2},
        {wind, 2},  {wind, 27}, {wind, 5}, {wind, 6},
        {wind, 24}};
    for (int i = 0; i < nbr; ++i)
    {
        EXPECT_EQ(expected[size_t(i)], std::make_pair(arr[i].ev_class, arr[i].kind)) << i;
    }
    EXPECT_EQ(0x6D6F7573u, mous);  // 'mous'
    open();
    // Asked again after opening, because the window settles its compositing state in open; the
    // table must stay the same length.
    win.get_handled_event_arr(nbr);
    EXPECT_EQ(13, nbr);
    EXPECT_FALSE(win.is_composited());
}

// --- Mouse routing ---------------------------------------------------------------------------

struct MouseCase
{
    const char*   name;
    PlatformEvent ev;
    // Lines the control root must have logged, in order; an empty list means the event never
    // reached it.
    MsgLog        expected;
    // The value handle_event returns: 1 when the window used the event, 0 when it is left to the
    // host.
    int           consumed;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class WindowMachOMouseTable : public WindowMachOFixture,
                              public ::testing::WithParamInterface<MouseCase>
{
};

constexpr uint32_t CMD  = PlatformEvent::MOD_COMMAND;
constexpr uint32_t SHFT = PlatformEvent::MOD_SHIFT;
constexpr uint32_t OPT  = PlatformEvent::MOD_OPTION;
constexpr uint32_t CTRL = PlatformEvent::MOD_CONTROL;

// The wheel turns at screen position (110, 70). Axis 0 delivers the delta as x and axis 1 as y;
// with another number, such as 7, the control still gets a wheel message, but with both amounts 0.
PlatformEvent wheel(uint16_t axis, int32_t delta, uint32_t mods = 0)
{
    PlatformEvent ev = mouse_event(PlatformEvent::MOUSE_WHEEL, 110.f, 70.f, 0, mods);
    ev.wheel_axis    = axis;
    ev.wheel_delta   = delta;
    return ev;
}

// The window's content starts at screen (100, 50), so (110, 70) becomes (10, 20), and the fraction
// in 110.7 is dropped. In a log line, s is the button with 0 for a release, a adds up modifiers as
// control 1, shift 2 and option 4, so all three give 7, and d marks a double click. Command turns
// button 1 into 2. A press outside the 300 x 200 area still reaches the root but is not consumed.
const MouseCase mouse_case_arr[] = {
    {"Press",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.7f, 70.2f),
     {"click 10,20 s1 a0 d0 z10,20,10,20"},
     1},
    {"CommandPressIsSecondary",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 1, CMD),
     {"click 10,20 s2 a0 d0 z10,20,10,20"},
     1},
    {"SecondButton",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 2),
     {"click 10,20 s2 a0 d0 z10,20,10,20"},
     1},
    {"ThirdButtonPassedOn",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 3),
     {"click 10,20 s3 a0 d0 z10,20,10,20"},
     1},
    {"ControlShiftOption",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 1, CTRL | SHFT | OPT),
     {"click 10,20 s1 a7 d0 z10,20,10,20"},
     1},
    {"ShiftOnly",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 1, SHFT),
     {"click 10,20 s1 a2 d0 z10,20,10,20"},
     1},
    {"DoubleClick",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 1, 0, 2),
     {"click 10,20 s1 a0 d1 z10,20,10,20"},
     1},
    {"CommandOptionControlLeftToHost",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 70.f, 1, CMD | OPT | CTRL),
     {},
     0},
    {"PressOnePastRightEdge",
     mouse_event(PlatformEvent::MOUSE_DOWN, 400.f, 70.f),
     {"click 300,20 s1 a0 d0 z300,20,300,20"},
     0},
    {"PressAboveWindow",
     mouse_event(PlatformEvent::MOUSE_DOWN, 110.f, 40.f),
     {"click 10,-10 s1 a0 d0 z10,-10,10,-10"},
     0},
    {"Release",
     mouse_event(PlatformEvent::MOUSE_UP, 110.f, 70.f, 1, 0, 2),
     {"click 10,20 s0 a0 d0 z10,20,10,20"},
     1},
    {"MoveWithoutCapture", mouse_event(PlatformEvent::MOUSE_MOVED, 110.f, 70.f), {}, 1},
    {"DragWithoutCapture", mouse_event(PlatformEvent::MOUSE_DRAGGED, 110.f, 70.f), {}, 1},
    {"WheelX", wheel(0, 3), {"wheel 10,20 3 0 a0"}, 1},
    {"WheelY", wheel(1, -2, CTRL), {"wheel 10,20 0 -2 a1"}, 1},
    {"WheelOtherAxis", wheel(7, 5), {"wheel 10,20 0 0 a0"}, 1},
};

TEST_P(WindowMachOMouseTable, RoutesToControlRoot)
{
    open();
    // A reference to the shared table row is enough here, as handling an event must not alter the
    // event.
    EXPECT_EQ(GetParam().consumed, win.handle_event(GetParam().ev));
    EXPECT_EQ(GetParam().expected, root.log);
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowMachOMouseTable, ::testing::ValuesIn(mouse_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowMachOMouse = WindowMachOFixture;

TEST_F(WindowMachOMouse, ClosedWindowConsumesNothing)
{
    // The position lies inside the window, so the closed state is the one reason for the 0.
    EXPECT_EQ(0, win.handle_event(mouse_event(PlatformEvent::MOUSE_DOWN, sx(10), sy(10))));
    EXPECT_TRUE(root.log.empty());
}

TEST_F(WindowMachOMouse, CapturerGetsEverythingUntilReleased)
{
    open();
    RecordingTarget capturer;
    MouseCapture    cap(capturer, MouseCapture::ABSOLUTE);
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DOWN, sx(10), sy(20)));
    // The press before this line still went to the root. From here on the drag and the release go
    // to the capturer alone, even though it is not part of the control tree.
    win.send_message(cap);
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DRAGGED, sx(15), sy(22)));
    win.handle_event(mouse_event(PlatformEvent::MOUSE_UP, sx(16), sy(23)));
    MouseRelease rel(capturer);
    win.send_message(rel);
    // By now the capture is over, so this move appears in neither log.
    win.handle_event(mouse_event(PlatformEvent::MOUSE_MOVED, sx(17), sy(24)));
    EXPECT_EQ(MsgLog({"move 15,22", "click 16,23 s0 a0 d0 z16,23,16,23", "lost"}), capturer.log);
    EXPECT_EQ(MsgLog({"click 10,20 s1 a0 d0 z10,20,10,20"}), root.log);
    EXPECT_FALSE(backend.is_cursor_hidden());
    // An absolute capture leaves the cursor visible and never moves it, unlike the relative one
    // tested next.
    EXPECT_TRUE(backend.get_warp_list().empty());
}

TEST_F(WindowMachOMouse, RelativeCaptureCarriesMovementAndHoldsCursor)
{
    open();
    RecordingTarget capturer;
    // The position of this press becomes the origin of the relative capture: screen (500, 300) is
    // (400, 250) in the window.
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DOWN, 500.f, 300.f));
    MouseCapture cap(capturer, MouseCapture::RELATIVE);
    win.send_message(cap);
    EXPECT_EQ(Coord2D(400, 250), win.get_org_mouse_pos());
    EXPECT_TRUE(backend.is_cursor_hidden());
    // Each event is measured from the origin, and the cursor is then put back there: (507, 296)
    // gives 7,-4 and the next one at (500, 301) gives 0,1. Without the warp back, the differences
    // would pile up and the cursor would run into the screen's edge.
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DRAGGED, 507.f, 296.f));
    EXPECT_EQ(Coord2D(500, 300), backend.get_mouse_pos());
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DRAGGED, 500.f, 301.f));
    win.handle_event(mouse_event(PlatformEvent::MOUSE_UP, 498.f, 300.f));
    EXPECT_EQ(MsgLog({"move 7,-4", "move 0,1", "click -2,0 s0 a0 d0 z-2,0,-2,0"}), capturer.log);
    // The position given with the release is relative to the window, so the cursor reappears at
    // 100 + 20 and 50 + 30 on the screen.
    MouseRelease rel(capturer, Coord2D(20, 30));
    win.send_message(rel);
    EXPECT_FALSE(backend.is_cursor_hidden());
    EXPECT_EQ(Coord2D(120, 80), backend.get_mouse_pos());
}

TEST_F(WindowMachOMouse, MovesWithoutCaptureReachOnlyDirectControls)
{
    open();
    Log        log;
    SpyControl ctrl("c", log, Coord2D(5, 5));
    win.capture_direct_mouse(ctrl);
    // The control is already in the set. The repeated request is answered with 0 all the same, and
    // the count below stays at 1.
    MouseDirectCapture again(ctrl);
    EXPECT_EQ(0, win.send_message(again));
    win.handle_event(mouse_event(PlatformEvent::MOUSE_MOVED, sx(30), sy(40)));
    EXPECT_EQ(1, win.get_nbr_direct_ctrl());
    EXPECT_TRUE(root.log.empty());
    MouseDirectRelease rel(ctrl);
    EXPECT_EQ(0, win.send_message(rel));
    EXPECT_EQ(0, win.get_nbr_direct_ctrl());
}

TEST_F(WindowMachOMouse, RunningEditTakesKeysAndClicksAndIgnoresWheel)
{
    open();
    // No edit is running yet, so the key is left to the host. The same key is consumed once the
    // edit has begun, and left again after its end.
    EXPECT_EQ(0, win.handle_event(key_event('x')));
    RecordingTarget  target;
    TextInputRequest req(target, "ab", Rect(10, 10, 100, 30), "");
    win.send_message(req);
    EXPECT_EQ(1, win.handle_event(key_event('x')));
    EXPECT_EQ(1, win.handle_event(key_event('y', PlatformEvent::RAW_KEY_REPEAT)));
    // A keyboard event of kind 3 is neither a press nor a repeat; the edit ignores it and no z
    // appears in the final text.
    EXPECT_EQ(0, win.handle_event(key_event('z', 3)));
    // The wheel and the plain move neither end the edit nor get through to the control root.
    win.handle_event(wheel(1, 3));
    win.handle_event(mouse_event(PlatformEvent::MOUSE_MOVED, sx(200), sy(150)));
    EXPECT_TRUE(root.log.empty());
    EXPECT_TRUE(target.log.empty());
    // A press outside the field ends the edit with the typed text; the control tree sees nothing.
    win.handle_event(mouse_event(PlatformEvent::MOUSE_DOWN, sx(200), sy(150)));
    EXPECT_TRUE(root.log.empty());
    // The initial "ab" is gone: the first typed character replaced it and the second was added
    // behind. Flag 1 shows that clicking elsewhere counts as validation.
    EXPECT_EQ(MsgLog({"finished 'xy' 1"}), target.log);
    EXPECT_EQ(0, win.handle_event(key_event('x')));
}

// --- Invalidations ---------------------------------------------------------------------------

using WindowMachOInvalidate = WindowMachOFixture;

TEST_F(WindowMachOInvalidate, GuiThreadClampsToWindow)
{
    open();
    // Cut to the 300 x 200 window this is (0, 0, 300, 30); the bottom edge lies inside and is
    // kept.
    Invalidate inv(-10, -5, 1000, 30);
    EXPECT_EQ(0, win.send_message(inv));
    // Exactly one entry also shows that open() has already drawn and removed the rectangle of the
    // opening itself.
    ASSERT_EQ(1, win.use_rect_mgr().get_nbr_rect());
    EXPECT_EQ(Rect(0, 0, 300, 30), win.use_rect_mgr().get_rect(0));
}

TEST_F(WindowMachOInvalidate, IgnoredWhileClosed)
{
    Invalidate inv(10, 10, 20, 20);
    win.send_message(inv);
    EXPECT_EQ(0, win.use_rect_mgr().get_nbr_rect());
}

TEST_F(WindowMachOInvalidate, OtherThreadBeforeOpeningWaitsForFirstIdle)
{
    std::thread(
        [this]
        {
            Invalidate inv(10, 10, 20, 20);
            win.send_message(inv);
        })
        .join();
    // A call from a foreign thread does not touch the rectangle manager. It goes into the queue,
    // even while the window is closed, whereas the GUI thread's request in the test above is
    // dropped.
    EXPECT_EQ(1, win.get_nbr_queued_invalidations());
    win.idle();  // closed: nothing happens
    EXPECT_EQ(1, win.get_nbr_queued_invalidations());
    ASSERT_EQ(0, win.open(&host));
    win.idle();  // draws the opening's full rectangle, then takes the queue
    EXPECT_EQ(0, win.get_nbr_queued_invalidations());
    ASSERT_EQ(1, win.use_rect_mgr().get_nbr_rect());
    EXPECT_EQ(Rect(10, 10, 20, 20), win.use_rect_mgr().get_rect(0));
}

TEST_F(WindowMachOInvalidate, FullQueueDropsFromOtherThreads)
{
    open();
    int accepted = 0;
    std::thread(
        [&]
        {
            for (int i = 0; i < 1100; ++i)
            {
                // 1100 requests exceed the 1023 places. Nothing can drain the queue meanwhile,
                // because idle runs on this test's main thread, which is waiting in join.
                Invalidate inv(i % 300, 0, i % 300 + 1, 1);
                win.send_message(inv);
            }
            // Read by the writer after its last push. The join makes the plain int visible to the
            // main thread without further locking.
            accepted = win.get_nbr_queued_invalidations();
        })
        .join();
    EXPECT_EQ(1023, accepted);
    win.idle();
    EXPECT_EQ(0, win.get_nbr_queued_invalidations());
}

TEST_F(WindowMachOInvalidate, OffsetPortLogsAndKeepsRectangles)
{
    tvx::test::LogCapture logs;
    // Opens the window directly, so the full rectangle of the opening is still waiting when the
    // first idle runs.
    ASSERT_EQ(0, win.open(&host));
    win.set_offset(0, 4);
    win.idle();
    EXPECT_EQ(1,
              logs.count("WARNING", "WindowMachO::delayed_redraw_non_composited () graf_ptr == 0"));
    // A pass that could not draw must not forget what was to be drawn, or that area would stay
    // stale after the offset is back at zero.
    EXPECT_TRUE(win.use_rect_mgr().is_update_needed());
    win.set_offset(0, 0);
    win.idle();
    EXPECT_FALSE(win.use_rect_mgr().is_update_needed());
}

// --- Timers ----------------------------------------------------------------------------------

using WindowMachOTimers = WindowMachOFixture;

TEST_F(WindowMachOTimers, FirstTickAtOnceThenOnePerPeriod)
{
    tvx::test::ManualClock clock(1000.0);
    open();
    RecordingTarget a;
    RecordingTarget b;
    int             id_a = 0;
    int             id_b = 0;
    SetTimer        set_a(a, 0.5f, id_a);
    SetTimer        set_b(b, 0.25f, id_b);
    ASSERT_EQ(0, win.send_message(set_a));
    ASSERT_EQ(0, win.send_message(set_b));
    EXPECT_EQ(2, win.get_nbr_timer_records());
    // Both timers are due as soon as they are set, so this pass ticks each once at 1000. The pass
    // after it finds the same time and must add nothing.
    backend.pump(win);
    backend.pump(win);
    // At 1000.25 only b is due, and at 1000.5 both are. The periods 0.25 and 0.5 are exact in
    // binary, so the times can be compared as text.
    clock.advance(0.25);
    backend.pump(win);
    clock.advance(0.25);
    backend.pump(win);
    ClearTimer clear_b(id_b);
    EXPECT_EQ(0, win.send_message(clear_b));
    // The first clear removed the record, so the second finds none; b gets no tick at 1001.
    EXPECT_EQ(-1, win.send_message(clear_b));
    clock.advance(0.5);
    backend.pump(win);
    const std::string ia = "notify " + std::to_string(id_a) + " ";
    const std::string ib = "notify " + std::to_string(id_b) + " ";
    EXPECT_EQ(MsgLog({ia + "1000", ia + "1000.5", ia + "1001"}), a.log);
    EXPECT_EQ(MsgLog({ib + "1000", ib + "1000.25", ib + "1000.5"}), b.log);
    EXPECT_EQ(1, win.get_nbr_timer_records());
    // The last tick of a was at 1001, so 1001 + 0.5 is the one date left to wait for.
    EXPECT_DOUBLE_EQ(1001.5, win.get_next_timer_time());
}

TEST_F(WindowMachOTimers, LongStallTicksOnceAndStaysOnThePeriodsGrid)
{
    tvx::test::ManualClock clock(100.0);
    open();
    RecordingTarget a;
    int             id = 0;
    SetTimer        set(a, 0.001f, id);
    ASSERT_EQ(0, win.send_message(set));
    // 0.001f is not exactly 0.001; converting the same float gives the period that was actually
    // sent.
    const double period = double(0.001f);
    backend.pump(win);
    // Ten seconds without a pass, then a pass far out (a catch-up loop would take ages there).
    for (double stall : {10.0, 1e9})
    {
        a.log.clear();
        clock.advance(stall);
        backend.pump(win);
        // Ten seconds hold about 10,000 missed periods and 1e9 seconds about 1e12. They are
        // reported as a single tick, not replayed.
        EXPECT_EQ(1u, a.log.size()) << stall;
        const double now  = clock.now();
        const double next = win.get_next_timer_time();
        EXPECT_GT(next, now) << stall;
        // The next date lies in the future but at most one period away. The small factor allows
        // for rounding: near 1e9 neighbouring doubles are about 1.2e-7 apart, roughly a
        // ten-thousandth of this period.
        EXPECT_LE(next, now + period * 1.0001) << stall;
    }
}

TEST_F(WindowMachOTimers, ClosedWindowTicksWithoutEffect)
{
    tvx::test::ManualClock clock(10.0);
    open();
    RecordingTarget a;
    int             id = 0;
    SetTimer        set(a, 0.1f, id);
    win.send_message(set);
    win.close();
    // The timer was set at 10.0 and its first tick is due at once, so an open window would have
    // notified the target here.
    win.fire_due_timers(10.0);
    EXPECT_TRUE(a.log.empty());
    ClearTimer clear(id);
    // Closing keeps the timer's record, which is why it can still be cleared with success
    // afterwards.
    EXPECT_EQ(0, win.send_message(clear));
}

TEST_F(WindowMachOTimers, PumpDeliversInjectedEvents)
{
    open();
    backend.inject_event(mouse_event(PlatformEvent::MOUSE_DOWN, sx(1), sy(2)));
    backend.inject_event(mouse_event(PlatformEvent::MOUSE_UP, sx(1), sy(2)));
    // Both waiting events are handled in one call, and the return value counts them.
    EXPECT_EQ(2, backend.pump(win));
    EXPECT_EQ(0, backend.get_nbr_waiting_events());
    EXPECT_EQ(2u, root.log.size());
}

// --- Life cycle logs -------------------------------------------------------------------------

TEST(WindowMachOLog, ConstructionOpeningAndRemainingTimers)
{
    tvx::test::LogCapture logs;
    HeadlessBackend       backend;
    HostWindow            host{Rect(0, 0, 50, 40)};
    RecordingTarget       target;
    int                   id1 = 0;
    int                   id2 = 0;
    {
        // The inner block makes the destructor run while the logs are still being captured.
        // backend, host and target are declared outside and outlive the window.
        WindowMachO win(Coord2D(50, 40), backend);
        ASSERT_EQ(0, win.open(&host));
        SetTimer s1(target, 0.1f, id1);
        SetTimer s2(target, 0.2f, id2);
        win.send_message(s1);
        win.send_message(s2);
    }
    // Each message must occur exactly once. That also proves the two ids differ, since equal ids
    // would log the same deletion line twice.
    EXPECT_EQ(1,
              logs.count("INFO",
                         "WindowMachO::WindowMachO () : using NATIVE HIViewSetNeedsDisplayInRect"));
    EXPECT_EQ(1, logs.count("INFO", "WindowMachO::do_open window is NOT composited"));
    EXPECT_EQ(1, logs.count("INFO", "WindowMachO::~WindowMachO entry..."));
    EXPECT_EQ(1, logs.count("ERROR", "### ERROR WindowMachO::~WindowMachO : Found 2 remaining "
                                     "timers !!! Deleting..."));
    EXPECT_EQ(1, logs.count("INFO", "### Deleting timer id = " + std::to_string(id1) + "..."));
    EXPECT_EQ(1, logs.count("INFO", "### Deleting timer id = " + std::to_string(id2) + "..."));
    EXPECT_EQ(1, logs.count("INFO", "WindowMachO::~WindowMachO OK"));
}

struct GuardCase
{
    const char*                   name;
    WindowMachO::TimerRemovalHook hook;
    const char*                   text;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class WindowMachOGuard : public ::testing::TestWithParam<GuardCase>
{
protected:
    // The hook is a static setting shared by all windows, so leaving it in place would make
    // destructors in later tests throw as well.
    void TearDown() override { WindowMachO::set_timer_removal_hook(nullptr); }
};

// One row for each kind of handler in the destructor: a runtime_error with its text, a bad_alloc,
// and something that is no std::exception at all. An exception that left the destructor would end
// the program, as destructors are noexcept by default.
const GuardCase guard_case_arr[] = {
    {"RuntimeError", [](int) { throw std::runtime_error("no timer"); },
     "runtime_error catched in WindowMachO::~WindowMachO : 'no timer'"},
    {"BadAlloc", [](int) { throw std::bad_alloc(); },
     "bad_alloc catched in WindowMachO::~WindowMachO."},
    {"Other", [](int) { throw 3; }, "Unknow exception catched in WindowMachO::~WindowMachO."},
};

TEST_P(WindowMachOGuard, DestructorCatchesAndStillEnds)
{
    tvx::test::LogCapture logs;
    HeadlessBackend       backend;
    RecordingTarget       target;
    int                   id = 0;
    // Installed before the window exists, so it is in force when the clean-up removes the
    // remaining timers.
    WindowMachO::set_timer_removal_hook(GetParam().hook);
    {
        WindowMachO win(Coord2D(50, 40), backend);
        SetTimer    s(target, 0.1f, id);
        win.send_message(s);
        // Reusing the variable overwrites the first id, so the deletion line looked for below is
        // that of the second timer.
        SetTimer s2(target, 0.1f, id);
        win.send_message(s2);
    }
    EXPECT_EQ(1, logs.count("ERROR", GetParam().text));
    // The first failing removal skips the rest of the clean-up.
    EXPECT_EQ(0, logs.count("INFO", "### Deleting timer id = " + std::to_string(id) + "..."));
    // The closing line follows even after a failure, so the catch lies inside the destructor and
    // its end is still reached.
    EXPECT_EQ(1, logs.count("INFO", "WindowMachO::~WindowMachO OK"));
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowMachOGuard, ::testing::ValuesIn(guard_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Invalidation ring under several writers -------------------------------------------------

TEST(RectRingMpscConcurrency, WritersAndDrainerNeitherTearNorRepeat)
{
    constexpr int            NBR_WRITERS = 4;
    constexpr int            PER_WRITER  = 20000;
    // Kept on the heap because the ring holds its places inside the object, which may be large for
    // a thread's stack.
    auto                     ring        = std::make_unique<RectRingMpsc>();
    std::atomic<int>         nbr_done{0};
    std::atomic<int>         nbr_dropped{0};
    std::atomic<int>         nbr_bad_drops{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < NBR_WRITERS; ++t)
    {
        writers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < PER_WRITER; ++i)
                {
                    // Every field derives from (t, i): a torn rectangle breaks the relation.
                    const Rect r(t, i, t * 7 + 3, i * 3 + 1);
                    uint32_t   nbr_seen = 0;
                    // push decides and reports in one step: on failure nbr_seen holds the number
                    // of waiting entries that made it refuse. A count below MAX_WAITING would mean
                    // a rectangle was lost although there was room.
                    if (!ring->push(r, &nbr_seen))
                    {
                        // Dropped only when the ring was full at the moment of the decision; the
                        // drainer may have emptied it since, so the count is the push's own.
                        if (nbr_seen < RectRingMpsc::MAX_WAITING) { ++nbr_bad_drops; }
                        ++nbr_dropped;
                    }
                }
                // Raised only after the writer's last push, so when all four have reported,
                // nothing more can arrive.
                ++nbr_done;
            });
    }
    // Used by the draining thread alone, so it needs no lock.
    std::set<std::pair<int, int>> seen;
    Rect                          r;
    int                           bad = 0;
    // Both conditions are needed: a ring that is empty for a moment may fill again while writers
    // run, and finished writers may leave entries behind.
    while (nbr_done.load() < NBR_WRITERS || ring->get_nbr_waiting() > 0)
    {
        while (ring->pop(r))
        {
            // For t = 2 and i = 5 the rectangle is (2, 5, 17, 16). Mixing fields of two pushes
            // would break 17 = 2 * 7 + 3 or 16 = 5 * 3 + 1.
            if (r.x2 != r.x1 * 7 + 3 || r.y2 != r.y1 * 3 + 1) { ++bad; }
            // Each pair (t, i) is pushed once, so a failed insert means the same entry was popped
            // twice.
            if (!seen.insert({r.x1, r.y1}).second) { ++bad; }
        }
    }
    for (auto& w : writers) { w.join(); }
    while (ring->pop(r)) { seen.insert({r.x1, r.y1}); }
    EXPECT_EQ(0, bad);
    EXPECT_EQ(0, nbr_bad_drops.load());
    // Each of the 80,000 pushes must end either as a distinct popped entry or as a counted drop; a
    // smaller sum would reveal a silent loss.
    EXPECT_EQ(NBR_WRITERS * PER_WRITER, int(seen.size()) + nbr_dropped.load());
}

TEST(RectRingMpscConcurrency, FullRingDropsOnlyBeyond1023)
{
    auto                     ring = std::make_unique<RectRingMpsc>();
    std::atomic<int>         accepted{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
    {
        writers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 400; ++i)
                {
                    // 4 * 400 = 1600 attempts and no pop in the meantime, so the number accepted
                    // does not depend on how the threads interleave.
                    if (ring->push(Rect(t, i, t, i))) { ++accepted; }
                }
            });
    }
    for (auto& w : writers) { w.join(); }
    EXPECT_EQ(1023, accepted.load());
    EXPECT_EQ(1023, ring->get_nbr_waiting());
    Rect r;
    int  n = 0;
    while (ring->pop(r)) { ++n; }
    EXPECT_EQ(1023, n);
    // Once emptied, the ring takes entries again, so having been full is not a lasting state.
    EXPECT_TRUE(ring->push(Rect()));
}

TEST(WindowMachOConcurrency, InvalidationsFromSeveralThreadsWhileIdling)
{
    HeadlessBackend backend;
    HostWindow      host{Rect(0, 0, 64, 64)};
    WindowMachO     win(Coord2D(64, 64), backend);
    ASSERT_EQ(0, win.open(&host));
    std::atomic<bool>        stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
    {
        writers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 3000; ++i)
                {
                    // Stays within the 64 x 64 window: x runs to at most 4 and y to at most 61.
                    Invalidate inv(t, i % 60, t + 2, i % 60 + 2);
                    win.send_message(inv);
                }
            });
    }
    // Waiting for the writers happens in a thread of its own, which leaves the main thread free to
    // keep calling idle while they push.
    std::thread stopper(
        [&]
        {
            for (auto& w : writers) { w.join(); }
            stop = true;
        });
    while (!stop.load()) { win.idle(); }
    stopper.join();
    // The loop may end just after a last push. With all writers joined nothing can follow, so this
    // final pass must leave the queue empty.
    win.idle();
    EXPECT_EQ(0, win.get_nbr_queued_invalidations());
}

}  // namespace
}  // namespace pengui::test

namespace pengui::test
{
namespace
{

// --- Window events ---------------------------------------------------------------------------

// Paints every tile it is asked for in one colour.
class PaintRoot : public BackgroundNodeInterface
{
public:
    int nbr_redraw = 0;
    int do_send_message(MessageInterface& msg) override
    {
        if (auto* d = dynamic_cast<Redraw*>(&msg))
        {
            ++nbr_redraw;
            RenderingBufferInterface& buf = d->get_rend_buf_ref();
            const int                 n   = buf.get_size().x * buf.get_size().y;
            // Fills the whole buffer whatever the size of the tile; blit then copies only the part
            // that belongs to it. The bytes 0x30, 0x20, 0x10 read back as 0x102030.
            for (int i = 0; i < n; ++i) { buf.get_data_ptr()[i] = AlphaRGB{0x30, 0x20, 0x10, 0}; }
        }
        return 0;
    }
};

using WindowMachOWindowEvents = WindowMachOFixture;

PlatformEvent window_event(uint32_t kind)
{
    PlatformEvent ev;
    ev.ev_class = PlatformEvent::CLASS_WINDOW;
    ev.kind     = kind;
    return ev;
}

TEST_F(WindowMachOWindowEvents, ExposureRedrawsAtOnce)
{
    PaintRoot bkg;
    win.set_background_root(bkg);
    open();
    auto& surf = static_cast<HeadlessSurface&>(*win.use_surface());
    // The last pixel of the 300 x 200 window lies in the second column of tiles, so the drawing at
    // opening reached beyond the first 256 pixels.
    EXPECT_EQ(0x102030u, surf.get_rgb(299, 199));
    surf.fill(0);
    for (uint32_t kind : {PlatformEvent::WINDOW_DRAW_CONTENT, PlatformEvent::WINDOW_SHOWN,
                          PlatformEvent::WINDOW_BOUNDS_CHANGED})
    {
        // Blackened before each kind, so the colour found afterwards comes from this event and not
        // from the one before.
        surf.fill(0);
        EXPECT_EQ(0, win.handle_event(window_event(kind)));
        EXPECT_EQ(0x102030u, surf.get_rgb(0, 0)) << kind;
        EXPECT_EQ(0x102030u, surf.get_rgb(299, 199)) << kind;
        // Drawing happened inside handle_event, without an idle, and left no rectangle waiting.
        // The event is nevertheless answered with 0, so the host sees it too.
        EXPECT_FALSE(win.use_rect_mgr().is_update_needed());
    }
}

TEST_F(WindowMachOWindowEvents, ActivationInvalidatesWholeWindow)
{
    open();
    EXPECT_EQ(0, win.handle_event(window_event(PlatformEvent::WINDOW_DEACTIVATED)));
    EXPECT_FALSE(win.use_rect_mgr().is_update_needed());
    // Activation merely stores the full window for the next pass, unlike the events above that
    // draw at once; deactivation stores nothing.
    EXPECT_EQ(0, win.handle_event(window_event(PlatformEvent::WINDOW_ACTIVATED)));
    ASSERT_EQ(1, win.use_rect_mgr().get_nbr_rect());
    EXPECT_EQ(Rect(0, 0, 300, 200), win.use_rect_mgr().get_rect(0));
}

TEST_F(WindowMachOWindowEvents, TextClassIsNotReadWithoutCompositing)
{
    open();
    RecordingTarget  target;
    TextInputRequest req(target, "", Rect(0, 0, 50, 20), "");
    win.send_message(req);
    PlatformEvent ev = key_event('a', PlatformEvent::TEXT_UNICODE_FOR_KEY);
    // Built as a key event with the character 'a', then moved to the text class. The running edit
    // has to stay empty, as this window takes its characters from keyboard events.
    ev.ev_class      = PlatformEvent::CLASS_TEXT;
    EXPECT_EQ(0, win.handle_event(ev));
    EXPECT_EQ("", win.get_current_text_line_editor()->get_edit_text());
}

TEST_F(WindowMachOWindowEvents, PumpWaitsForNextTimer)
{
    tvx::test::ManualClock clock(50.0);
    open();
    RecordingTarget a;
    int             id = 0;
    SetTimer        set(a, 2.f, id);
    win.send_message(set);
    backend.pump(win);
    // The first pass ticks at 50 and plans the next date. This one has nothing due, so the time it
    // would wait until is 50 + 2.
    backend.pump(win);
    EXPECT_DOUBLE_EQ(52.0, backend.get_last_wait_time());
}

}  // namespace
}  // namespace pengui::test
