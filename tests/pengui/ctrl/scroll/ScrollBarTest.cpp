/*
 * Drives a scroll bar with mouse, wheel, timer and redraw messages and checks its state, the
 * events it sends and the pixels it draws. The bar sits in a group inside a test window that
 * carries out its capture and timer requests, while a clock moved by hand decides when a held
 * press repeats. Steps and pages are reported to the listener as event codes and leave the slider
 * where it is. A drag changes the position itself and reports that. The slider's pixels are
 * computed from the content values and limited to the track.
 */
#include "PicFixture.h"
#include "SolidPic.h"
#include "WindowFixture.h"
#include "support/AllocGuard.h"
#include "support/ManualClock.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/Picture.h"
#include "pengui/ctrl/scroll/ScrollBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pengui::test::scroll_bar_test
{
namespace
{

// A window that also carries mouse captures and releases, as a platform window does.
class ScrollWindow : public TestWindow
{
public:
    ScrollWindow() : TestWindow(Coord2D(200, 200)) {}

    int send_message(MessageInterface& msg) override
    {
        if (auto* cap = dynamic_cast<MouseCapture*>(&msg))
        {
            // Turns the request into a real capture, so that tests can read who holds the mouse
            // and take it away again.
            capture_mouse(cap->get_target(), cap->get_tracking_type(), nullptr);
            return 0;
        }
        if (auto* rel = dynamic_cast<MouseRelease*>(&msg))
        {
            ++nbr_release;
            // A release from a control that does not hold the capture leaves the present holder
            // alone.
            if (get_mouse_capturer() == &rel->get_target()) { release_mouse(); }
            return 0;
        }
        return TestWindow::send_message(msg);
    }

    // One tick of every running timer, as the platform's timer would send it.
    void tick()
    {
        // A copy, because a target may stop its timer while it handles the notification, which
        // would change the window's list during the loop.
        const TimerList list = get_timer_list();
        for (const auto& [id, target_ptr] : list)
        {
            Notify n(id, sys::get_time_stamp());
            target_ptr->send_message(n);
        }
    }

    int nbr_release = 0;
};

// Keeps the event codes in the order sent. The tests expect 1 and 2 for a step back and forward, 3
// and 4 for a page back and forward, and 5 for a move during a drag.
class EventSpy : public DefaultEventListener
{
public:
    std::vector<long> events;
    void              send_custom_event(long e, void* data_ptr) override
    {
        events.push_back(e);
        EXPECT_EQ(data_ptr, nullptr);
    }
};

const AlphaRGB RED   = bgra(0, 0, 255, 0);
const AlphaRGB GREEN = bgra(0, 255, 0, 0);
const AlphaRGB BLUE  = bgra(255, 0, 0, 0);
const AlphaRGB GREY  = bgra(128, 128, 128, 0);
const AlphaRGB WHITE = bgra(255, 255, 255, 0);

// A vertical bar at (10, 20) with a 100-pixel track, 16 pixels wide; the decrease arrow lies
// just above the track, the increase arrow just below.
class ScrollBarFixture : public ::testing::Test
{
protected:
    static constexpr int X = 10;
    static constexpr int Y = 20;

    // Members are destroyed in reverse order, so the bar goes first, while its pictures, listener,
    // group and window still exist, and the clock goes last. Keep that order when adding members.
    tvx::test::ManualClock clock{0.0};
    ScrollWindow           window;
    CtrlGroupItem          root;
    EventSpy               spy;
    // A picture is drawn at the bar's origin minus its hot point: (0, -100) puts the increase
    // arrow on rows 100 to 109, and (0, 10) puts the decrease arrow on rows -10 to -1.
    SolidPic               inc_up{Coord2D(16, 10), RED, Coord2D(0, -100)};
    SolidPic               inc_down{Coord2D(16, 10), WHITE, Coord2D(0, -100)};
    SolidPic               dec_up{Coord2D(16, 10), RED, Coord2D(0, 10)};
    SolidPic               dec_down{Coord2D(16, 10), WHITE, Coord2D(0, 10)};
    SolidPic               track{Coord2D(16, 100), GREEN};
    SolidPic               slider{Coord2D(16, 100), BLUE};
    ScrollBar              bar;

    void SetUp() override
    {
        bar.set_rel_coord(Coord2D(X, Y));
        bar.set_box(Rect(0, -10, 16, 110));
        bar.set_listener(&spy);
        root.push_back(bar);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(window.open(nullptr), 0);
        // Content as long as the track's 100 pixels makes one content unit one pixel. Tests that
        // need another scale set their own lengths.
        bar.set_virtual_len(100);
        bar.set_slider_len(20);
        bar.set_slider_pos(30);  // slider pixels 30 to 49
    }

    // Some tests end with the button still held. This ends the action and its timer while the
    // window still exists.
    void TearDown() override { bar.stop_user_action(); }

    void set_arrows()
    {
        bar.set_arrow_inc_pic_up(inc_up.pic);
        bar.set_arrow_dec_pic_up(dec_up.pic);
    }

    // Press (or release) at track coordinate a.
    void click_at(int a, MouseMessage::MouseState state = MouseMessage::PRIMARY)
    {
        // Adding (X, Y) turns bar coordinates into window coordinates, which the messages carry. X
        // + 5 lies within the 16-pixel width.
        const Coord2D p(X + 5, Y + a);
        MouseClick    m(Rect(p, p), p, state, MouseMessage::NO_KEY, MouseMessage::RELEASED);
        EXPECT_EQ(bar.send_message(m), 0);
    }
    void move_to(int a)
    {
        const Coord2D p(X + 5, Y + a);
        MouseMove     m(Rect(p, p), p);
        EXPECT_EQ(bar.send_message(m), 0);
    }

    // The bar drawn into a buffer that shows frame rows -10 to 109.
    std::unique_ptr<TestBuffer> draw()
    {
        auto   buf = std::make_unique<TestBuffer>(Coord2D(16, 120), GREY);
        Redraw m(*buf, Rect(X, Y - 10, X + 16, Y + 110));
        EXPECT_EQ(bar.send_message(m), 0);
        return buf;
    }
    // Buffer row 0 is frame row -10, hence the + 10. GREY at a row means that nothing was drawn
    // there.
    static AlphaRGB frame_pix(TestBuffer& buf, int y) { return buf.at(8, y + 10); }
};

struct GeometryCase
{
    const char* name;
    int         track;
    double      virtual_len;
    double      slider_len;
    double      pos;
    int         fixed;
    int         exp_len;
    int         exp_pos;
};

// Length is track * slider_len / virtual_len, rounded half up and held between 10 and the track:
// 100 * 5 / 1000 = 0.5 becomes 10. Position is track * pos / virtual_len, held between 0 and track
// - length: 80 becomes 100 - 50 = 50. Without content or visible length the slider fills the
// track. A fixed size above 0 replaces the computed length and has no minimum, while the position
// keeps its formula: 200 * 5 / 10 = 100.
const GeometryCase GEOMETRY_CASES[] = {
    {"HalfAtStart", 100, 100, 50, 0, 0, 50, 0},
    {"HalfInTheMiddle", 100, 100, 50, 50, 0, 50, 50},
    {"HalfPastTheEndIsHeldAtTheEnd", 100, 100, 50, 80, 0, 50, 50},
    {"TinyRatioIsRaisedToTen", 100, 1000, 5, 0, 0, 10, 0},
    {"NoContentFillsTheTrack", 100, 0, 50, 30, 0, 100, 0},
    {"NegativeContentFillsTheTrack", 100, -5, 50, 30, 0, 100, 0},
    {"NoVisibleLengthFillsTheTrack", 100, 100, 0, 0, 0, 100, 0},
    {"FixedSizeIsCutToTheTrack", 100, 100, 50, 0, 150, 100, 0},
    {"FixedSizeHasNoMinimum", 100, 100, 50, 0, 4, 4, 0},
    {"LengthHalfRoundsUp", 100, 100, 12.5, 0, 0, 13, 0},
    {"NegativeHalfPositionGivesZero", 100, 100, 20, -0.5, 0, 20, 0},
    {"PositionHalfRoundsUp", 100, 100, 20, 10.5, 0, 20, 11},
    {"FarNegativePositionGivesZero", 100, 100, 20, -1e300, 0, 20, 0},
    {"HugeRatioIsCutToTheTrack", 100, 1e-300, 1, 1e300, 0, 100, 0},
    {"FixedSizeWithFreeRoom", 200, 10, 1, 5, 40, 40, 100},
};

class ScrollBarGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(ScrollBarGeometry, SliderPixels)
{
    const GeometryCase& c = GetParam();
    // This bar has no window, group or listener, and compute_pix_param() is not called: the
    // setters must work alone and bring the pixel values up to date themselves.
    ScrollBar           bar;
    bar.set_pix_len(c.track);
    bar.set_slider_fixed_size(c.fixed);
    bar.set_virtual_len(c.virtual_len);
    bar.set_slider_len(c.slider_len);
    bar.set_slider_pos(c.pos);
    // Cases with 1e300 need the limits applied while the value is still a double, as converting a
    // number that large to int is undefined.
    EXPECT_EQ(bar.get_slider_pix_len(), c.exp_len);
    EXPECT_EQ(bar.get_slider_pix_pos(), c.exp_pos);
    EXPECT_EQ(bar.get_slider_pos(), c.pos);  // stored as given
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarGeometry, ::testing::ValuesIn(GEOMETRY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollBarDefaults, TwoUnitsOfContentShowHalfTheTrack)
{
    ScrollBar bar;
    EXPECT_EQ(bar.get_slider_pix_len(), 100);  // before the first computation
    bar.compute_pix_param();
    EXPECT_EQ(bar.get_slider_pix_len(), 50);
    EXPECT_EQ(bar.get_slider_pix_pos(), 0);
    EXPECT_EQ(bar.get_pic_flags(), 0);
    // -1 stands for no running timer.
    EXPECT_EQ(bar.get_timer_id(), -1);
}

struct PressCase
{
    const char*       name;
    int               a;
    ScrollBar::Action action;
    bool              paging;
    std::vector<long> events;
};

// The slider covers 30 to 49, so the cases lie on both sides of each edge. No arrow pictures are
// set, which is why -1 and 100 hit nothing. A page sends its first event on the press itself, a
// drag sends none until the pointer moves.
const PressCase PRESS_CASES[] = {
    {"JustAfterTheSliderPagesForward", 50, ScrollBar::Action_INCREASE, true, {4}},
    {"OnTheSliderStartDrags", 30, ScrollBar::Action_DRAG, false, {}},
    {"OnTheSliderEndDrags", 49, ScrollBar::Action_DRAG, false, {}},
    {"JustBeforeTheSliderPagesBack", 29, ScrollBar::Action_DECREASE, true, {3}},
    {"TrackStartPagesBack", 0, ScrollBar::Action_DECREASE, true, {3}},
    {"BeforeTheTrackDoesNothing", -1, ScrollBar::Action_NONE, false, {}},
    {"AtTheTrackLengthDoesNothing", 100, ScrollBar::Action_NONE, false, {}},
};

class ScrollBarPress : public ScrollBarFixture, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(ScrollBarPress, ActionAndCapture)
{
    const PressCase& c = GetParam();
    click_at(c.a);
    EXPECT_EQ(bar.get_action(), c.action);
    // The flag is left open for a drag, so the false in those two cases is not a checked value.
    if (c.action != ScrollBar::Action_DRAG) { EXPECT_EQ(bar.is_paging(), c.paging); }
    EXPECT_EQ(spy.events, c.events);
    // Every press holds the mouse, also one that hit nothing.
    EXPECT_TRUE(bar.is_mouse_captured());
    EXPECT_EQ(window.get_mouse_capturer(), &bar);
    EXPECT_EQ(window.get_capture_type(), MouseCapture::ABSOLUTE);
    // A press that sent an event will repeat and needs a timer. A drag is led by mouse moves and
    // runs without one.
    const bool stepping = !c.events.empty();
    EXPECT_EQ(window.get_timer_list().size(), stepping ? 1u : 0u);
    EXPECT_EQ(bar.get_timer_id() >= 0, stepping);

    click_at(c.a, MouseMessage::RELEASED);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_NONE);
    EXPECT_FALSE(bar.is_mouse_captured());
    EXPECT_EQ(window.get_mouse_capturer(), nullptr);
    EXPECT_TRUE(window.get_timer_list().empty());
    EXPECT_EQ(bar.get_timer_id(), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarPress, ::testing::ValuesIn(PRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarFixture, SliderHotPointShiftsTheTrackCoordinate)
{
    // The hot point draws the slider 5 rows higher, so 5 is added to the pressed row to keep hits
    // in line with the picture.
    SolidPic shifted(Coord2D(16, 100), BLUE, Coord2D(0, 5));
    bar.set_slider_pic(shifted.pic);
    click_at(25);  // a = 30: the slider's first pixel
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_DRAG);
    click_at(24);  // a = 29
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_DECREASE);
}

TEST_F(ScrollBarFixture, ArrowsAreHitBeforeTheTrack)
{
    set_arrows();
    // With the pictures set, -1 and 100, which hit nothing in PRESS_CASES, lie on the arrows and
    // send the step codes 1 and 2 instead of the page codes.
    click_at(-1);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_DECREASE);
    EXPECT_FALSE(bar.is_paging());
    click_at(100);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_INCREASE);
    EXPECT_FALSE(bar.is_paging());
    EXPECT_EQ(spy.events, (std::vector<long>{1, 2}));
    // Only one timer runs: a new press ends the former action first.
    EXPECT_EQ(window.get_timer_list().size(), 1u);
}

