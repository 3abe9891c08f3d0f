/*
 * Exercises PotBehaviour directly, with one control in a window that logs what is asked of it. A
 * gesture begins with a start call. Mouse moves then change a raw value, the notch rule turns that
 * into a target, and drag glides a value owned by the test towards the clamped target, while
 * attract moves such a value by velocity instead. Times are passed in explicitly, so the tests
 * step the motion without waiting. The last group reads window.up_log to check the order in which
 * mouse capture and timer are taken and given back, also when the window refuses one of them.
 */
#include "PotWindow.h"
#include "support/AllocGuard.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/pot/PotBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

using Log = std::vector<std::string>;

// A plain control at (40, 30) in a window whose timers run on the manual clock; the behaviour
// acts on it. Enhanced mouse mode unless a test says otherwise.
class PotBehaviourFixture : public ::testing::Test
{
protected:
    // With 100 pixels for the whole travel, one primary pixel changes the raw value by 0.01, so
    // pixel counts read as hundredths.
    static constexpr int RANGE = 100;

    void SetUp() override
    {
        ctrl.set_rel_coord(Coord2D(40, 30));
        ctrl.set_box(Rect(0, 0, 20, 20));
        root.push_back(ctrl);
        window.set_ctrl_group_root(root);
        // Gives the control its absolute position (40, 30), on which the release position test
        // depends.
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(0, window.open(nullptr));
    }

    // Primary motions in pixels, one mouse move each.
    void move_primary(const std::vector<int>& a_arr)
    {
        // The secondary motion is 0 here, so the rate 0.5 has no effect on these moves.
        for (const int a : a_arr) { pot.drag_record_mouse_move(a, 0, RANGE, 0.5); }
    }

    // Declaration order matters: members are destroyed in reverse, so pot, which gives back timer
    // and capture in its destructor, goes while ctrl, window and clock still exist.
    tvx::test::ManualClock clock{100.0};
    MouseMode              mode{PersistentMouseSettings::ENHANCED};
    PotWindow              window;
    CtrlGroupItem          root;
    ControlInterface       ctrl;
    PotBehaviour           pot{ctrl};
    std::vector<double>    notches{0, 0.5, 1};
};

// --- Notch rule -------------------------------------------------------------------------------

struct NotchRow
{
    const char* name;
    // Value before clamping to 0..1, so a row may go past the ends.
    double      raw;
    double      target;
};

// One drag up from 0.5 and back: 0.5 is left once the clamped raw value is three times closer
// to 1 and taken again once it is three times closer to 0.5.
const NotchRow notch_path[] = {{"Start", 0.5, 0.5},
                               {"BelowUpperEdge", 0.875, 0.5},
                               {"PastUpperEdge", 0.8751, 1.0},
                               {"OvershootClamped", 1.3, 1},
                               {"Back", 0.7, 1.0},
                               {"AtLowerEdge", 0.625, 1.0},
                               {"PastLowerEdge", 0.6249, 0.5}};

// The rows form one path and cannot be reordered, because each result depends on the target left
// by the row before. At 0.875 the distances are 0.375 to 0.5 and 0.125 to 1, exactly three times,
// which is not yet enough to jump. Coming back, 0.7 is already nearer to 0.5 but keeps 1.0, since
// 0.3 is less than 3 * 0.2.
TEST_F(PotBehaviourFixture, NotchesNeedThreeTimesCloserToJump)
{
    pot.set_notch_list(notches);
    ASSERT_EQ(0, pot.start_dragging(0.5));
    for (const NotchRow& row : notch_path)
    {
        pot.drag_set_target_val(row.raw);
        EXPECT_DOUBLE_EQ(row.target, pot.get_target_val()) << row.name;
    }
}

