/*
 * Checks a fader's geometry, its mouse gestures, its cross-fading wheel and its drawing, and ends
 * with a drag through a headless window. Most tests drive one fader standing at value 0: they send
 * it presses, moves and ticks, then read its state and what the fixture's window and listener have
 * logged. Order matters within a gesture: the press fixes its kind, ticks let the value glide to
 * its target, and the release puts the cursor on the handle. The last test builds its own window
 * and injects screen events, pumping the backend after each one.
 */
#include "PicFixture.h"
#include "PotFixture.h"
#include "SolidPic.h"

#include "pengui/ctrl/pot/Fader.h"
#include "pengui/win/WindowMachO.h"
#include "pengui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

const AlphaRGB GREY = bgra(128, 128, 128, 0);
const AlphaRGB RED  = bgra(0, 0, 255, 0);

// A vertical fader of amplitude 100 whose handle is 30 x 10 with its hot point in the middle.
class FaderTest : public PotFixture<Fader>
{
protected:
    // The hot point runs from y 100 at value 0 up to y 0 at value 1, and the handle covers 5 rows
    // above it and 4 below. That makes rows 95 to 104 at the bottom and -5 to 4 at the top, which
    // the box from -5 to 105, end excluded, just holds.
    FaderTest()
    {
        pot.set_box(Rect(-15, -5, 15, 105));
        pot.set_amplitude(100);
        pot.set_button_pic(handle.pic);
        pot.set_val_auto(0.0, 1);
        // Drops what the setup has logged, so that a test's checks see its own calls alone.
        log.clear();
    }

    // Built before the constructor's body runs, which already hands its picture to the fader.
    SolidPic handle{Coord2D(30, 10), RED, Coord2D(15, 5)};
};

// x and y are the expected hot point for an amplitude of 200. A horizontal fader runs to the
// right, so 0.25 gives x = 200 * 0.25 = 50. A vertical one rises from the bottom, so 0.25 gives y
// = 200 * (1 - 0.25) = 150. The coordinate across the axis stays 0.
struct HandleRow
{
    const char*      name;
    Fader::Direction dir;
    double           val;
    float            x;
    float            y;
};

const HandleRow handle_rows[] = {
    {"VerticalQuarter", Fader::Direction_VERTICAL, 0.25, 0, 150},
    {"VerticalTop", Fader::Direction_VERTICAL, 1.0, 0, 0},
    {"VerticalBottom", Fader::Direction_VERTICAL, 0.0, 0, 200},
    {"HorizontalQuarter", Fader::Direction_HORIZONTAL, 0.25, 50, 0},
};

class FaderHandle : public FaderTest, public ::testing::WithParamInterface<HandleRow>
{
};