TEST_F(ScrollBarFixture, HeldIncreaseArrowRepeatsOnTheNotifications)
{
    set_arrows();
    click_at(105);
    std::vector<int> hits{0};  // event times in 1/100 s
    ASSERT_EQ(spy.events, (std::vector<long>{2}));
    for (int k = 1; k <= 12; ++k)
    {
        clock.advance(0.05);
        const size_t before = spy.events.size();
        window.tick();
        // Times are kept as whole hundredths, so the comparison is free of rounding in the
        // repeated 0.05.
        if (spy.events.size() > before) { hits.push_back(k * 5); }
    }
    // The first repeat comes after 0.20 s, the second 0.10 s later, and from then on there is one
    // at each tick of 0.05 s.
    EXPECT_EQ(hits, (std::vector<int>{0, 20, 30, 35, 40, 45, 50, 55, 60}));
    // A tick that sent two events would add one hit but two codes, and so fail here.
    EXPECT_EQ(spy.events, std::vector<long>(hits.size(), 2));

    click_at(105, MouseMessage::RELEASED);
    const size_t held = spy.events.size();
    for (int k = 0; k < 5; ++k)
    {
        clock.advance(0.05);
        window.tick();
        Notify stray(99, clock.now());  // any timer's tick runs the check
        bar.send_message(stray);
    }
    EXPECT_EQ(spy.events.size(), held);
}