TEST_F(PotBehaviourFixture, PrimaryDragSnapsThroughNotches)
{
    // The same rule reached through pixels. The raw value keeps adding up independently of the
    // snapped target: after the jump to 1.0, 25 pixels back lead from raw 0.88 to 0.63, not from
    // 1.0 to 0.75.
    pot.set_notch_list(notches);
    ASSERT_EQ(0, pot.start_dragging(0.5));
    move_primary(std::vector<int>(37, 1));  // raw 0.87
    EXPECT_DOUBLE_EQ(0.5, pot.get_target_val());
    move_primary({1});  // raw 0.88
    EXPECT_DOUBLE_EQ(1.0, pot.get_target_val());
    move_primary({-25});  // raw 0.63
    EXPECT_DOUBLE_EQ(1.0, pot.get_target_val());
    move_primary({-1});  // raw 0.62
    EXPECT_DOUBLE_EQ(0.5, pot.get_target_val());
}

// An empty list is not the same as no list: there is no notch to go to, so the target stays at its
// start while the raw value still follows the mouse, 0.3 + 0.4 + 0.2 = 0.9.
TEST_F(PotBehaviourFixture, EmptyNotchListKeepsTarget)
{
    const std::vector<double> none;
    pot.set_notch_list(none);
    ASSERT_EQ(0, pot.start_dragging(0.3));
    move_primary({40, 20});
    EXPECT_DOUBLE_EQ(0.9, pot.get_raw_val());
    EXPECT_DOUBLE_EQ(0.3, pot.get_target_val());
    // The second argument is the current target, which is kept when no notch can replace it.
    pot.find_nearest_notch(0.8, 0.3);
    EXPECT_DOUBLE_EQ(0.3, pot.get_target_val());
}

// A target beyond an end, left there by a secondary drag, must not fall to the far end.
TEST_F(PotBehaviourFixture, EmptyNotchListKeepsATargetBeyondTheEnds)
{
    const std::vector<double> none;
    pot.set_notch_list(none);
    ASSERT_EQ(0, pot.start_dragging(0.3));
    for (const double t : {1.4, -0.2})
    {
        pot.find_nearest_notch(0.8, t);
        EXPECT_DOUBLE_EQ(t, pot.get_target_val());
    }
    // The loop ended with target -0.2, so the clamp gives the lower end; the next call does the
    // same for the upper end.
    EXPECT_DOUBLE_EQ(0.0, pot.get_final_val());
    pot.find_nearest_notch(0.8, 1.4);
    EXPECT_DOUBLE_EQ(1.0, pot.get_final_val());
}

// --- Raw value and target ------------------------------------------------------------------

struct RawRow
{
    const char*      name;
    double           start;
    std::vector<int> moves;  // primary pixels, range 100
    double           raw;
};

// At 1.0, 40 pixels outwards give 1.4, but the first move back restarts from the end: 1.0 - 0.1 =
// 0.9, not 1.3. Likewise at the bottom, -0.3 is dropped and 10 pixels give 0.1. The control
// therefore reacts at once when the hand turns round.
const RawRow raw_rows[] = {
    {"ReboundAtTop", 1.0, {20, 20, -10}, 0.9},
    {"OvershootKeptOutwards", 1.0, {20, 20}, 1.4},
    {"ReboundAtBottom", 0.0, {-30, 10}, 0.1},
    {"Inside", 0.5, {10, -30}, 0.3},
};

class PotBehaviourRaw : public PotBehaviourFixture, public ::testing::WithParamInterface<RawRow>
{
};

TEST_P(PotBehaviourRaw, OvershootIsForgottenWhenMotionTurns)
{
    ASSERT_EQ(0, pot.start_dragging(GetParam().start));
    move_primary(GetParam().moves);
    EXPECT_NEAR(GetParam().raw, pot.get_raw_val(), 1e-12);
    // Without notches the target is the raw value itself.
    EXPECT_DOUBLE_EQ(pot.get_raw_val(), pot.get_target_val());
}

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PotBehaviourRaw, ::testing::ValuesIn(raw_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PotBehaviourFixture, FinalValueClampsTarget)
{
    struct Row
    {
        double target;
        double final_val;
    };
    // NaN must also come out as a number within 0..1, here the upper end, so that it does not
    // spread into the control's value.
    const Row rows[] = {
        {1.4, 1.0}, {-0.2, 0.0}, {0.25, 0.25}, {std::numeric_limits<double>::quiet_NaN(), 1.0}};
    for (const Row& row : rows)
    {
        pot.drag_set_target_val(row.target);
        EXPECT_DOUBLE_EQ(row.final_val, pot.get_final_val()) << row.target;
    }
}

