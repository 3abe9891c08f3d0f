/*
 * Tests three level meters: first the refresh timer, with the same tests run for each type, then
 * the level arithmetic and the drawing. The fixture links a meter to a window that records timer
 * requests, and show() sends the message that starts or stops the timer. The drawing tests set a
 * level, draw into a small buffer and compare it with the same pictures blitted by hand, or check
 * the source rectangle left in the rail picture.
 */
#include "ButtonWindow.h"
#include "pengui/pic/AlphaPicData24.h"
#include "pengui/ctrl/meter/VuMeterLed.h"
#include "pengui/ctrl/meter/VuMeterNeedle.h"
#include "pengui/ctrl/meter/VuMeterRail.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace pengui;
using namespace pengui::test;

// A meter in a window that is not open yet, so that shows and hides are the test's.
template <class M> class MeterFixture : public ::testing::Test
{
protected:
    MeterFixture()
    {
        // The meter reaches the window's timers through its group, so the links are made before a
        // test shows it.
        meter.set_listener(&rec);
        root.push_back(meter);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
    }

    void show(bool flag)
    {
        ShowObject msg(Rect(0, 0, 256, 256), flag);
        meter.send_message(msg);
    }

    tvx::test::ManualClock clock{0.0};
    ButtonWindow           window;
    CtrlGroupItem          root;
    M                      meter{Coord2D(0, 0), nullptr, 0, Coord2D(10, 10)};
    EventRecorder          rec;
};

using MeterTypes = ::testing::Types<VuMeterLed, VuMeterNeedle, VuMeterRail>;
// The base class depends on M, so its members are not found by their plain names; the tests reach
// them through this->.
template <class M> class VuMeterTimerTest : public MeterFixture<M>
{
};
TYPED_TEST_SUITE(VuMeterTimerTest, MeterTypes);

TYPED_TEST(VuMeterTimerTest, BuiltInTimerRunsWhileShownAndTicksTheListeners)
{
    // The period has to be set before the show, because a show without one requests no timer.
    this->meter.set_time_refresh(0.05f);
    this->show(true);
    ASSERT_EQ(this->window.nbr_timers(), 1);
    EXPECT_EQ(this->window.period_arr, (std::vector<float>{0.05f}));
    this->show(true);  // a second show starts no second timer
    EXPECT_EQ(this->window.nbr_set_timer, 1);
    this->clock.advance(0.05);
    this->window.tick();
    this->window.tick();
    // A tick reaches the listener as event 0 without data. Both ticks are reported, although the
    // clock moved just once.
    EXPECT_EQ(this->rec.events, (std::vector<long>{0, 0}));
    EXPECT_EQ(this->rec.data, (std::vector<void*>{nullptr, nullptr}));
    this->show(false);
    EXPECT_EQ(this->window.nbr_timers(), 0);
    EXPECT_EQ(this->meter.get_timer_id(), -1);
}

TYPED_TEST(VuMeterTimerTest, SelectingTheBuiltInTimerFollowsTheShownState)
{
    this->meter.set_time_refresh(0.05f);
    // While hidden, the choice is merely remembered; the show below then starts the timer.
    this->meter.select_built_in_timer(false);
    this->meter.select_built_in_timer(true);  // hidden: nothing starts
    EXPECT_EQ(this->window.nbr_set_timer, 0);
    this->show(true);
    EXPECT_EQ(this->window.nbr_timers(), 1);
    this->meter.select_built_in_timer(false);
    // The second call finds no timer running and must not clear one again.
    this->meter.select_built_in_timer(false);
    EXPECT_EQ(this->window.nbr_clear_timer, 1);
    EXPECT_EQ(this->window.nbr_timers(), 0);
    this->show(true);  // the shared timer feeds it now
    EXPECT_EQ(this->window.nbr_timers(), 0);
    this->meter.select_built_in_timer(true);  // shown: starts at once
    EXPECT_EQ(this->window.nbr_timers(), 1);
}

TYPED_TEST(VuMeterTimerTest, NoRefreshPeriodRequestsNoTimer)
{
    this->show(true);
    EXPECT_EQ(this->window.nbr_set_timer, 0);
    EXPECT_EQ(this->window.nbr_timers(), 0);
    EXPECT_EQ(this->meter.get_timer_id(), -1);
    this->window.tick();
    EXPECT_TRUE(this->rec.events.empty());
}

TYPED_TEST(VuMeterTimerTest, RefusedTimerIsTriedAgainAtTheNextShow)
{
    this->meter.set_time_refresh(0.05f);
    // An answer of -1 is a refusal. The meter must not take itself for running, so that a further
    // show asks again although it is already shown.
    this->window.timer_answer = -1;
    this->show(true);
    EXPECT_EQ(this->meter.get_timer_id(), -1);
    this->window.timer_answer = 0;
    this->show(true);
    EXPECT_EQ(this->window.nbr_timers(), 1);
}