TEST_F(ScrollBarFixture, AnyTimerTickRunsTheRepeatCheck)
{
    click_at(60);  // page forward
    // By now the repeats seen at 0.20 s and 0.30 s in the test above are both due, yet one check
    // sends one event: missed repeats are not made up.
    clock.advance(0.3);
    Notify other(12345, clock.now());
    bar.send_message(other);
    EXPECT_EQ(spy.events, (std::vector<long>{4, 4}));
}

TEST_F(ScrollBarFixture, RefusedTimerGivesExactlyTheFirstStep)
{
    // The window now refuses timers. The press still sends its first step and holds the mouse, but
    // with no ticks nothing asks for a repeat, however far the clock moves.
    window.timer_answer = -1;
    click_at(0);
    EXPECT_EQ(bar.get_timer_id(), -1);
    EXPECT_TRUE(window.get_timer_list().empty());
    clock.advance(1.0);
    window.tick();
    EXPECT_EQ(spy.events, (std::vector<long>{3}));
    EXPECT_TRUE(bar.is_mouse_captured());
}

TEST_F(ScrollBarFixture, CaptureLossEndsTheAction)
{
    click_at(0);
    ASSERT_EQ(window.get_timer_list().size(), 1u);
    // The capture goes away without a button release. The bar must end the action itself, or its
    // timer would go on repeating.
    window.release_mouse();
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_NONE);
    EXPECT_FALSE(bar.is_mouse_captured());
    EXPECT_TRUE(window.get_timer_list().empty());
}