TEST_F(PotBehaviourFixture, SecondaryAxisSnapsFor16PixelsThenFollows)
{
    pot.set_notch_list(notches);
    ASSERT_EQ(0, pot.start_dragging(0.5));
    // Secondary rate 0.5: 4 pixels move the raw value by 0.02.
    for (int i = 0; i < 4; ++i) { pot.drag_record_mouse_move(0, 4, RANGE, 0.5); }
    EXPECT_EQ(1, pot.get_axis());
    EXPECT_EQ(16, pot.get_secondary_travel());
    EXPECT_NEAR(0.58, pot.get_raw_val(), 1e-12);
    EXPECT_DOUBLE_EQ(0.5, pot.get_target_val());
    // Past 16 pixels the raw value restarts from the snapped target.
    pot.drag_record_mouse_move(0, 4, RANGE, 0.5);
    // 0.5 + 0.02, not 0.58 + 0.02: without the restart the target would jump by 0.10 as soon as
    // snapping ends.
    EXPECT_NEAR(0.52, pot.get_raw_val(), 1e-12);
    EXPECT_NEAR(0.52, pot.get_target_val(), 1e-12);
    pot.drag_record_mouse_move(0, 4, RANGE, 0.5);
    EXPECT_NEAR(0.54, pot.get_target_val(), 1e-12);
    // Back on the primary axis the travel restarts and snapping holds again.
    pot.drag_record_mouse_move(10, 0, RANGE, 0.5);
    EXPECT_EQ(0, pot.get_axis());
    EXPECT_EQ(0, pot.get_secondary_travel());
    // The raw value continues from 0.54 by 10 primary pixels, while the target no longer follows
    // it.
    EXPECT_NEAR(0.64, pot.get_raw_val(), 1e-12);
    EXPECT_NEAR(0.54, pot.get_target_val(), 1e-12);
}

TEST_F(PotBehaviourFixture, SlantedMotionKeepsPrimaryAxis)
{
    ASSERT_EQ(0, pot.start_dragging(0.5));
    // atan(10 / 4) is above 3 pi / 8 and above pi / 8: no switch.
    for (int i = 0; i < 5; ++i) { pot.drag_record_mouse_move(10, 4, RANGE, 0.5); }
    // Only the 10 pixel part counts on the primary axis: five moves of 0.10 lead from 0.5 to 1.0,
    // and the 4 pixel part adds nothing.
    EXPECT_EQ(0, pot.get_axis());
    EXPECT_NEAR(1.0, pot.get_raw_val(), 1e-12);
}

// Motion is scaled by the range, so a range of 0 must leave both values as they were instead of
// producing an infinite or NaN value.
TEST_F(PotBehaviourFixture, ZeroRangeDropsMotion)
{
    ASSERT_EQ(0, pot.start_dragging(0.5));
    pot.drag_record_mouse_move(10, 0, 0, 0.5);
    EXPECT_DOUBLE_EQ(0.5, pot.get_raw_val());
    EXPECT_DOUBLE_EQ(0.5, pot.get_target_val());
}

TEST_F(PotBehaviourFixture, CompatibleModeFirstMoveOnlyRecordsPosition)
{
    // Replaces the fixture's enhanced mode for this test. Moves are now positions instead of
    // motions, so each one counts by its difference from the last recorded position, and the first
    // has nothing to be compared with.
    MouseMode compat(PersistentMouseSettings::COMPATIBLE);
    ASSERT_EQ(0, pot.start_dragging(0.5));
    EXPECT_EQ("capture 0", window.up_log.front());
    pot.drag_record_mouse_move(-50, 10, RANGE, 0);
    EXPECT_DOUBLE_EQ(0.5, pot.get_raw_val());
    pot.drag_record_mouse_move(-40, 10, RANGE, 0);  // 10 pixels up
    EXPECT_NEAR(0.6, pot.get_raw_val(), 1e-12);
    pot.drag_record_mouse_move(0, 0, RANGE, 0);  // ignored, not a jump of 40 pixels
    EXPECT_NEAR(0.6, pot.get_raw_val(), 1e-12);
    // The ignored move was not recorded either: from -40 to -35 is 5 pixels, hence 0.65.
    pot.drag_record_mouse_move(-35, 10, RANGE, 0);
    EXPECT_NEAR(0.65, pot.get_raw_val(), 1e-12);
}