TYPED_TEST(VuMeterTimerTest, DestroyingAShownMeterEndsItsTimer)
{
    {
        TypeParam other(Coord2D(20, 0), nullptr, 0, Coord2D(10, 10));
        // Setting the group is enough for the meter to find the window. The fixture's own meter is
        // not shown here, so the one timer counted belongs to this one.
        other.set_group(&this->root);
        other.set_time_refresh(0.05f);
        ShowObject msg(Rect(0, 0, 256, 256), true);
        other.send_message(msg);
        ASSERT_EQ(this->window.nbr_timers(), 1);
    }
    // The destructor has to clear the timer, or the window would go on ticking a meter that no
    // longer exists.
    EXPECT_EQ(this->window.nbr_timers(), 0);
}

struct LedCase
{
    const char* name;
    double      val;
    float       opacity;
};

float log16(double x) { return float(std::log(x) / std::log(16.0)); }

TEST(VuMeterLed, OpacityOfHalfAndSixteenthToFourPlaces)
{
    EXPECT_NEAR(VuMeterLed::compute_opacity(0.5), 0.7719, 5e-5);
    EXPECT_NEAR(VuMeterLed::compute_opacity(0.0625), 0.2385, 5e-5);  // log16(1.9375) = 0.238549
}

class VuMeterLedOpacity : public ::testing::TestWithParam<LedCase>
{
};