TEST_F(ScrollBarFixture, DisabledBarIgnoresPressesButReleases)
{
    bar.disable();
    // An enabled bar takes the capture even for a press that hits nothing; a disabled one does
    // not.
    click_at(0);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_NONE);
    EXPECT_FALSE(bar.is_mouse_captured());
    EXPECT_TRUE(spy.events.empty());
}

TEST_F(ScrollBarFixture, DisablingTheBarEndsTheHeldAction)
{
    click_at(0);
    // No button release follows, so disabling has to give back both the timer and the capture.
    bar.disable();
    EXPECT_TRUE(window.get_timer_list().empty());
    EXPECT_EQ(window.get_mouse_capturer(), nullptr);
}

TEST_F(ScrollBarFixture, DragFirstMoveMovesNothingThenFollowsThePointer)
{
    click_at(35);
    ASSERT_EQ(bar.get_action(), ScrollBar::Action_DRAG);
    // This move just sets the reference at 40, though it sends event 5 like the two after it. The
    // move to 50 then adds 10 to the position of 30.
    move_to(40);
    EXPECT_EQ(bar.get_slider_pos(), 30.0);
    move_to(50);
    EXPECT_EQ(bar.get_slider_pos(), 40.0);
    EXPECT_EQ(bar.get_slider_pix_pos(), 40);
    move_to(200);  // stored unclamped, drawn at the end
    // 40 + (200 - 50) = 190 lies beyond the content of 100, so a reader of the position must limit
    // it. In pixels the slider stops at 100 - 20 = 80.
    EXPECT_EQ(bar.get_slider_pos(), 190.0);
    EXPECT_EQ(bar.get_slider_pix_pos(), 80);
    EXPECT_EQ(spy.events, (std::vector<long>{5, 5, 5}));
}