// --- Glide ----------------------------------------------------------------------------------

TEST_F(PotBehaviourFixture, GlideIsFirstOrderLowPassAndLandsExactly)
{
    ASSERT_EQ(0, pot.start_dragging(0.0));
    pot.drag_set_target_val(1.0);
    double       v  = 0;
    const double t0 = clock.now();
    const double dt = (t0 + 0.03) - t0;  // as the clock's double sees it
    // One step covers the fraction 1 - exp(-2 pi * 3 * dt) of the distance, about 0.43 for 0.03 s.
    // The result tells whether the value changed.
    EXPECT_TRUE(pot.drag(v, t0 + 0.03));
    EXPECT_DOUBLE_EQ(1 - std::exp(-2 * std::numbers::pi * 3.0 * dt), v);
    EXPECT_TRUE(pot.is_moving());

    pot.drag_set_target_val(0.5);
    // Closer than 1e-6 to the target, the glide lands on it exactly instead of approaching it for
    // ever. That step still reports a change; the next one has nothing left to do and ends the
    // movement.
    double w = 0.5 - 0.9e-6;
    EXPECT_TRUE(pot.drag(w, clock.now() + 0.06));
    EXPECT_EQ(0.5, w);
    EXPECT_FALSE(pot.drag(w, clock.now() + 0.09));
    EXPECT_FALSE(pot.is_moving());
}

TEST_F(PotBehaviourFixture, GlideSpeedsUpWhileDistanceShrinksFast)
{
    // The hardness is the base frequency of the low-pass. When the distance falls below the
    // previous one divided by 1.5, the frequency is multiplied by their ratio: 2 * 1 / 0.5 = 4.
    pot.set_notch_hardness(2.0);
    ASSERT_EQ(0, pot.start_dragging(0.0));
    pot.drag_set_target_val(1.0);
    double       v  = 0;
    const double t0 = clock.now();
    pot.drag(v, t0 + 0.03);  // previous distance 1
    // A fresh value instead of v sets the remaining distance to a known 0.5.
    double       w  = 0.5;   // distance 0.5 < 1 / 1.5
    const double f  = 2.0 * 1.0 / 0.5;
    const double dt = (t0 + 0.06) - (t0 + 0.03);
    const double ex = 0.5 + (1 - std::exp(-2 * std::numbers::pi * f * dt)) * 0.5;
    pot.drag(w, t0 + 0.06);
    EXPECT_DOUBLE_EQ(ex, w);
}

TEST_F(PotBehaviourFixture, GlideClampsOutsideTarget)
{
    ASSERT_EQ(0, pot.start_dragging(0.9));
    // 0.9 + 0.5 puts the target at 1.4. The glide heads for the clamped end and stops at exactly
    // 1.0, while the stored target keeps its overshoot.
    move_primary({50});
    double v = 0.9;
    for (int i = 1; i < 100; ++i) { pot.drag(v, clock.now() + 0.03 * i); }
    EXPECT_EQ(1.0, v);
    EXPECT_NEAR(1.4, pot.get_target_val(), 1e-12);
}

// --- Attraction ------------------------------------------------------------------------------