// The opacity is log16(1 + 15 x level): level 0 gives log16(1) = 0, level 1 gives log16(16) = 1
// and level 0.5 gives log16(8.5) = 0.7719. Levels outside 0 to 1 are held at the ends.
TEST_P(VuMeterLedOpacity, FollowsTheBase16Logarithm)
{
    EXPECT_NEAR(VuMeterLed::compute_opacity(GetParam().val), GetParam().opacity, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Meter, VuMeterLedOpacity,
                         ::testing::Values(LedCase{"Zero", 0.0, 0.f}, LedCase{"Full", 1.0, 1.f},
                                           LedCase{"Half", 0.5, log16(8.5)},
                                           LedCase{"Sixteenth", 0.0625, log16(1.9375)},
                                           LedCase{"AboveFull", 1.7, 1.f},
                                           LedCase{"Negative", -0.5, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

using VuMeterLedTest = MeterFixture<VuMeterLed>;

TEST_F(VuMeterLedTest, DrawsTheLedOverTheGraduationWithItsOpacity)
{
    SolidPics pics(2);
    meter.set_graduation_pic(pics[0]);
    meter.set_led_pic(pics[1]);
    show(true);
    meter.set_val_auto(0.5, 1);
    TestBuffer buf(Coord2D(10, 10));
    draw(meter, buf);
    TestBuffer expected(Coord2D(10, 10));
    // The order matters: the graduation goes down first and the LED is blended over it, here with
    // 0.7719.
    pics[0].blit(Rect(0, 0, 10, 10), expected);
    pics[1].blit_alpha(Rect(0, 0, 10, 10), expected, VuMeterLed::compute_opacity(0.5));
    EXPECT_EQ(buf.pixels(), expected.pixels());
    meter.remove_led_pic();
    EXPECT_EQ(meter.get_pic_flags(), VuMeterLed::PicFlags_GRADUATION);
}

TEST(VuMeterNeedle, SweepsClockwiseFromItsStartAngle)
{
    VuMeterNeedle needle;
    // Angles are fractions of a turn, the start and then the sweep: 0.3175 x 360 = 114.3 degrees,
    // and at full level (0.3175 - 0.135) x 360 = 65.7. Angles grow anticlockwise, so a negative
    // sweep turns clockwise.
    needle.set_angles(0.3175f, -0.135f);
    struct Case
    {
        double val;
        double degrees;
    };
    for (const Case& c : {Case{0.0, 114.3}, Case{1.0, 65.7}, Case{0.5, 90.0}})
    {
        needle.set_val_auto(c.val, 1);
        EXPECT_NEAR(needle.get_needle_angle() * 180 / M_PI, c.degrees, 1e-4) << c.val;
    }
}

TEST(VuMeterNeedle, HotPointLiesOnTheRadius)
{
    VuMeterNeedle needle;
    needle.set_radius(4);
    struct Case
    {
        float start;
        float dx;
        float dy;
    };
    for (const Case& c : {Case{0.25f, 0.f, -4.f}, Case{0.f, 4.f, 0.f}, Case{0.5f, -4.f, 0.f}})
    {
        // No level is set, so the needle rests at its start angle and the sweep of 0.1 has no
        // effect. A quarter turn points up, which is dy = -4 because y grows downwards.
        needle.set_angles(c.start, 0.1f);
        const VuMeterNeedle::Offset ofs = needle.get_needle_offset();
        EXPECT_NEAR(ofs.dx, c.dx, 1e-5) << c.start;
        EXPECT_NEAR(ofs.dy, c.dy, 1e-5) << c.start;
    }
}

using VuMeterNeedleTest = MeterFixture<VuMeterNeedle>;

TEST_F(VuMeterNeedleTest, DrawsGraduationLightArrowThenCover)
{
    SolidPics             pics(3);
    std::vector<AlphaRGB> arrow_pix(9, bgra(0, 255, 0, 255));
    AlphaPicData24        arrow_data(Coord2D(3, 3), arrow_pix.data());
    Picture               arrow;
    arrow.set_data(arrow_data);
    arrow.set_hot(Coord2D(1, 1));
    meter.set_graduation_pic(pics[0]);
    meter.set_light_pic(pics[1]);
    meter.set_arrow_pic(arrow);
    meter.set_angles(0.f, 0.25f);
    meter.set_radius(4);
    show(true);
    meter.set_val_auto(0.5, 1);

    TestBuffer buf(Coord2D(10, 10));
    draw(meter, buf);
    TestBuffer expected(Coord2D(10, 10));
    pics[0].blit(Rect(0, 0, 10, 10), expected);
    // The light takes the level itself as its opacity, without the logarithm of the LED meter.
    pics[1].blit_alpha(Rect(0, 0, 10, 10), expected, 0.5f);
    // Half of the 0.25 sweep is 0.125 of a turn, or 45 degrees. The needle offset is (4 cos a, -4
    // sin a), and blit_rotate() gets it with both signs reversed.
    const float a = float(0.125 * 2 * M_PI);
    arrow.blit_rotate(-4.f * std::cos(a), 4.f * std::sin(a), Coord2D(10, 10), a, expected);
    EXPECT_EQ(buf.pixels(), expected.pixels());
    // Without this check, two untouched buffers would also pass as equal.
    EXPECT_NE(buf.pixels(), TestBuffer(Coord2D(10, 10)).pixels());

    meter.set_cover_pic(pics[2]);
    TestBuffer covered(Coord2D(10, 10));
    draw(meter, covered);
    // The cover is drawn last, so its picture is the one found.
    EXPECT_EQ(pics.find(covered, 3, 3), 2);
    EXPECT_EQ(meter.get_pic_flags(), 1 | 2 | 4 | 16);
}

struct RailCase
{
    const char* name;
    int         type;
    float       amplitude;
    double      val;
    Rect        src;
};

class VuMeterRailSrc : public MeterFixture<VuMeterRail>,
                       public ::testing::WithParamInterface<RailCase>
{
};

// The source rectangle is the level times the size of the picture along one axis: type 0 takes the
// width, 58 x 0.5 = 29, and type 1 the height, 100 x 0.25 = 25. A negative amplitude measures from
// the far edge, so the same 25 rows start at 75. A level of 1.5 is held at the full height.
TEST_P(VuMeterRailSrc, UncoversThePartOfTheRailForTheLevel)
{
    std::vector<AlphaRGB> pix(58 * 100, bgra(1, 2, 3, 0));
    PicData24             data(Coord2D(58, 100), pix.data());
    Picture               rail;
    rail.set_data(data);
    meter.set_rail_pic(rail);
    meter.set_type(GetParam().type);
    meter.set_amplitude(GetParam().amplitude);
    show(true);
    meter.set_val_auto(GetParam().val, 1);
    TestBuffer buf(Coord2D(10, 10));
    draw(meter, buf);
    EXPECT_EQ(meter.use_rail_pic().get_src_clipper(), GetParam().src);
}

INSTANTIATE_TEST_SUITE_P(
    Meter, VuMeterRailSrc,
    ::testing::Values(RailCase{"HorizontalHalf", 0, 1.f, 0.5, Rect(0, 0, 29, 100)},
                      RailCase{"HorizontalEmpty", 0, 1.f, 0.0, Rect(0, 0, 0, 100)},
                      RailCase{"HorizontalFromTheRight", 0, -1.f, 0.5, Rect(29, 0, 58, 100)},
                      RailCase{"VerticalFromTheTop", 1, 1.f, 0.25, Rect(0, 0, 58, 25)},
                      RailCase{"VerticalFromTheBottom", 1, -1.f, 0.25, Rect(0, 75, 58, 100)},
                      RailCase{"VerticalBeyondFull", 1, 1.f, 1.5, Rect(0, 0, 58, 100)},
                      RailCase{"OtherTypeWhole", 2, 1.f, 0.1, Rect(0, 0, 58, 100)}),
    [](const auto& info) { return std::string(info.param.name); });

using VuMeterRailTest = MeterFixture<VuMeterRail>;

TEST_F(VuMeterRailTest, OtherTypeKeepsTheLastSourceRectangle)
{
    std::vector<AlphaRGB> pix(58 * 100, bgra(1, 2, 3, 0));
    PicData24             data(Coord2D(58, 100), pix.data());
    Picture               rail;
    rail.set_data(data);
    meter.set_rail_pic(rail);
    show(true);
    // No type is set, and the result shows the default: vertical from the top, with 100 x 0.25 =
    // 25 rows.
    meter.set_val_auto(0.25, 1);
    TestBuffer buf(Coord2D(10, 10));
    draw(meter, buf);
    meter.set_type(2);
    // Type 2 uses neither axis, so drawing leaves the rectangle alone: it stays at 25 rows and
    // does not grow to 75.
    meter.set_val_auto(0.75, 1);
    draw(meter, buf);
    EXPECT_EQ(meter.use_rail_pic().get_src_clipper(), Rect(0, 0, 58, 25));
}

}  // namespace
