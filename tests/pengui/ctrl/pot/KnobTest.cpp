/*
 * Checks how a knob turns its value into angles, frames and pixels, and how its mouse gestures
 * change that value. A press in the middle starts a drag, and one in a lower corner attracts the
 * value toward an end. Ticks of a 0.03 second timer then move the value, and the release either
 * lets it glide to its target or brakes it. The tests read these steps from two logs, one of the
 * window's capture and timer calls and one of the calls to the listener, whose entries end with a
 * priority. The last tests repeat the gestures through a headless window, where events wait until
 * the backend is pumped.
 */
#include "PicFixture.h"
#include "PotFixture.h"
#include "SolidPic.h"
#include "support/AllocGuard.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/win/WindowMachO.h"
#include "pengui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace pengui::test::knob_test
{
namespace
{

using KnobTest = PotFixture<Knob>;

const AlphaRGB GREY = bgra(128, 128, 128, 0);
const AlphaRGB RED  = bgra(0, 0, 255, 0);

// --- Geometry -------------------------------------------------------------------------------

TEST_F(KnobTest, DefaultAnglesRunClockwiseFromLowerLeft)
{
    struct Row
    {
        double val;
        double degrees;
    };
    // The angle falls from 225 degrees by 270 over the whole range: 225 - 270 * 0.5 = 90, which is
    // straight up, and 225 - 270 = -45.
    for (const Row& row : {Row{0, 225}, Row{0.5, 90}, Row{1, -45}})
    {
        EXPECT_NEAR(row.degrees, pot.compute_angle(row.val) * 180 / std::numbers::pi, 1e-9)
            << row.val;
    }
    // At 90 degrees the spot lies straight above the centre, at y = -4 because screen y grows
    // downward. x needs a tolerance, since the cosine of a rounded right angle isn't exactly 0.
    pot.set_radius(4);
    float x = 9;
    float y = 9;
    pot.compute_spot_pos(x, y, 0.5);
    EXPECT_NEAR(0.f, x, 1e-6f);
    EXPECT_FLOAT_EQ(-4.f, y);
}

// base is the angle of frame 0 and per the angle covered by the whole strip, both in turns. The
// knob's angle is 0.625 - 0.75 * val turns, so a strip of 128 frames over -1 turn gives position
// 96 * val, and 0.5 chooses frame 48.
struct FrameRow
{
    const char* name;
    int         nbr;
    float       base;
    float       per;
    double      val;
    int         index;
    // Angle left over after the nearest frame. A quarter of a frame past frame 0 leaves -0.25 /
    // 128, negative because the strip runs clockwise. A single frame at value 0 has an angle of
    // 0.625, which is nearest to a full turn, so 0.625 - 1 = -0.375 remains.
    double      rest;  // turns
};

const FrameRow frame_rows[] = {
    {"StripAtZero", 128, 0.625f, -1, 0.0, 0, 0},
    {"StripOneStep", 128, 0.625f, -1, 1.0 / 96, 1, 0},
    {"StripHalf", 128, 0.625f, -1, 0.5, 48, 0},
    {"StripFull", 128, 0.625f, -1, 1.0, 96, 0},
    {"StripWithinFrame", 128, 0.625f, -1, 0.25 / 96, 0, -0.25 / 128},
    {"SingleAtTop", 1, 0, 1, 0.5, 0, 0.25},
    {"SingleAtStart", 1, 0, 1, 0.0, 0, -0.375},
    {"SingleAtEnd", 1, 0, 1, 1.0, 0, -0.125},
    {"NoFrame", 0, 0, 1, 0.5, -1, 0},
    {"ZeroPeriod", 4, 0, 0, 0.5, 0, 0},
};

class KnobFrames : public KnobTest, public ::testing::WithParamInterface<FrameRow>
{
};

TEST_P(KnobFrames, ChoosesFrameAndRest)
{
    const FrameRow& row = GetParam();
    pot.set_nbr_button_frames(row.nbr);
    pot.set_button_angle_base(row.base);
    pot.set_button_angle_per(row.per);
    // Having no frame gives index -1, which must not be used to pick a picture. A period of 0
    // can't be divided by and falls back to frame 0 without rest.
    const Knob::FrameChoice c = pot.choose_frame(row.val);
    EXPECT_EQ(row.index, c.index);
    EXPECT_NEAR(row.rest, c.rest, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobFrames, ::testing::ValuesIn(frame_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// dir is the way the value is pulled: -1 down, 1 up, 0 for a place that attracts nothing. The
// default span is negative, so values rise clockwise and the right corner raises them. A positive
// span swaps the corners, and a span of 0 leaves no direction to choose.
struct ZoneRow
{
    const char* name;
    float       span;
    Coord2D     rel;
    int         dir;
};

const ZoneRow zone_rows[] = {
    {"LowerLeft", -0.75f, {2, 29}, -1},  {"Middle", -0.75f, {15, 29}, 0},
    {"LowerRight", -0.75f, {28, 29}, 1}, {"Top", -0.75f, {2, 2}, 0},
    {"LeftPositive", 0.75f, {2, 29}, 1}, {"RightPositive", 0.75f, {28, 29}, -1},
    {"LeftZeroSpan", 0.f, {2, 29}, 0},   {"RightZeroSpan", 0.f, {28, 29}, 0},
};

class KnobZones : public KnobTest, public ::testing::WithParamInterface<ZoneRow>
{
};

TEST_P(KnobZones, LowerCornersAttract)
{
    pot.set_angles(0.625f, GetParam().span);
    EXPECT_EQ(GetParam().dir, pot.find_side_click(GetParam().rel));
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobZones, ::testing::ValuesIn(zone_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KnobTest, FirstFramePictureGivesHitBox)
{
    // The hot point in the middle makes the hit box run from -15 to 15. The points below are
    // therefore the same corners as (2, 29) and (28, 29) in a box that starts at 0.
    SolidPic frame(Coord2D(30, 30), RED, Coord2D(15, 15));
    pot.set_button_pic(0, frame.pic);
    EXPECT_EQ(-1, pot.find_side_click(Coord2D(-13, 14)));
    EXPECT_EQ(0, pot.find_side_click(Coord2D(0, 14)));
    EXPECT_EQ(1, pot.find_side_click(Coord2D(13, 14)));
}

TEST_F(KnobTest, SameFrameCountKeepsFramesAnotherEmptiesThem)
{
    SolidPics pics(3);
    pot.set_nbr_button_frames(3);
    for (int i = 0; i < 3; ++i) { pot.set_button_pic(i, pics[i]); }
    // Setting the count it already has must not touch the pictures.
    pot.set_nbr_button_frames(3);
    EXPECT_TRUE(pot.is_button_pic_present(2));
    pot.remove_button_pic(1);
    EXPECT_FALSE(pot.is_button_pic_present(1));
    // Any other count empties the whole strip, including the frames that exist in both sizes. The
    // fader's wheel strip differs here, as it keeps its frames when it grows.
    pot.set_nbr_button_frames(4);
    for (int i = 0; i < 4; ++i) { EXPECT_FALSE(pot.is_button_pic_present(i)) << i; }
    // A negative count is taken as 0.
    pot.set_nbr_button_frames(-2);
    EXPECT_EQ(0, pot.get_nbr_button_frames());
}

// --- Drawing --------------------------------------------------------------------------------

struct AlphaRow
{
    const char* name;
    // Values very near 0 draw nothing and values very near 1 take the opaque path, so 0.998 must
    // give exactly the pixels of a plain blit.
    float       transparency;
    int         kind;  // 0 nothing, 1 opaque, 2 blended
};

class KnobTransparency : public KnobTest, public ::testing::WithParamInterface<AlphaRow>
{
};

TEST_P(KnobTransparency, AppliesToEveryPicture)
{
    SolidPics pics(3);
    pot.set_graduation_pic(pics[0]);
    pot.set_button_pic(0, pics[1]);
    pot.set_mask_pic(pics[2]);
    pot.set_transparency(GetParam().transparency);
    TestBuffer buf(Coord2D(10, 10), GREY);
    Redraw     m(buf, Rect(POS.x, POS.y, POS.x + 10, POS.y + 10));
    pot.send_message(m);
    TestBuffer expected(Coord2D(10, 10), GREY);
    const Rect r(0, 0, 10, 10);
    // The expected image is built in the knob's drawing order: graduation, button, mask. The order
    // shows in the result, since a blend depends on what lies beneath and an opaque picture covers
    // it.
    for (int i = 0; i < 3; ++i)
    {
        if (GetParam().kind == 1) { pics[i].blit(r, expected); }
        if (GetParam().kind == 2) { pics[i].blit_alpha(r, expected, GetParam().transparency); }
    }
    EXPECT_EQ(expected.pixels(), buf.pixels());
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobTransparency,
                         ::testing::Values(AlphaRow{"Nothing", 0.003f, 0},
                                           AlphaRow{"Opaque", 0.998f, 1},
                                           AlphaRow{"Blended", 0.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KnobTest, TransparencyRedrawsOnlyOnChange)
{
    // No update may be pending here, or the check after the unchanged value would see a request
    // from earlier.
    window.idle();
    pot.set_transparency(1.0f);
    EXPECT_FALSE(window.use_rect_mgr().is_update_needed());
    pot.set_transparency(0.5f);
    EXPECT_TRUE(window.use_rect_mgr().is_update_needed());
    EXPECT_FLOAT_EQ(0.5f, pot.get_transparency());
}

// A pointer picture: a bar from the hot point to the right, red on transparent.
class PointerPic
{
public:
    // The hot point is the centre pixel (10, 10), and the bar takes columns 11 to 20 in the three
    // rows 9 to 11. Unrotated, it thus points along angle 0.
    PointerPic() : _pix(size_t(21 * 21), bgra(0, 0, 0, 0)), _data(Coord2D(21, 21), _pix.data())
    {
        for (int x = 11; x < 21; ++x)
        {
            for (int y = 9; y <= 11; ++y) { _pix[size_t(y * 21 + x)] = bgra(0, 0, 255, 255); }
        }
        pic.set_data(_data);
        pic.set_hot(Coord2D(10, 10));
    }
    Picture pic;

private:
    // Must stay declared before _data, which takes the address of these pixels when it is
    // constructed.
    std::vector<AlphaRGB> _pix;
    AlphaPicData24        _data;
};

// tip and away lie about 7 pixels from the centre, within the bar's reach of 10. Value 0 stands at
// 225 degrees, which is down and left on the screen, so its tip is (-5, 5).
struct PointerRow
{
    const char* name;
    double      val;
    Coord2D     tip;   // a pixel on the bar, relative to the knob's centre
    Coord2D     away;  // the opposite pixel, left alone
};

// With one frame centred at angle 0 the bar turns by the whole knob angle.
const PointerRow pointer_rows[] = {
    {"Top", 0.5, {0, -7}, {0, 7}},
    {"LowerLeft", 0.0, {-5, 5}, {5, -5}},
    {"LowerRight", 1.0, {5, 5}, {-5, -5}},
};

class KnobRotated : public KnobTest, public ::testing::WithParamInterface<PointerRow>
{
};

TEST_P(KnobRotated, PointerFollowsAngle)
{
    PointerPic pointer;
    pot.set_rotating_button_flag(true);
    pot.set_button_pic(0, pointer.pic);
    pot.set_val_auto(GetParam().val, 1);
    // The buffer shows the knob's box from (-15, -15) to (15, 15).
    TestBuffer buf(Coord2D(30, 30), GREY);
    Redraw     m(buf, Rect(POS.x - 15, POS.y - 15, POS.x + 15, POS.y + 15));
    pot.send_message(m);
    // Moves the origin from the knob's centre to the buffer's corner.
    const Coord2D  tip  = GetParam().tip + Coord2D(15, 15);
    const Coord2D  away = GetParam().away + Coord2D(15, 15);
    const AlphaRGB t    = buf.at(tip.x, tip.y);
    // Rotation may mix neighbouring pixels, so nearly pure red is accepted. The opposite pixel
    // must keep the exact background.
    EXPECT_TRUE(t.r > 240 && t.g < 10 && t.b < 10) << int(t.r) << " " << int(t.g);
    EXPECT_EQ(GREY, buf.at(away.x, away.y));
    EXPECT_TRUE(buf.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobRotated, ::testing::ValuesIn(pointer_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KnobTest, SpotSitsOnCircle)
{
    // A single pixel, so the two checks fix the spot's place exactly: straight up by 6 from the
    // centre at (10, 10) is (10, 4).
    SolidPic spot(Coord2D(1, 1), RED);
    pot.set_spot_pic(spot.pic);
    pot.set_radius(6);
    pot.set_val_auto(0.5, 1);
    TestBuffer buf(Coord2D(20, 20), GREY);
    Redraw     m(buf, Rect(POS.x - 10, POS.y - 10, POS.x + 10, POS.y + 10));
    pot.send_message(m);
    EXPECT_EQ(RED, buf.at(10, 4));
    EXPECT_EQ(GREY, buf.at(10, 16));
}

TEST_F(KnobTest, ArrowOnlyWhileDragging)
{
    SolidPics pics(1);
    pot.set_arrow_pic(pics[0]);
    TestBuffer buf(Coord2D(10, 10), GREY);
    // Draws the knob into a fresh buffer at each call, so that an arrow from an earlier drawing
    // can't be mistaken for a current one.
    auto       shows_arrow = [&]
    {
        TestBuffer b(Coord2D(10, 10), GREY);
        Redraw     m(b, Rect(POS.x, POS.y, POS.x + 10, POS.y + 10));
        pot.send_message(m);
        return pics.find(b) == 0;
    };
    EXPECT_FALSE(shows_arrow());
    press(Coord2D(15, 10));
    EXPECT_TRUE(shows_arrow());
    // The arrow must go at the release itself, with no tick in between.
    release();
    EXPECT_FALSE(shows_arrow());
}

// --- Protocol -------------------------------------------------------------------------------

TEST_F(KnobTest, DragReservesEveryTickAndGlidesAfterRelease)
{
    press(Coord2D(15, 10));
    EXPECT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_behaviour().get_mode());
    // The capture comes before the timer. A drag asks for capture 2, whose moves are offsets; a
    // side click and the compatible mode ask for capture 0, whose moves are positions.
    EXPECT_EQ(Log({"capture 2", "set 0.03"}), window.up_log);
    clock.advance(0.01);
    move(Coord2D(3, -20));  // 20 pixels up of 200; horizontal motion without a rate
    EXPECT_NEAR(0.6, pot.get_behaviour().get_target_val(), 1e-12);
    tick();
    tick();
    const Log held = value_calls(log);
    // One entry comes from the move and two from each tick, which starts by renewing the
    // reservation.
    ASSERT_EQ(5u, held.size());
    EXPECT_EQ("user", held[0].substr(0, 4));
    EXPECT_EQ("reserve 200", held[1]);
    EXPECT_EQ("reserve 200", held[3]);
    for (const std::string& s : held) { EXPECT_EQ("200", s.substr(s.size() - 3)) << s; }
    log.clear();
    release();
    EXPECT_EQ(Log({"release 200"}), value_calls(log));
    // The release gives up the reservation at once, but the value hasn't reached its target yet,
    // so the timer must keep running.
    EXPECT_EQ(1, window.nbr_timers());  // the glide goes on
    tick_until_idle();
    const Log after = value_calls(log);
    EXPECT_EQ(0, count_of(after, "reserve 200"));
    // Exact equality holds because the glide ends on the target itself and doesn't merely come
    // close to it.
    EXPECT_EQ(0.6, pot.get_val());
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(-1, pot.get_behaviour().get_timer_id());
    EXPECT_FALSE(pot.is_released());
}

TEST_F(KnobTest, SideClickAttractsAndBrakesAtFiftyAfterRelease)
{
    press(Coord2D(28, 29));  // lower right: up with the default span
    EXPECT_EQ(PotBehaviour::Mode_ATTRACTING, pot.get_behaviour().get_mode());
    EXPECT_FLOAT_EQ(1.f, pot.get_side_click_speed_in_use());
    EXPECT_EQ(Log({"capture 0", "set 0.03"}), window.up_log);
    for (int i = 0; i < 20; ++i) { tick(); }
    EXPECT_GT(pot.get_val(), 0.5);
    log.clear();
    release();
    const int n     = tick_until_idle();
    const Log after = value_calls(log);
    EXPECT_EQ("release 200", after.front());
    ASSERT_GT(after.size(), 2u);
    // Entry 0 is the release, still at priority 200. All that follows must come at 50, so that
    // braking no longer has the rank of a held knob. The space in " 50" keeps longer numbers with
    // the same ending from matching.
    for (size_t i = 1; i < after.size(); ++i)
    {
        EXPECT_EQ(" 50", after[i].substr(after[i].size() - 3)) << after[i];
    }
    // The braking has to end by itself within a bounded number of ticks.
    EXPECT_LT(n, 200);
    EXPECT_EQ(0, window.nbr_timers());
}

TEST_F(KnobTest, SideClickFollowsPointerUniformly)
{
    pot.set_side_click_speed(2.f);
    press(Coord2D(2, 29));
    EXPECT_FLOAT_EQ(-2.f, pot.get_side_click_speed_in_use());
    // Moves carry window positions here, so the shift that counts is the distance from the press
    // point.
    move(POS + Coord2D(2 + 4, 29));  // within the dead zone
    EXPECT_FLOAT_EQ(-2.f, pot.get_side_click_speed_in_use());
    move(POS + Coord2D(2 + 64, 29));
    // Beyond the dead zone the speed grows with the square of the shift: 64 * 64 * 2 / 65536 =
    // 0.125. Its sign follows the pointer, so a press that pulled down now pulls up.
    EXPECT_FLOAT_EQ(64.f * 64.f * 2.f / 65536.f, pot.get_side_click_speed_in_use());
    EXPECT_TRUE(pot.get_behaviour().is_attract_mvt_uniform());
    const double before = pot.get_val();
    // The motion is uniform, so 0.1 seconds at a speed of 0.125 add 0.0125.
    tick(0.1);
    EXPECT_NEAR(before + 0.0125, pot.get_val(), 1e-9);
    release();
    tick();
    // After a uniform motion the values that follow the release keep priority 200, unlike the
    // braking at 50 after a plain side click.
    EXPECT_EQ("user", value_calls(log).back().substr(0, 4));
    EXPECT_EQ(" 200", value_calls(log).back().substr(value_calls(log).back().size() - 4));
}

TEST_F(KnobTest, DoubleClickResetsAtPriorityOne)
{
    pot.set_neutral_val(0.25);
    // The reset is a single user call at priority 1. It starts no gesture, so the log holds no
    // reservation and no release.
    click(Coord2D(15, 10), MouseMessage::PRIMARY, MouseMessage::PRIMARY);
    EXPECT_EQ(Log({"user 0.25 1"}), value_calls(log));
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_behaviour().get_mode());
    // A disabled knob ignores a press but still accepts the reset by double click. The value is
    // moved away from 0.25 first, so that the second reset has something to change.
    pot.disable();
    pot.set_val_auto(0.5, 1);
    log.clear();
    click(Coord2D(15, 10), MouseMessage::PRIMARY, MouseMessage::PRIMARY);
    EXPECT_EQ(Log({"user 0.25 1"}), value_calls(log));
}

TEST_F(KnobTest, DisabledOrBusyKnobIgnoresPress)
{
    pot.disable();
    press(Coord2D(15, 10));
    // An empty log means that neither capture nor timer was asked for.
    EXPECT_TRUE(window.up_log.empty());
    pot.enable();
    press(Coord2D(15, 10));
    press(Coord2D(2, 29));  // the button is still down: same gesture
    EXPECT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_behaviour().get_mode());
    release();
    press(Coord2D(2, 29));  // released phase: a new gesture at once
    EXPECT_EQ(PotBehaviour::Mode_ATTRACTING, pot.get_behaviour().get_mode());
}

TEST_F(KnobTest, VetoEndsGesture)
{
    press(Coord2D(15, 10));
    // Set after the press, so the gesture starts normally and it is the first new value that gets
    // refused.
    spy.veto = true;
    clock.advance(0.01);
    move(Coord2D(0, -20));
    EXPECT_EQ(0.5, pot.get_val());
    // A refusal undoes the whole gesture. The timer, the capture and the mode must all go, or
    // later ticks would try the refused value again.
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_behaviour().get_mode());
}

TEST_F(KnobTest, LostCaptureStopsRenewingReservation)
{
    press(Coord2D(15, 10));
    tick();
    MessageHandlerInterface& other = root;
    // Takes the capture away while the button is down, after a first tick has renewed the
    // reservation.
    window.capture_mouse(other, MouseCapture::ABSOLUTE, nullptr);
    EXPECT_FALSE(pot.is_pressed());
    EXPECT_EQ(0, window.nbr_timers());
    log.clear();
    // Forty further ticks must bring no listener call at all, not even a release.
    for (int i = 0; i < 40; ++i) { tick(); }
    EXPECT_EQ(Log(), value_calls(log));
    // The release goes to the new capturer; the knob sends nothing more.
    EXPECT_EQ("clear", window.up_log.back());
}

TEST_F(KnobTest, CompatibleModeDragsByPosition)
{
    MouseMode compat(PersistentMouseSettings::COMPATIBLE);
    press(Coord2D(15, 10));
    EXPECT_EQ("capture 0", window.up_log.front());
    clock.advance(0.01);
    move(POS + Coord2D(15, 10));  // first position: no motion
    EXPECT_EQ(0.5, pot.get_behaviour().get_target_val());
    // Counted from the first position, this is 20 pixels up: 0.5 + 20 / 200 = 0.6.
    move(POS + Coord2D(15, -10));
    EXPECT_NEAR(0.6, pot.get_behaviour().get_target_val(), 1e-12);
}

TEST_F(KnobTest, NotchListIsTheCallersAndFollowsIt)
{
    std::vector<double> notches{0, 0.5, 1};
    pot.set_notch_list(notches);
    press(Coord2D(15, 10));
    move(Coord2D(0, -50));  // raw 0.75: still nearer 0.5 by less than three times
    EXPECT_EQ(0.5, pot.get_behaviour().get_target_val());
    // Changes the caller's list without telling the knob, which must see it at the next move. The
    // list therefore has to outlive its use by the knob. Raw 0.755 is 0.255 from 0.5 and 0.045
    // from 0.8, more than three times nearer, so the target changes notch.
    notches[2] = 0.8;
    move(Coord2D(0, -1));
    EXPECT_EQ(0.8, pot.get_behaviour().get_target_val());
    pot.remove_notch_list();
    move(Coord2D(0, -1));
    // The raw position has kept counting behind the notches: 52 pixels in all give 0.5 + 52 / 200
    // = 0.76.
    EXPECT_NEAR(0.76, pot.get_behaviour().get_target_val(), 1e-12);
}

TEST_F(KnobTest, DestroyedDuringDragLeavesNothingBehind)
{
    {
        Knob other;
        other.set_box(Rect(0, 0, 30, 30));
        root.push_back(other);
        root.refresh_coord(Coord2D(0, 0));
        MouseClick m(Rect(5, 5, 6, 6), Coord2D(5, 5), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                     MouseMessage::RELEASED);
        other.send_message(m);
        EXPECT_EQ(1, window.nbr_timers());
        EXPECT_EQ(&other, window.get_mouse_capturer());
        // The knob leaves the group before the closing brace destroys it. The timer and the
        // capture are still held then, and the destructor has to give both back.
        root.erase(other);
    }
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
}

TEST_F(KnobTest, TicksAndMovesAllocateNothing)
{
    // The listener of the fixture writes strings to a log, which would allocate and spoil the
    // count.
    pot.set_listener(nullptr);
    press(Coord2D(15, 10));
    // The messages are built by hand with this id, so that nothing but the knob's own handling
    // runs under the guard.
    const int             id = pot.get_behaviour().get_timer_id();
    // Created after the press, so what the start of a gesture allocates isn't counted.
    tvx::test::AllocGuard guard;
    for (int i = 1; i <= 20; ++i)
    {
        MouseMove mv(Rect(0, 0, 1, 1), Coord2D(i % 3, -2));
        pot.send_message(mv);
        Notify n(id, clock.now() + 0.03 * i);
        pot.send_message(n);
    }
    EXPECT_EQ(0u, guard.get_count());
    // Shows that the loop really moved the value, since ignored messages would allocate nothing
    // either.
    EXPECT_GT(pot.get_val(), 0.5);
}

// --- Through the headless platform window -------------------------------------------------

struct ScriptRow
{
    const char*          name;
    int                  mouse_mode;
    std::vector<Coord2D> drags;  // screen offsets from the press point
    // Expected target from a start of 0.5 with 200 pixels for the full range. Three motions of 10
    // pixels give 0.5 + 30 / 200 = 0.65. As positions, the same kind of script counts from -10 to
    // -30, which is 0.5 + 20 / 200 = 0.6.
    double               target;
};

const ScriptRow script_rows[] = {
    // The held pointer comes back after each event: every offset is one motion.
    {"Enhanced", PersistentMouseSettings::ENHANCED, {{0, -10}, {1, -10}, {0, -10}}, 0.65},
    // Absolute positions: the first one only starts the count.
    {"Compatible", PersistentMouseSettings::COMPATIBLE, {{0, -10}, {1, -20}, {0, -30}}, 0.6},
};

class KnobScript : public ::testing::TestWithParam<ScriptRow>
{
protected:
    static constexpr int LEFT = 100;
    static constexpr int TOP  = 50;

    tvx::test::ManualClock clock{100.0};
    MouseMode              mode{GetParam().mouse_mode};
    HeadlessBackend        backend;
    HostWindow             host{Rect(LEFT, TOP, LEFT + 300, TOP + 200)};
    WindowMachO            win{Coord2D(300, 200), backend};
    CtrlGroupItem          root;
    Knob                   knob;
    Log                    log;
    // Holds on to log, which must therefore stay declared before it.
    SpyListener            spy{"l", log};

    // Queues the event in screen coordinates without delivering it. A call of pump() must follow
    // before the knob sees it.
    void inject(uint32_t kind, const Coord2D& p)
    {
        PlatformEvent ev;
        ev.ev_class    = PlatformEvent::CLASS_MOUSE;
        ev.kind        = kind;
        ev.x           = float(LEFT + p.x);
        ev.y           = float(TOP + p.y);
        ev.button      = 1;
        ev.click_count = 1;
        backend.inject_event(ev);
    }
    void pump(double dt = 0.03)
    {
        clock.advance(dt);
        backend.pump(win);
    }
    // Pumps until the knob's timer ends.
    void pump_until_idle()
    {
        // The bound keeps a timer that doesn't end from hanging the test; the check of the timer
        // count then fails instead.
        for (int n = 0; win.get_nbr_timer_records() > 0 && n < 1000; ++n) { pump(); }
    }

    void SetUp() override
    {
        ASSERT_EQ(0, open_pot_window(knob, spy, root, win, host));
        // Lets the window deal with its opening first, so that the log starts empty for the
        // gesture.
        backend.pump(win);
        log.clear();
    }
};

TEST_P(KnobScript, DragThroughWindow)
{
    // With the knob at (40, 30) this is its point (15, 10), away from the attracting corners.
    const Coord2D press(55, 40);
    backend.set_mouse_pos(Coord2D(LEFT + press.x, TOP + press.y));
    inject(PlatformEvent::MOUSE_DOWN, press);
    pump(0.01);
    // The cursor disappears only in the enhanced mode, where the pointer is held in place.
    EXPECT_EQ(GetParam().mouse_mode == 0, backend.is_cursor_hidden());
    int held_ticks = 1;  // the first tick comes at once
    for (const Coord2D& d : GetParam().drags)
    {
        inject(PlatformEvent::MOUSE_DRAGGED, press + d);
        pump();
        ++held_ticks;
    }
    EXPECT_NEAR(GetParam().target, knob.get_behaviour().get_target_val(), 1e-12);
    const Log held = value_calls(log);
    EXPECT_EQ(held_ticks, count_of(held, "reserve 200"));
    // More entries than reservations means that values were sent between them.
    EXPECT_GT(held.size(), size_t(held_ticks));
    for (const std::string& s : held) { EXPECT_EQ("200", s.substr(s.size() - 3)) << s; }

    log.clear();
    inject(PlatformEvent::MOUSE_UP, press + GetParam().drags.back());
    pump();
    EXPECT_FALSE(backend.is_cursor_hidden());
    pump_until_idle();
    const Log after = value_calls(log);
    EXPECT_EQ("release 200", after.front());
    EXPECT_EQ(0, count_of(after, "reserve 200"));
    // The glide must end on the target without a remainder, whatever rounding the target itself
    // carries.
    EXPECT_EQ(knob.get_behaviour().get_target_val(), knob.get_val());
    EXPECT_NEAR(GetParam().target, knob.get_val(), 1e-12);
    EXPECT_EQ(0, win.get_nbr_timer_records());
    EXPECT_EQ(nullptr, win.get_mouse_capturer());
}

TEST_P(KnobScript, SideClickBrakesAtFiftyAndDoubleClickResets)
{
    const Coord2D corner(40 + 28, 30 + 29);  // lower right: up
    backend.set_mouse_pos(Coord2D(LEFT + corner.x, TOP + corner.y));
    inject(PlatformEvent::MOUSE_DOWN, corner);
    for (int i = 0; i < 10; ++i) { pump(); }
    // A side click follows the pointer's position, so the cursor stays visible in both mouse
    // modes.
    EXPECT_FALSE(backend.is_cursor_hidden());
    EXPECT_GT(knob.get_val(), 0.5);
    const Log held = value_calls(log);
    EXPECT_EQ(10, count_of(held, "reserve 200"));  // the first pump brings the press and a tick
    log.clear();
    inject(PlatformEvent::MOUSE_UP, corner);
    pump_until_idle();
    const Log after = value_calls(log);
    ASSERT_GT(after.size(), 2u);
    EXPECT_EQ("release 200", after.front());
    for (size_t i = 1; i < after.size(); ++i)
    {
        EXPECT_EQ(" 50", after[i].substr(after[i].size() - 3)) << after[i];
    }
    EXPECT_EQ(0, win.get_nbr_timer_records());

    log.clear();
    // Filled in by hand because inject() sends a click count of 1, and the count of 2 is what
    // makes this a double click.
    PlatformEvent dbl;
    dbl.ev_class    = PlatformEvent::CLASS_MOUSE;
    dbl.kind        = PlatformEvent::MOUSE_DOWN;
    dbl.x           = float(LEFT + 55);
    dbl.y           = float(TOP + 40);
    dbl.button      = 1;
    dbl.click_count = 2;
    backend.inject_event(dbl);
    pump();
    // The value had left 0.5 during the side click, so this one call is the reset to the neutral
    // value. No timer may start for it.
    EXPECT_EQ(Log({"user 0.5 1"}), value_calls(log));
    EXPECT_EQ(0.5, knob.get_val());
    EXPECT_EQ(0, win.get_nbr_timer_records());
}

INSTANTIATE_TEST_SUITE_P(Rows, KnobScript, ::testing::ValuesIn(script_rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pengui::test::knob_test
