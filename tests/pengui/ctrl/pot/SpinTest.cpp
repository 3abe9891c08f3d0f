/*
 * Operates a Spin through mouse messages and timer ticks and reads back its value, its pictures
 * and the requests logged by the window. A press on an outer button steps the value once, then
 * takes the capture and a timer whose ticks repeat the step in stages; a press on the handle drags
 * instead and needs no timer. Release, lost capture, a veto or destruction must each end the
 * action without leaving a timer or capture behind. The shown picture is found by redrawing the
 * control and recognising the colour at one point.
 */
#include "PicFixture.h"
#include "PotFixture.h"
#include "SolidPic.h"

#include "pengui/ctrl/pot/Spin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pengui::test::spin_test
{
namespace
{

const AlphaRGB GREY = bgra(128, 128, 128, 0);

// Up button on rows 0..9, handle on rows 10..19, down button on rows 20..29, all 10 wide;
// picture i of the set has its own colour.
class SpinTest : public PotFixture<Spin>
{
protected:
    SpinTest()
    {
        pot.set_box(Rect(0, 0, 10, 30));
        pot.set_button_up_pic_up(at(0, 0));
        pot.set_button_up_pic_down(at(1, 0));
        pot.set_button_center_pic_up(at(2, 10));
        pot.set_button_center_pic_down(at(3, 10));
        pot.set_button_down_pic_up(at(4, 20));
        pot.set_button_down_pic_down(at(5, 20));
    }

    // The picture shown at (x, y) of the spin.
    int shown_at(int x, int y)
    {
        TestBuffer buf(Coord2D(10, 30), GREY);
        // The area is the spin's place in the window, while the buffer is only as large as the
        // spin, so x and y count from its own corner.
        Redraw     m(buf, Rect(POS.x, POS.y, POS.x + 10, POS.y + 30));
        pot.send_message(m);
        return pics.find(buf, x, y);
    }

    // Sends the click straight to the spin, so even a point outside its box reaches it. The result
    // is the spin's own answer: 1 when it takes the click, 0 when disabled.
    int press_at(const Coord2D& rel)
    {
        const Coord2D p = POS + rel;
        MouseClick    m(Rect(p, Coord2D(1, 1)), p, MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                        MouseMessage::RELEASED);
        return pot.send_message(m);
    }

    // Picture i placed with its top at row top.
    Picture at(int i, int top) const
    {
        Picture p = pics[i];
        // A negative hot spot moves the picture down by top rows. Only the copy is changed, so the
        // set can be reused.
        p.set_hot(Coord2D(0, -top));
        return p;
    }

    // Pictures 0 to 5 are the buttons; 6 is spare for the selection and highlight test.
    SolidPics pics{7};
};

// --- Stepping -------------------------------------------------------------------------------

struct StepRow
{
    const char* name;
    bool        notches;
    double      val;
    // The sign gives the direction. With notches the amount is turned into a whole number of
    // notches.
    double      step;
    double      result;
};

// With five notches a step of 0.25 counts as one notch, -0.4 as two and 0.001 as none. A value
// between notches is first taken up to the next one: 0.6 counts as 0.75, and one notch more gives
// 1.0. Without a list the amount is simply added.
const StepRow step_rows[] = {
    {"NotchUp", true, 0.5, 0.25, 0.75},          {"BetweenSnapsUp", true, 0.6, 0.25, 1.0},
    {"TopStays", true, 1.0, 0.25, 1.0},          {"BottomStays", true, 0.0, -0.25, 0.0},
    {"SmallStepNoNotch", true, 0.5, 0.001, 0.5}, {"TwoNotchesDown", true, 0.75, -0.4, 0.25},
    {"Free", false, 0.3, -0.001, 0.299},
};

class SpinStep : public SpinTest, public ::testing::WithParamInterface<StepRow>
{
};

TEST_P(SpinStep, StepsByNotchOrAmount)
{
    const std::vector<double> notches{0, 0.25, 0.5, 0.75, 1};
    if (GetParam().notches) { pot.set_notch_list(notches); }
    EXPECT_NEAR(GetParam().result, pot.step_val(GetParam().val, GetParam().step), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpinStep, ::testing::ValuesIn(step_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinTest, NotchNumberAndEmptyList)
{
    const std::vector<double> notches{0, 0.25, 0.5, 0.75, 1};
    pot.set_notch_list(notches);
    // The number is the index of the first notch not below the value, so 0.6 gives 3, and a value
    // above them all gives 5, one past the last index.
    EXPECT_EQ(0, pot.notch_nbr(-1));
    EXPECT_EQ(2, pot.notch_nbr(0.5));
    EXPECT_EQ(3, pot.notch_nbr(0.6));
    EXPECT_EQ(5, pot.notch_nbr(1.5));
    const std::vector<double> none;
    pot.set_notch_list(none);
    EXPECT_EQ(0, pot.notch_nbr(0.6));
    // An empty list allows no step at all; only removing the list brings back free stepping.
    EXPECT_EQ(0.6, pot.step_val(0.6, 0.25));
    pot.remove_notch_list();
    EXPECT_EQ(0.85, pot.step_val(0.6, 0.25));
}

// --- Buttons and repeat -----------------------------------------------------------------------

TEST_F(SpinTest, DefaultRepeatSchedule)
{
    // The press itself makes the first step of 0.001; the timer only serves the repeats.
    EXPECT_EQ(1, press_at(Coord2D(5, 5)));
    EXPECT_NEAR(0.501, pot.get_val(), 1e-12);
    EXPECT_EQ(Log({"capture 0", "set 0.1"}), window.up_log);
    EXPECT_EQ(1, shown_at(5, 5));  // up pressed
    // Ticks at 0.1 s: nothing until past 0.5 s, the stage changes at 0.6 without a step.
    for (int i = 1; i <= 6; ++i) { tick(0.1); }
    EXPECT_EQ(1, pot.get_repeat_stage());
    EXPECT_NEAR(0.501, pot.get_val(), 1e-12);
    // Ticks 7 to 20 are 14 steps: 0.501 + 0.014.
    for (int i = 7; i <= 20; ++i) { tick(0.1); }  // up to 2.0 s: 0.001 a tick
    EXPECT_EQ(1, pot.get_repeat_stage());
    EXPECT_NEAR(0.515, pot.get_val(), 1e-9);
    window.up_log.clear();
    tick(0.1);  // 2.1 s: both steps, and the timer is replaced
    EXPECT_EQ(2, pot.get_repeat_stage());
    // This one tick adds 0.001 from the slow stage and 0.005 from the fast one.
    EXPECT_NEAR(0.521, pot.get_val(), 1e-9);
    EXPECT_EQ(Log({"clear", "set 0.03"}), window.up_log);
    for (int i = 0; i < 4; ++i) { tick(0.03); }
    EXPECT_NEAR(0.541, pot.get_val(), 1e-9);
    // One request from the stage change and one for each of the four fast ticks, yet only one
    // timer exists at a time.
    EXPECT_EQ(5, count_of(window.up_log, "set 0.03"));
    EXPECT_EQ(1, window.nbr_timers());
    release();
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    EXPECT_EQ(0, shown_at(5, 5));
    EXPECT_EQ(0, pot.get_repeat_stage());
}

TEST_F(SpinTest, DownButtonStepsDownAndClamps)
{
    // Less than one step above the lower end, so the step must stop at 0 rather than go to
    // -0.0005.
    pot.set_val_auto(0.0005, 1);
    press_at(Coord2D(5, 25));
    EXPECT_EQ(0.0, pot.get_val());
    EXPECT_EQ(5, shown_at(5, 25));
    EXPECT_EQ(2, shown_at(5, 15));  // handle released
    release();
    EXPECT_EQ(4, shown_at(5, 25));
}

struct StageRow
{
    const char* name;
    int         ticks;  // of 0.1 s, then 0.03 s past 2 s
};

// Each row stops in another stage: 0.2 s is before the first repeat, 1.0 s is in the slow repeat,
// and 25 ticks go past 2 s into the fast one.
const StageRow stage_rows[] = {{"Waiting", 2}, {"Quick", 10}, {"VeryQuick", 25}};

class SpinRelease : public SpinTest, public ::testing::WithParamInterface<StageRow>
{
};

TEST_P(SpinRelease, ReleaseAtAnyStageEndsAction)
{
    press_at(Coord2D(5, 5));
    // The first 21 ticks last 0.1 s and reach 2.1 s, where the spin itself changes to the 0.03 s
    // timer.
    for (int i = 0; i < GetParam().ticks; ++i) { tick(i < 21 ? 0.1 : 0.03); }
    release();
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    EXPECT_EQ(0, pot.get_button_state());
    EXPECT_EQ(0, pot.get_repeat_stage());
    EXPECT_EQ(0, shown_at(5, 5));
}

INSTANTIATE_TEST_SUITE_P(Rows, SpinRelease, ::testing::ValuesIn(stage_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinTest, RefusedTimerGivesOneStepAndNoRepeat)
{
    // Without a timer the press still counts as a single click, and the capture is held until the
    // button is released.
    window.timer_answer = -2;
    press_at(Coord2D(5, 5));
    EXPECT_NEAR(0.501, pot.get_val(), 1e-12);
    EXPECT_EQ(-1, pot.get_timer_id());
    for (int i = 0; i < 30; ++i) { tick(0.1); }
    EXPECT_NEAR(0.501, pot.get_val(), 1e-12);
    release();
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
}

TEST_F(SpinTest, RefusedTimerInFastStageEndsRepeatUntilRelease)
{
    press_at(Coord2D(5, 5));
    for (int i = 1; i <= 20; ++i) { tick(0.1); }
    window.timer_answer = -1;
    window.up_log.clear();
    tick(0.1);  // stage 2: the old timer goes, the new one is refused
    EXPECT_EQ(Log({"clear", "set 0.03"}), window.up_log);
    EXPECT_EQ(0, window.nbr_timers());
    // Read after the stage change, whose steps were still made; from here on no timer is left to
    // change the value.
    const double val = pot.get_val();
    for (int i = 0; i < 10; ++i) { tick(0.03); }
    EXPECT_EQ(val, pot.get_val());
    release();
    // Release runs the whole ending, so a clear is sent although the timer has already gone.
    EXPECT_EQ(Log({"clear", "set 0.03", "clear", "release"}), window.up_log);
    EXPECT_EQ(-1, pot.get_timer_id());
    EXPECT_FALSE(pot.is_captured());
}

TEST_F(SpinTest, VetoEndsRepeat)
{
    // The step is refused, so the value stays at 0.5, and the action ends at once instead of
    // asking again at each tick.
    spy.veto = true;
    press_at(Coord2D(5, 5));
    EXPECT_EQ(0.5, pot.get_val());
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_FALSE(pot.is_captured());
}

TEST_F(SpinTest, ClickOnNoPictureOnlyRedraws)
{
    // Flushes pending redraws, so that an update found afterwards can only come from the click.
    window.idle();
    EXPECT_EQ(1, press_at(Coord2D(5, 40)));
    EXPECT_TRUE(window.use_rect_mgr().is_update_needed());
    EXPECT_TRUE(window.up_log.empty());
    EXPECT_EQ(0.5, pot.get_val());
    pot.disable();
    window.idle();
    EXPECT_EQ(0, press_at(Coord2D(5, 5)));
    EXPECT_TRUE(window.use_rect_mgr().is_update_needed());
    EXPECT_EQ(0.5, pot.get_val());
}

TEST_F(SpinTest, OverlapGoesToHandleOnlyWhenOnTop)
{
    // Rows 5 to 9 now belong to both the up button and the handle. The click must go to whichever
    // is drawn on top, otherwise the user would press something hidden.
    pot.set_button_center_pic_up(at(2, 5));  // rows 5..14, over the up button
    pot.set_button_center_pic_down(at(3, 5));
    press_at(Coord2D(5, 7));
    EXPECT_EQ(Spin::ButtonState_CENTER, pot.get_button_state());
    EXPECT_EQ(3, shown_at(5, 7));
    release();
    pot.set_handle_on_top(false);
    press_at(Coord2D(5, 7));
    EXPECT_EQ(Spin::ButtonState_UP, pot.get_button_state());
    EXPECT_EQ(1, shown_at(5, 7));  // the up button is drawn over the handle
    release();
    press_at(Coord2D(5, 12));  // the handle alone
    EXPECT_EQ(Spin::ButtonState_CENTER, pot.get_button_state());
}

// --- Handle ---------------------------------------------------------------------------------

TEST_F(SpinTest, HandleDragsByMotionInEnhancedMode)
{
    press_at(Coord2D(5, 15));
    EXPECT_EQ(Log({"capture 2"}), window.up_log);
    // In enhanced mode moves are motions: 18 pixels up give 0.1, so the whole travel is 180
    // pixels, and 9 pixels down take back 0.05.
    move(Coord2D(0, -18));
    EXPECT_NEAR(0.6, pot.get_val(), 1e-12);
    move(Coord2D(0, 9));
    EXPECT_NEAR(0.55, pot.get_val(), 1e-12);
    release();
    EXPECT_EQ(0, pot.get_button_state());
    // After release the same motion must not change the value.
    move(Coord2D(0, -18));
    EXPECT_NEAR(0.55, pot.get_val(), 1e-12);
}

struct FirstMoveRow
{
    const char* name;
    bool        notches;
    double      start;
    double      after_first;
};

// 0.3 is 0.2 away from notch 0.5 and 0.3 away from notch 0, so it snaps up even though the mouse
// has not moved the raw value.
const FirstMoveRow first_move_rows[] = {
    {"Free", false, 0.3, 0.3},
    {"SnapsUp", true, 0.3, 0.5},
};

class SpinFirstMove : public SpinTest, public ::testing::WithParamInterface<FirstMoveRow>
{
};

TEST_P(SpinFirstMove, CompatibleModeFirstMoveHasNoMotion)
{
    MouseMode                 compat(PersistentMouseSettings::COMPATIBLE);
    const std::vector<double> notches{0, 0.5, 1};
    if (GetParam().notches) { pot.set_notch_list(notches); }
    pot.set_val_auto(GetParam().start, 1);
    press_at(Coord2D(5, 15));
    EXPECT_EQ("capture 0", window.up_log.front());
    // One pixel below the press point. This move only sets the reference; counted as motion it
    // would change the value by 1 / 180, far more than the tolerance.
    move(POS + Coord2D(5, 16));
    EXPECT_NEAR(GetParam().after_first, pot.get_val(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpinFirstMove, ::testing::ValuesIn(first_move_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinTest, CompatibleModeDragsByPositionDifference)
{
    MouseMode compat(PersistentMouseSettings::COMPATIBLE);
    press_at(Coord2D(5, 15));
    move(POS + Coord2D(5, 16));
    move(POS + Coord2D(5, 7));
    // Only the 9 pixels between the two moves count, giving 0.05; measured from the press point it
    // would be 8.
    EXPECT_NEAR(0.55, pot.get_val(), 1e-12);
}

TEST_F(SpinTest, LostCaptureEndsAction)
{
    press_at(Coord2D(5, 5));
    MessageHandlerInterface& other = root;
    // The spin loses the capture to another handler. It must end its repeat but leave the new
    // capturer in place.
    window.capture_mouse(other, MouseCapture::ABSOLUTE, nullptr);
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(0, pot.get_button_state());
    EXPECT_EQ(&other, window.get_mouse_capturer());
}

TEST_F(SpinTest, DrawsSelectionWithoutActivationAndHighlights)
{
    // The selection picture lies over the up button and shows although the spin was never
    // activated.
    pot.set_selection_pic(at(6, 0));
    EXPECT_EQ(6, shown_at(5, 5));
    pot.remove_selection_pic();
    pot.set_highlight_pic(1, at(6, 10));
    // Setting a highlight picture changes nothing until that button is highlighted.
    EXPECT_EQ(2, shown_at(5, 15));
    pot.highlight(1, true);
    EXPECT_EQ(6, shown_at(5, 15));
}

TEST_F(SpinTest, DestroyedDuringRepeatLeavesNothingBehind)
{
    // Held by pointer so that it can be destroyed while its button is still down.
    auto other = std::make_unique<Spin>();
    other->set_box(Rect(0, 0, 10, 10));
    other->set_button_up_pic_up(at(0, 0));
    root.push_back(*other);
    root.refresh_coord(Coord2D(0, 0));
    // press_at works on the fixture's spin only, so this one gets its own click, at (0, 0) plus 5
    // pixels.
    MouseClick m(Rect(5, 5, 6, 6), Coord2D(5, 5), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                 MouseMessage::RELEASED);
    other->send_message(m);
    ASSERT_EQ(1, window.nbr_timers());
    ASSERT_EQ(other.get(), window.get_mouse_capturer());
    // Taken out of the group first, so the window's controls no longer refer to it when it is
    // destroyed.
    root.erase(*other);
    other.reset();
    EXPECT_EQ(0, window.nbr_timers());
    EXPECT_EQ(nullptr, window.get_mouse_capturer());
    // Had a timer survived, this tick would call into the destroyed spin.
    tick(0.1);
}

}  // namespace
}  // namespace pengui::test::spin_test