TEST_F(PotBehaviourFixture, AttractionBrakesAtRate8ToExactlyZero)
{
    ASSERT_EQ(0, pot.start_attracting(0));
    pot.attract_set_uniform_mvt();
    EXPECT_TRUE(pot.is_attract_mvt_uniform());
    double v = 0.2;
    // Uniform movement takes the requested speed at once, which gives the braking part below a
    // known velocity to start from.
    pot.attract(v, clock.now() + 0.03, 0.5);
    EXPECT_DOUBLE_EQ(0.5, pot.get_velocity());
    // A new attraction keeps the velocity but not the uniform movement.
    ASSERT_EQ(0, pot.start_attracting(0));
    EXPECT_FALSE(pot.is_attract_mvt_uniform());
    EXPECT_DOUBLE_EQ(0.5, pot.get_velocity());
    double t        = clock.now();
    double vel      = 0.5;
    v               = 0.2;
    const double dt = (t + 0.03) - t;
    t += 0.03;
    pot.attract(v, t, 0);
    // Without uniform movement, speed 0 brakes: one step of 0.03 s leaves 1 - 8 * 0.03 = 0.76 of
    // the velocity, so 0.5 becomes 0.38.
    EXPECT_DOUBLE_EQ(vel * (1 - 8 * dt), pot.get_velocity());
    int n = 0;
    // The step limit keeps the test from hanging if the velocity never reaches zero; about 48
    // steps are expected.
    while (pot.get_velocity() != 0 && n < 1000)
    {
        vel = pot.get_velocity();
        t += 0.03;
        pot.attract(v, t, 0);
        ++n;
    }
    // vel is the last velocity before zero. One more factor 0.76 took it below 1e-6, where it is
    // cut to zero, so it cannot have been larger than 1e-6 / 0.76.
    EXPECT_LT(std::fabs(vel), 1e-6 / 0.76 + 1e-12);
    EXPECT_EQ(0.0, pot.get_velocity());
    EXPECT_LT(n, 100);
}

TEST_F(PotBehaviourFixture, UniformAttractionKeepsVelocityAtSpeedZero)
{
    ASSERT_EQ(0, pot.start_attracting(0));
    pot.attract_set_uniform_mvt();
    double v = 0.2;
    pot.attract(v, clock.now() + 0.1, 0.5);
    EXPECT_NEAR(0.25, v, 1e-12);
    // In uniform movement speed 0 does not brake: the value goes on by 0.5 * 0.1, from 0.25 to
    // 0.3.
    EXPECT_TRUE(pot.attract(v, clock.now() + 0.2, 0));
    EXPECT_DOUBLE_EQ(0.5, pot.get_velocity());
    EXPECT_NEAR(0.3, v, 1e-12);
}

TEST_F(PotBehaviourFixture, RampedAttractionApproachesSpeedFromBelow)
{
    ASSERT_EQ(0, pot.start_attracting(0));
    double v = 0.5;
    pot.attract(v, clock.now() + 0.5, 1.0);
    // (8 - 0) / 64 per second over 0.5 s.
    EXPECT_DOUBLE_EQ(0.0625, pot.get_velocity());
    // The whole step is travelled at the velocity reached at its end.
    EXPECT_DOUBLE_EQ(0.5 + 0.5 * 0.0625, v);
}

TEST_F(PotBehaviourFixture, BoundedAttractionStopsAtTarget)
{
    // The value may run from 0.2 to 0.6 only. At 0.03 a step the 14th step would pass 0.6; it
    // stops there exactly, and the remaining steps change nothing.
    ASSERT_EQ(0, pot.start_attracting_with_target_val(0.2, 0.6));
    pot.attract_set_uniform_mvt();
    double v = 0.2;
    double t = clock.now();
    for (int i = 0; i < 100; ++i)
    {
        t += 0.03;
        pot.attract(v, t, 1.0);
    }
    EXPECT_EQ(0.6, v);
    EXPECT_EQ(0.0, pot.get_velocity());
    EXPECT_FALSE(pot.is_moving());
}

TEST_F(PotBehaviourFixture, UnboundedAttractionStopsAtEnds)
{
    // Equal start and target values set no bound, so only the ends 0 and 1 stop the movement. One
    // second at -2 would lead to -1.5; the value is held at 0 and the velocity dropped.
    ASSERT_EQ(0, pot.start_attracting_with_target_val(0.5, 0.5));
    pot.attract_set_uniform_mvt();
    double v = 0.5;
    pot.attract(v, clock.now() + 1.0, -2.0);
    EXPECT_EQ(0.0, v);
    EXPECT_EQ(0.0, pot.get_velocity());
}

// --- Messages ---------------------------------------------------------------------------------