TEST_P(FaderHandle, PositionFollowsValue)
{
    pot.set_direction(GetParam().dir);
    pot.set_amplitude(200);
    pot.set_val_auto(GetParam().val, 1);
    // No row expects -1, so a coordinate that get_button_pos() left unwritten would fail even
    // where 0 is the answer.
    float x = -1;
    float y = -1;
    pot.get_button_pos(x, y);
    EXPECT_FLOAT_EQ(GetParam().x, x);
    EXPECT_FLOAT_EQ(GetParam().y, y);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaderHandle, ::testing::ValuesIn(handle_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaderTest, DirectionSetsUnitVectors)
{
    // Screen y grows downward, so rising values of a vertical fader point to (0, -1). The cross
    // vector is the axis vector of the other direction, and changing the direction swaps the two.
    EXPECT_EQ(Coord2D(0, -1), pot.get_axis_vector());
    EXPECT_EQ(Coord2D(1, 0), pot.get_cross_vector());
    pot.set_direction(Fader::Direction_HORIZONTAL);
    EXPECT_EQ(Coord2D(1, 0), pot.get_axis_vector());
    EXPECT_EQ(Coord2D(0, -1), pot.get_cross_vector());
    float x = 0;
    float y = 0;
    // The direction comes from the argument and not from the fader, which is horizontal by now.
    Fader::make_vector(x, y, Fader::Direction_VERTICAL, 3.f);
    EXPECT_EQ(0.f, x);
    EXPECT_EQ(-3.f, y);
}

struct RangeRow
{
    const char* name;
    // -1 takes the amplitude, here 100 pixels, as the drag range. Another value replaces it: with
    // 256, a drag of 128 pixels gives 128 / 256 = 0.5.
    int         mouse_amp;
    int         pixels;  // upward drag
    double      target;
};

const RangeRow range_rows[] = {
    {"AmplitudeByDefault", -1, 100, 1.0},
    {"AmplitudeHalf", -1, 50, 0.5},
    {"OwnMouseRange", 256, 128, 0.5},
    {"OwnMouseRangeFull", 256, 256, 1.0},
};

class FaderRange : public FaderTest, public ::testing::WithParamInterface<RangeRow>
{
};

TEST_P(FaderRange, UpwardDragRaisesValueOverMouseRange)
{
    pot.set_mouse_amp(GetParam().mouse_amp);
    // Value 0 puts the hot point at y 100. A press beside the handle would attract it instead of
    // starting a drag.
    press(Coord2D(0, 100));  // on the handle
    ASSERT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_behaviour().get_mode());
    // During this drag a move carries an offset and not a position, hence the negative y for
    // upward.
    move(Coord2D(0, -GetParam().pixels));
    EXPECT_NEAR(GetParam().target, pot.get_behaviour().get_target_val(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaderRange, ::testing::ValuesIn(range_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaderTest, CrossMotionActsOnlyThroughRate)
{
    press(Coord2D(0, 100));
    // Purely sideways motion makes the gesture settle on axis 1, but the target stays put as long
    // as no cross rate is set.
    for (int i = 0; i < 3; ++i) { move(Coord2D(10, 0)); }
    EXPECT_EQ(1, pot.get_behaviour().get_axis());
    EXPECT_EQ(0.0, pot.get_behaviour().get_target_val());
    // Ends the first gesture, so that the next press starts a new one with the new rate in force.
    pot.stop_user_action();
    pot.set_xy_rate(0.1f);
    press(Coord2D(0, 100));
    for (int i = 0; i < 3; ++i) { move(Coord2D(10, 0)); }
    // Thirty pixels across at a rate of 0.1 count as 3 pixels along the axis, and 3 / 100 = 0.03.
    // The rate is stored as a float, so the expected value starts from 0.1f too.
    EXPECT_NEAR(3 * 10 * double(0.1f) / 100, pot.get_behaviour().get_target_val(), 1e-9);
}

TEST_F(FaderTest, ClickBesideHandleAttractsByDistance)
{
    pot.set_side_click_speed(1.f);
    press(Coord2D(0, 80));  // 20 pixels above the hot point
    EXPECT_EQ(PotBehaviour::Mode_ATTRACTING, pot.get_behaviour().get_mode());
    // Both speeds in this test fit (distance + 0.5) / amplitude, times the side click speed of 1,
    // with the distance positive upward: 20.5 / 100 = 0.205 here and -9.5 / 100 = -0.095 below.
    EXPECT_FLOAT_EQ(0.205f, pot.get_side_click_speed_in_use());
    pot.stop_user_action();
    // The handle covers rows 95 to 104 at value 0, so this is its last row and must still start a
    // drag.
    press(Coord2D(0, 104));  // on the handle's lower rows
    EXPECT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_behaviour().get_mode());
    pot.stop_user_action();
    press(Coord2D(0, 110));  // below: down
    EXPECT_FLOAT_EQ(-0.095f, pot.get_side_click_speed_in_use());
}

TEST_F(FaderTest, WheelClickModeAlwaysDrags)
{
    pot.set_wheel_click_mode(true);
    // This point lies 90 pixels above the hot point, where a press would attract the handle in the
    // normal click mode.
    press(Coord2D(0, 10));
    EXPECT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_behaviour().get_mode());
}

TEST_F(FaderTest, ZeroAmplitudeSideClickHasNoSpeed)
{
    // The hot point now stands at y 0 whatever the value, and the distance can't be divided by the
    // amplitude. The speed must come out as exactly 0, not as an infinity.
    pot.set_amplitude(0);
    pot.set_side_click_speed(1.f);
    press(Coord2D(0, 50));
    EXPECT_EQ(0.f, pot.get_side_click_speed_in_use());
    // While the handle is attracted, moves carry window positions, hence POS.
    move(POS + Coord2D(0, 10));  // 40 pixels up: the sign of 0 gives no motion
    EXPECT_EQ(0.f, pot.get_side_click_speed_in_use());
}

TEST_F(FaderTest, ReleasePutsCursorOnHandle)
{
    // The press is 3 pixels right of the hot point and 2 above it. The cursor must end on the hot
    // point itself and not keep this offset.
    press(Coord2D(3, 98));
    move(Coord2D(0, -50));
    // The move sets the target to 50 / 100. The ticks come before the release, so that the handle
    // has arrived there when the cursor is placed.
    for (int i = 0; i < 60; ++i) { tick(); }
    EXPECT_NEAR(0.5, pot.get_val(), 1e-9);
    release();
    // Hot point at (0, 50) from the fader's position (40, 30).
    EXPECT_EQ("release 40,80", window.up_log.back());
}

TEST_F(FaderTest, RefusedDragStartPutsCursorBackAtClick)
{
    // The window refuses the timer, so the gesture can't start. The cursor returns to the click at
    // (40 + 3, 30 + 98), not to the hot point at (40, 130).
    window.timer_answer = -1;
    press(Coord2D(3, 98));
    EXPECT_EQ("release 43,128", window.up_log.back());
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_behaviour().get_mode());
}