TEST_F(ScrollBarFixture, DragScalesPixelsToContentUnits)
{
    bar.set_virtual_len(1000);
    bar.set_slider_len(200);
    bar.set_slider_pos(300);  // pixels 30 to 49
    move_to(0);               // a move before the press sets the reference
    click_at(35);
    move_to(37);
    move_to(39);
    // One pixel is 1000 / 100 = 10 units, so 300 + (39 - 37) * 10 = 320. Neither the early move to
    // 0 nor the press at 35 counts: the first move after the press is the reference.
    EXPECT_DOUBLE_EQ(bar.get_slider_pos(), 320.0);
}

TEST_F(ScrollBarFixture, DragOnAnEmptyTrackGivesZero)
{
    click_at(35);
    // With 0 pixels there is no scale from pixels to content units, as it would divide by zero.
    // The drag then sets the position to 0.
    bar.set_pix_len(0);
    move_to(35);
    move_to(60);
    EXPECT_EQ(bar.get_slider_pos(), 0.0);
}

TEST_F(ScrollBarFixture, MovesWithoutDragOnlyTrackThePointer)
{
    click_at(0);
    move_to(70);
    // The page press left the position at 30 as well: acting on the event is up to the listener.
    EXPECT_EQ(bar.get_slider_pos(), 30.0);
    EXPECT_EQ(spy.events, (std::vector<long>{3}));
}

struct WheelCase
{
    const char*       name;
    float             delta;
    std::vector<long> events;
};

// The fraction is cut off toward zero and each whole notch sends one step code, so 3.2 gives three
// and -2.7 gives two. NaN and infinity have no whole number of notches, and converting them to int
// would be undefined.
const WheelCase WHEEL_CASES[] = {
    {"LessThanOneNotchSendsNothing", 0.9f, {}},   {"PositiveSendsStepsBack", 3.2f, {1, 1, 1}},
    {"NegativeSendsStepsForward", -2.7f, {2, 2}}, {"NegativeFractionSendsNothing", -0.99f, {}},
    {"NotANumberSendsNothing", NAN, {}},          {"InfinitySendsNothing", INFINITY, {}},
};