TEST_F(PotBehaviourFixture, DragTakesCaptureAndTimerUntilStop)
{
    ASSERT_EQ(0, pot.start_dragging(0.5));
    // Capture is asked for before the timer, so a refused capture leaves nothing to undo.
    EXPECT_EQ(Log({"capture 2", "set 0.03"}), window.up_log);
    EXPECT_EQ(&ctrl, window.get_mouse_capturer());
    EXPECT_EQ(1, window.nbr_timers());
    EXPECT_EQ(PotBehaviour::Mode_DRAGGING, pot.get_mode());
    EXPECT_GE(pot.get_timer_id(), 0);
    pot.stop();
    // Stopping gives back in reverse order, the timer first.
    EXPECT_EQ(Log({"capture 2", "set 0.03", "clear", "release"}), window.up_log);
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    EXPECT_EQ(-1, pot.get_timer_id());
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_mode());
}

TEST_F(PotBehaviourFixture, RefusedTimerReleasesCaptureAlreadyTaken)
{
    // The window's error code is passed on to the caller. No clear is logged because no timer was
    // ever obtained, only the capture has to go back.
    window.timer_answer = -7;
    EXPECT_EQ(-7, pot.start_dragging(0.5));
    EXPECT_EQ(Log({"capture 2", "set 0.03", "release"}), window.up_log);
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_mode());
    EXPECT_EQ(-1, pot.get_timer_id());
    window.up_log.clear();
    EXPECT_EQ(-7, pot.start_attracting(0.5));
    EXPECT_EQ(Log({"capture 0", "set 0.03", "release"}), window.up_log);
}

TEST_F(PotBehaviourFixture, RefusedCaptureAsksNoTimer)
{
    // The first request fails, so the timer must not be asked for and the behaviour stays idle.
    window.capture_answer = -3;
    EXPECT_EQ(-3, pot.start_dragging(0.5));
    EXPECT_EQ(Log({"capture 2"}), window.up_log);
    EXPECT_EQ(PotBehaviour::Mode_IDLE, pot.get_mode());
}

TEST_F(PotBehaviourFixture, ReleasePositionPutsCursorBackOnce)
{
    ASSERT_EQ(0, pot.start_dragging(0.5));
    // Relative to the control: with the control at (40, 30) the cursor returns to (45, 37).
    pot.set_mouse_release_pos(Coord2D(5, 7));
    pot.stop_mouse_capture();
    pot.stop_mouse_capture();  // nothing more
    EXPECT_EQ(Log({"capture 2", "set 0.03", "release 45,37"}), window.up_log);
    EXPECT_EQ(1, window.nbr_timers());  // the glide goes on
    // The position was used up by the first release, so this gesture ends with a plain release.
    ASSERT_EQ(0, pot.start_attracting(0.5));
    pot.stop();
    EXPECT_EQ("release", window.up_log.back());
}

TEST_F(PotBehaviourFixture, LostCaptureSendsNoRelease)
{
    ASSERT_EQ(0, pot.start_dragging(0.5));
    // The capture already belongs to someone else or to nobody, so stop may only clear the timer;
    // a release could end another control's capture.
    pot.mouse_capture_lost();
    pot.stop();
    EXPECT_EQ(Log({"capture 2", "set 0.03", "clear"}), window.up_log);
}

TEST_F(PotBehaviourFixture, DestructionStopsGesture)
{
    {
        // A second behaviour on the same control, destroyed by the end of the block in the middle
        // of its drag.
        PotBehaviour other(ctrl);
        ASSERT_EQ(0, other.start_dragging(0.5));
    }
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
}

TEST_F(PotBehaviourFixture, MovesAndStepsAllocateNothing)
{
    pot.set_notch_list(notches);
    ASSERT_EQ(0, pot.start_dragging(0.5));
    double                v = 0.5;
    // Counting starts after the notch list and the gesture are set up, so only the repeated calls
    // are measured. The mixed motions reach both axes.
    tvx::test::AllocGuard guard;
    for (int i = 0; i < 50; ++i)
    {
        pot.drag_record_mouse_move(i % 7, 3 - i % 5, RANGE, 0.5);
        pot.drag(v, clock.now() + 0.03 * i);
        pot.attract(v, clock.now() + 0.03 * i, 0.5);
    }
    EXPECT_EQ(0u, guard.get_count());
}

}  // namespace
}  // namespace pengui::test