TEST_F(FaderTest, LostCaptureClearsPressed)
{
    press(Coord2D(0, 100));
    MessageHandlerInterface& other = root;
    // Another handler takes the mouse while the button is down. The fader must drop its timer as
    // well, or the next tick would renew the reservation.
    window.capture_mouse(other, MouseCapture::ABSOLUTE, nullptr);
    EXPECT_FALSE(pot.is_pressed());
    log.clear();
    tick();
    EXPECT_EQ(0, count_of(value_calls(log), "reserve 200"));
    EXPECT_EQ(0, window.nbr_timers());
}

// --- Wheel ----------------------------------------------------------------------------------

struct WheelRow
{
    const char*       name;
    // Value at which frame 0 stands without shift.
    double            ref;
    // Change of value for a full cycle of frames. 0 keeps the wheel on frame 0 for any value.
    double            step;
    double            val;
    // For "Between", 0.3 cycles of 4 frames is position 1.2: frame 1 with weight 1 - 0.2 = 0.8,
    // shifted by 0.2 of the 2 pixels between frames, which is 0.4.
    Fader::WheelFrame cur;
    // The following frame takes the remaining weight and lies one frame spacing back, 0.4 - 2 =
    // -1.6. The index wraps from 3 to 0. Positions round down below the reference too: -0.4 lies
    // between frames -1 and 0, so frame 3 gets weight 0.4 and frame 0 gets 0.6.
    Fader::WheelFrame next;
};

// Four frames, eight pixels per cycle.
const WheelRow wheel_rows[] = {
    {"Between", 0, 1, 0.3, {1, 0.8, 0.4}, {2, 0.2, -1.6}},
    {"OnFrame", 0, 1, 0.75, {3, 1.0, 0.0}, {0, 0.0, -2.0}},
    {"BelowReference", 0, 1, -0.1, {3, 0.4, 1.2}, {0, 0.6, -0.8}},
    {"SecondCycle", 0.5, 0.25, 0.825, {1, 0.8, 0.4}, {2, 0.2, -1.6}},
    {"ZeroStep", 0, 0, 0.3, {0, 1.0, 0.0}, {1, 0.0, -2.0}},
};

class FaderWheel : public FaderTest, public ::testing::WithParamInterface<WheelRow>
{
};