class ScrollBarWheel : public ScrollBarFixture, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(ScrollBarWheel, StepsPerWholeNotch)
{
    bar.disable();  // the wheel works also then
    MouseWheelMove m(Rect(15, 50, 15, 50), Coord2D(15, 50), 0.0f, GetParam().delta,
                     MouseMessage::NO_KEY);
    EXPECT_EQ(bar.send_message(m), 0);
    EXPECT_EQ(spy.events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarWheel, ::testing::ValuesIn(WHEEL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarFixture, HeldArrowWithoutPressedPictureIsNotDrawn)
{
    set_arrows();
    // Holding the arrow selects its pressed picture. As none is set, the arrow is left out and
    // does not fall back to the released picture.
    click_at(105);
    auto buf = draw();
    EXPECT_EQ(frame_pix(*buf, 105), GREY);  // increase arrow: nothing
    EXPECT_EQ(frame_pix(*buf, -5), RED);    // decrease arrow: released

    bar.set_arrow_inc_pic_down(inc_down.pic);
    buf = draw();
    EXPECT_EQ(frame_pix(*buf, 105), WHITE);

    click_at(105, MouseMessage::RELEASED);
    buf = draw();
    EXPECT_EQ(frame_pix(*buf, 105), RED);
}

TEST_F(ScrollBarFixture, PagingShowsTheReleasedArrows)
{
    set_arrows();
    bar.set_arrow_inc_pic_down(inc_down.pic);
    bar.set_arrow_dec_pic_down(dec_down.pic);
    // This gives the same DECREASE action as the arrow. The paging flag is what keeps the arrow
    // drawn as released, until the press at -5 hits the arrow itself.
    click_at(0);
    auto buf = draw();
    EXPECT_EQ(frame_pix(*buf, -5), RED);
    click_at(-5);
    buf = draw();
    EXPECT_EQ(frame_pix(*buf, -5), WHITE);
    EXPECT_EQ(frame_pix(*buf, 105), RED);
}

TEST_F(ScrollBarFixture, SliderIsCutToItsLengthOverTheTrack)
{
    bar.set_slider_bkg_pic(track.pic);
    // The picture is 100 rows long and the slider 20, so the drawing must cut it and let the track
    // show on both sides.
    bar.set_slider_pic(slider.pic);
    auto buf = draw();
    for (int y = 0; y < 100; ++y)
    {
        EXPECT_EQ(frame_pix(*buf, y), (y >= 30 && y < 50) ? BLUE : GREEN) << y;
    }
    EXPECT_EQ(frame_pix(*buf, -1), GREY);
    EXPECT_EQ(frame_pix(*buf, 100), GREY);
    EXPECT_TRUE(buf->guards_intact());

    // The cut follows a longer slider again.
    bar.set_slider_len(50);
    buf = draw();
    EXPECT_EQ(frame_pix(*buf, 79), BLUE);

    // This call takes away the track picture and keeps the slider's: the slider flag stays set,
    // and the next drawing shows BLUE on GREY.
    bar.remove_slider_pic();
    EXPECT_EQ(bar.get_pic_flags(), ScrollBar::PicFlags_SLIDER);
    bar.set_slider_len(20);
    buf = draw();
    for (int y = 0; y < 100; ++y)
    {
        EXPECT_EQ(frame_pix(*buf, y), (y >= 30 && y < 50) ? BLUE : GREY) << y;
    }
}

TEST_F(ScrollBarFixture, FixedSliderIsDrawnUncut)
{
    SolidPic small(Coord2D(16, 8), BLUE);
    // The fixed size sets the length alone. The position still comes from the content values, and
    // slider_len no longer has a part in the pixels.
    bar.set_slider_fixed_size(8);
    bar.set_slider_pic(small.pic);
    auto buf = draw();
    // 8 pixels at R(100 * 30 / 100) = 30.
    for (int y = 0; y < 100; ++y)
    {
        EXPECT_EQ(frame_pix(*buf, y), (y >= 30 && y < 38) ? BLUE : GREY) << y;
    }
}

TEST_F(ScrollBarFixture, HorizontalBarRunsAlongX)
{
    bar.set_direction(ScrollBar::DIR_H);
    bar.set_box(Rect(0, 0, 100, 16));
    bar.compute_pix_param();
    // In this direction the track coordinate runs along x, so 55 lies past the slider's 30 to 49
    // and the press pages forward.
    const Coord2D p(X + 55, Y + 3);
    MouseClick    m(Rect(p, p), p, MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                    MouseMessage::RELEASED);
    bar.send_message(m);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_INCREASE);
    EXPECT_TRUE(bar.is_paging());

    SolidPic wide(Coord2D(100, 16), BLUE);
    bar.set_slider_pic(wide.pic);
    TestBuffer buf(Coord2D(100, 16), GREY);
    Redraw     r(buf, Rect(X, Y, X + 100, Y + 16));
    bar.send_message(r);
    for (int x = 0; x < 100; ++x)
    {
        EXPECT_EQ(buf.at(x, 8), (x >= 30 && x < 50) ? BLUE : GREY) << x;
    }
}

TEST_F(ScrollBarFixture, RemovedArrowsAreNeitherDrawnNorHit)
{
    set_arrows();
    bar.remove_arrow_pics();
    EXPECT_EQ(bar.get_pic_flags(), 0);
    // This row belonged to the decrease arrow and lies before the track, so without the picture
    // nothing is left to hit.
    click_at(-5);
    EXPECT_EQ(bar.get_action(), ScrollBar::Action_NONE);
    auto buf = draw();
    EXPECT_EQ(frame_pix(*buf, -5), GREY);
}

TEST_F(ScrollBarFixture, WindowRedrawShowsTheBarOnTheSurface)
{
    bar.set_slider_bkg_pic(track.pic);
    bar.set_slider_pic(slider.pic);
    bar.set_arrow_dec_pic_up(dec_up.pic);
    // Asking for the count empties the store, so the areas left by the setters are gone and the
    // redraw comes from invalidate_all().
    window.use_rect_mgr().get_nbr_rect();
    bar.invalidate_all();
    window.idle();
    const HeadlessSurface& surf = window.use_surface();
    EXPECT_EQ(surf.get_rgb(X + 8, Y - 5), 0xFF0000u);   // decrease arrow
    EXPECT_EQ(surf.get_rgb(X + 8, Y + 10), 0x00FF00u);  // track
    EXPECT_EQ(surf.get_rgb(X + 8, Y + 40), 0x0000FFu);  // slider
    EXPECT_EQ(surf.get_rgb(X + 8, Y + 60), 0x00FF00u);

    // A drag to the end moves the slider there at the next pass.
    click_at(35);
    move_to(35);
    // The position becomes 30 + (200 - 35) = 195, drawn at 80 to 99. Row 40 shows the track again
    // and row 90 the slider, with no call to invalidate_all() this time.
    move_to(200);
    window.idle();
    EXPECT_EQ(surf.get_rgb(X + 8, Y + 40), 0x00FF00u);
    EXPECT_EQ(surf.get_rgb(X + 8, Y + 90), 0x0000FFu);
}

TEST_F(ScrollBarFixture, DrawingAndSteppingAllocateNothing)
{
    set_arrows();
    bar.set_slider_bkg_pic(track.pic);
    bar.set_slider_pic(slider.pic);
    TestBuffer buf(Coord2D(16, 120), GREY);
    Redraw     m(buf, Rect(X, Y - 10, X + 16, Y + 110));
    click_at(105);
    bar.send_message(m);
    // Growth of this vector would otherwise be counted against the bar. 64 leaves ample room for
    // one press and 20 ticks.
    spy.events.reserve(64);  // the spy's own record
    tvx::test::AllocGuard guard;
    for (int k = 0; k < 20; ++k)
    {
        clock.advance(0.05);
        Notify n(bar.get_timer_id(), clock.now());
        bar.send_message(n);
        // A new position for each drawing keeps the pixel computation inside the guarded part too.
        bar.set_slider_pos(k);
        bar.send_message(m);
    }
    EXPECT_EQ(guard.get_count(), 0u);
    // Shows that repeats did happen under the guard, so the zero above covers stepping as well as
    // drawing.
    EXPECT_GT(spy.events.size(), 5u);
}

TEST_F(ScrollBarFixture, SettersInvalidateTheBar)
{
    window.use_rect_mgr().get_nbr_rect();  // empties the store
    // A setter has to ask for the redraw itself. The store was emptied first so that older areas
    // cannot make this pass.
    bar.set_slider_pos(10);
    EXPECT_TRUE(window.use_rect_mgr().is_update_needed());
}

}  // namespace
}  // namespace pengui::test::scroll_bar_test