TEST_P(FaderWheel, CrossFadesTwoFrames)
{
    pot.set_nbr_wheel_frames(4);
    pot.set_wheel_rel_pos(float(GetParam().ref));
    pot.set_wheel_pos_step_per_frame_cycle(float(GetParam().step));
    pot.set_wheel_pix_step_per_frame_cycle(8.f);
    Fader::WheelFrame cur{};
    Fader::WheelFrame next{};
    ASSERT_TRUE(pot.compute_wheel(GetParam().val, cur, next));
    EXPECT_EQ(GetParam().cur.index, cur.index);
    EXPECT_NEAR(GetParam().cur.alpha, cur.alpha, 1e-6);
    EXPECT_NEAR(GetParam().cur.shift, cur.shift, 1e-6);
    EXPECT_EQ(GetParam().next.index, next.index);
    EXPECT_NEAR(GetParam().next.alpha, next.alpha, 1e-6);
    EXPECT_NEAR(GetParam().next.shift, next.shift, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaderWheel, ::testing::ValuesIn(wheel_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaderTest, WheelOnFrameDrawsItAlone)
{
    SolidPics pics(4);
    pot.set_nbr_wheel_frames(2);
    pot.set_wheel_pic(0, pics[0]);
    pot.set_wheel_pic(1, pics[1]);
    pot.set_nbr_wheel_frames(4);  // keeps frames, appends empty ones
    pot.set_wheel_pic(2, pics[2]);
    pot.set_wheel_pic(3, pics[3]);
    pot.set_wheel_pic(4, pics[0]);  // outside the strip: ignored
    pot.set_wheel_pix_step_per_frame_cycle(8.f);
    pot.set_transparency(0.003f);  // not for the wheel
    struct Row
    {
        double val;
        int    frame;
    };
    // With four frames these values fall exactly on a frame, for instance 0.25 * 4 = 1. The
    // neighbour then has weight 0 and the shift is 0, so a single picture must fill the whole
    // square.
    for (const Row& row : {Row{0.0, 0}, Row{0.25, 1}, Row{0.75, 3}})
    {
        pot.set_val_auto(row.val, 1);
        TestBuffer buf(Coord2D(10, 10), GREY);
        Redraw     m(buf, Rect(POS.x, POS.y, POS.x + 10, POS.y + 10));
        pot.send_message(m);
        for (int y = 0; y < 10; ++y)
        {
            for (int x = 0; x < 10; ++x)
            {
                ASSERT_EQ(row.frame, pics.find(buf, x, y)) << row.val << " " << x << "," << y;
            }
        }
    }
    Fader::WheelFrame cur{};
    Fader::WheelFrame next{};
    // Without frames there is no index to give, and compute_wheel() reports this by returning
    // false.
    pot.set_nbr_wheel_frames(0);
    EXPECT_FALSE(pot.compute_wheel(0.5, cur, next));
}

TEST_F(FaderTest, HandleDrawnAroundHotPoint)
{
    pot.set_val_auto(0.5, 1);
    TestBuffer buf(Coord2D(40, 120), GREY);
    // The buffer starts 20 pixels left of the fader's position and 10 above it, so point (x, y) of
    // the fader is pixel (20 + x, 10 + y).
    Redraw     m(buf, Rect(POS.x - 20, POS.y - 10, POS.x + 20, POS.y + 110));
    pot.send_message(m);
    // The handle covers x -15..14 and y 45..54 of the fader.
    EXPECT_EQ(RED, buf.at(20 - 15, 10 + 45));
    EXPECT_EQ(RED, buf.at(20 + 14, 10 + 54));
    EXPECT_EQ(GREY, buf.at(20, 10 + 44));
    EXPECT_EQ(GREY, buf.at(20, 10 + 55));
    EXPECT_TRUE(buf.guards_intact());
}

// The selection has the handle's size and hot point. When it moves with the handle and is drawn
// first, the handle hides it completely and its colour shows nowhere.
struct SelectionRow
{
    const char* name;
    bool        moving;
    bool        to_top;
    bool        over_handle;  // the selection's colour shows on the handle
    bool        at_origin;    // it shows around the fader's position
};

const SelectionRow selection_rows[] = {
    {"MovingUnderHandle", true, false, false, false},
    {"MovingOnTop", true, true, true, false},
    {"FixedOnTop", false, true, false, true},
};

class FaderSelection : public FaderTest, public ::testing::WithParamInterface<SelectionRow>
{
};

TEST_P(FaderSelection, DrawnBeforeOrAfterHandle)
{
    const AlphaRGB blue = bgra(255, 0, 0, 0);
    SolidPic       sel(Coord2D(30, 10), blue, Coord2D(15, 5));
    pot.set_selection_pic(sel.pic);
    pot.set_moving_selection_flag(GetParam().moving);
    pot.set_selection_to_top(GetParam().to_top);
    pot.set_val_auto(0.5, 1);
    pot.activate();
    TestBuffer buf(Coord2D(40, 120), GREY);
    Redraw     m(buf, Rect(POS.x - 20, POS.y - 10, POS.x + 20, POS.y + 110));
    pot.send_message(m);
    EXPECT_EQ(GetParam().over_handle ? blue : RED, buf.at(20, 10 + 50));
    // Buffer row 10 is the fader's y 0, well above the handle's rows 45 to 54, so blue here can
    // come only from a selection that stays at the origin.
    EXPECT_EQ(GetParam().at_origin ? blue : GREY, buf.at(20, 10));
}

INSTANTIATE_TEST_SUITE_P(Rows, FaderSelection, ::testing::ValuesIn(selection_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaderTest, DestroyedDuringDragLeavesNothingBehind)
{
    // Allocated on the heap, so that the test chooses the moment of destruction in the middle of
    // the drag.
    auto other = std::make_unique<Fader>();
    other->set_button_pic(handle.pic);
    root.push_back(*other);
    root.refresh_coord(Coord2D(0, 0));
    MouseClick m(Rect(0, 200, 1, 201), Coord2D(0, 200), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                 MouseMessage::RELEASED);
    other->send_message(m);
    ASSERT_EQ(other.get(), window.get_mouse_capturer());
    // The fader leaves its group before it is destroyed, so the group no longer refers to it.
    // Timer and mouse capture are still held at this point.
    root.erase(*other);
    other.reset();
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    // A timer left behind would now be delivered to a destroyed fader.
    tick();
}

// --- Through the headless platform window -------------------------------------------------

TEST(FaderScript, CursorStandsOnHandleAfterDrag)
{
    // Screen position of the window. Events and the cursor use screen coordinates, while the fader
    // is placed in window coordinates.
    constexpr int          LEFT = 100;
    constexpr int          TOP  = 50;
    tvx::test::ManualClock clock(100.0);
    MouseMode              mode(PersistentMouseSettings::ENHANCED);
    HeadlessBackend        backend;
    HostWindow             host{Rect(LEFT, TOP, LEFT + 300, TOP + 200)};
    WindowMachO            win(Coord2D(300, 200), backend);
    CtrlGroupItem          root;
    Fader                  fader;
    SolidPic               handle(Coord2D(30, 10), RED, Coord2D(15, 5));
    fader.set_rel_coord(Coord2D(40, 30));
    fader.set_box(Rect(-15, -5, 15, 105));
    fader.set_amplitude(100);
    fader.set_button_pic(handle.pic);
    fader.set_val_auto(0.0, 1);
    root.push_back(fader);
    win.set_ctrl_group_root(root);
    ASSERT_EQ(0, win.open(&host));
    root.refresh_coord(Coord2D(0, 0));
    backend.pump(win);

    // Takes window coordinates and adds the window's origin. The clock advances before the pump,
    // so a running timer can fall due in the same call.
    auto inject = [&](uint32_t kind, int x, int y)
    {
        PlatformEvent ev;
        ev.ev_class    = PlatformEvent::CLASS_MOUSE;
        ev.kind        = kind;
        ev.x           = float(LEFT + x);
        ev.y           = float(TOP + y);
        ev.button      = 1;
        ev.click_count = 1;
        backend.inject_event(ev);
        clock.advance(0.03);
        backend.pump(win);
    };
    backend.set_mouse_pos(Coord2D(LEFT + 43, TOP + 128));
    inject(PlatformEvent::MOUSE_DOWN, 43, 128);
    EXPECT_TRUE(backend.is_cursor_hidden());
    // The held pointer returns to the press point after an event, so both drags count as 25 pixels
    // up: 50 / 100 = 0.5. The sideways pixel of the second one adds nothing.
    inject(PlatformEvent::MOUSE_DRAGGED, 43, 128 - 25);
    inject(PlatformEvent::MOUSE_DRAGGED, 44, 128 - 25);
    // Gives the value 1.8 seconds to glide to its target before the release places the cursor.
    for (int i = 0; i < 60; ++i)
    {
        clock.advance(0.03);
        backend.pump(win);
    }
    EXPECT_NEAR(0.5, fader.get_val(), 1e-9);
    inject(PlatformEvent::MOUSE_UP, 43, 128);
    EXPECT_FALSE(backend.is_cursor_hidden());
    // Hot point at (40, 30 + 50) in the window.
    EXPECT_EQ(Coord2D(LEFT + 40, TOP + 80), backend.get_mouse_pos());
}

}  // namespace
}  // namespace pengui::test
