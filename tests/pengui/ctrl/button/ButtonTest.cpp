/*
 * Checks how PushButton, FlipFlop, Switch and Diode react to mouse messages, show and hide
 * messages, disabling and the passing of time. Messages go straight to the control, which asks
 * ButtonWindow for timers and mouse capture and reports to an EventRecorder. Tests then read three
 * kinds of result: the control's own state, the window's counters, and the pixels drawn into an
 * off-screen buffer. An animation moves in a test only when the clock is advanced and the window
 * is ticked, so each expected position can be worked out by hand.
 */
#include "ButtonWindow.h"
#include "pengui/ctrl/button/Diode.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/ctrl/button/Switch.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace pengui;
using namespace pengui::test;

// One 10 x 10 control at (0, 0) in an open window, on a clock that starts at 0 so that the
// transition times come out exactly.
template <class C> class ButtonFixture : public ::testing::Test
{
protected:
    // The control has to be in the root group, and the group in the window, before open(), because
    // opening is what shows the control; a Diode with a refresh period already holds its timer
    // when this returns.
    void SetUp() override
    {
        ctrl.set_listener(&rec);
        root.push_back(ctrl);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(window.open(nullptr), 0);
    }

    // Sends the message straight to the control and hands back its answer. PushButton and FlipFlop
    // answer 1 to a press they act on, but Switch answers 0 even when the press changes its value,
    // so Switch tests must look at the value instead.
    int click(MouseMessage::MouseState state, const Coord2D& pos = Coord2D(5, 5))
    {
        MouseClick m(Rect(pos, Coord2D(1, 1)), pos, state, MouseMessage::NO_KEY,
                     MouseMessage::RELEASED);
        return ctrl.send_message(m);
    }
    int press(const Coord2D& pos = Coord2D(5, 5)) { return click(MouseMessage::PRIMARY, pos); }
    int release() { return click(MouseMessage::RELEASED); }

    // Index of the frame picture shown, -1 for none.
    int shown_frame()
    {
        // The result is an index into pics, not a frame slot, so a selection, top or highlight
        // picture is recognised in the same way. Drawing can also change the control: a FlipFlop
        // that animates indirect changes starts its timer during the draw.
        TestBuffer buf(Coord2D(SolidPics::SIZE, SolidPics::SIZE));
        draw(ctrl, buf);
        return pics.find(buf);
    }
    void set_frames(int nbr)
    {
        // The count has to come first, since a changed frame count discards the pictures already
        // set.
        ctrl.set_nbr_button_frames(nbr);
        for (int i = 0; i < nbr; ++i) { ctrl.set_button_pic(i, pics[i]); }
    }
    void advance_and_tick(double s)
    {
        // The clock moves before the tick because positions follow elapsed time, not the number of
        // ticks. The tick also reaches timers whose period has not yet passed: a step of 0.02 s
        // moves an animation that asked for 0.03 s.
        clock.advance(s);
        window.tick();
    }

    // Declared first, so it exists before the window and control are built and is destroyed after
    // them.
    tvx::test::ManualClock clock{0.0};
    ButtonWindow           window;
    CtrlGroupItem          root;
    // The listener outlives the control: a control destroyed while it holds the mouse still
    // reports the release to its listeners.
    EventRecorder          rec;
    C                      ctrl{Coord2D(0, 0), nullptr, 0, Coord2D(10, 10)};
    SolidPics              pics{8};
};

using PushButtonTest = ButtonFixture<PushButton>;
using FlipFlopTest   = ButtonFixture<FlipFlop>;
using SwitchTest     = ButtonFixture<Switch>;
using DiodeTest      = ButtonFixture<Diode>;

TEST_F(PushButtonTest, PressPlaysTheAnimationOverThreeFrames)
{
    set_frames(3);
    ctrl.set_transition_time(0.1);
    EXPECT_EQ(press(), 1);
    ASSERT_EQ(window.nbr_timers(), 1);
    EXPECT_EQ(window.period_arr, (std::vector<float>{0.03f}));
    // Must be an ASSERT: without a recorded event, rec.data[0] below would read past the end.
    ASSERT_EQ(rec.events, (std::vector<long>{PushButton::Event_PRESSED}));
    EXPECT_NE(rec.data[0], nullptr);
    EXPECT_EQ(shown_frame(), 0);  // nothing moves before the first tick

    struct Step
    {
        double at;
        double pos;
        int    frame;
        bool   running;
    };
    // The position climbs to 1 at half the transition time and is back at 0 at its end. The frame
    // is the position times (frames - 1), rounded to nearest: with 3 frames, 0.55 gives 1.1 and
    // shows frame 1, and 0.3 gives 0.6 and also shows frame 1.
    const Step step_arr[] = {
        {0.02, 0.55, 1, true}, {0.05, 1.0, 2, true}, {0.08, 0.3, 1, true}, {0.1, 0.0, 0, false}};
    double now = 0;
    for (const Step& s : step_arr)
    {
        // The table holds times since the press, so only the difference to the previous step is
        // added.
        advance_and_tick(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_NEAR(ctrl.get_anim_pos(), s.pos, 1e-9);
        EXPECT_EQ(shown_frame(), s.frame);
        EXPECT_EQ(window.nbr_timers(), s.running ? 1 : 0);
        EXPECT_EQ(ctrl.get_timer_id() >= 0, s.running);
    }
    // The button clears its timer itself when the animation is over, and does so once.
    EXPECT_EQ(window.nbr_clear_timer, 1);
}

TEST_F(PushButtonTest, ZeroTransitionStartsNoTimerAndStillReportsThePress)
{
    ctrl.set_transition_time(0);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(window.nbr_set_timer, 0);
    EXPECT_EQ(rec.events, (std::vector<long>{0}));
}

TEST_F(PushButtonTest, RefusedTimerShowsNoAnimationButReportsThePress)
{
    // Makes the window refuse timers. A refused push button stays on frame 0, while a FlipFlop in
    // the same situation jumps to its new state.
    window.timer_answer = -1;
    set_frames(3);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(ctrl.get_timer_id(), -1);
    EXPECT_EQ(rec.events, (std::vector<long>{0}));
    EXPECT_EQ(shown_frame(), 0);
}

TEST_F(PushButtonTest, SingleFrameShowsFrameZeroThroughout)
{
    set_frames(1);
    press();
    advance_and_tick(0.02);
    // The position still reaches 1.0, so the frame index has to be scaled by the frame count: 1.0
    // x (1 - 1) = 0. Used directly, it would point past the only picture.
    EXPECT_EQ(ctrl.get_anim_pos(), 1.0);
    EXPECT_EQ(shown_frame(), 0);
}

TEST_F(PushButtonTest, ReleaseAndDisabledPressAreNotHandled)
{
    EXPECT_EQ(release(), 0);
    ctrl.disable();
    EXPECT_EQ(press(), 0);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(window.nbr_set_timer, 0);
}

TEST_F(PushButtonTest, HidingEndsTheAnimation)
{
    // No transition time is set here; the push button's default is long enough to need a timer.
    press();
    ASSERT_EQ(window.nbr_timers(), 1);
    ShowObject hide(Rect(0, 0, 10, 10), false);
    ctrl.send_message(hide);
    EXPECT_EQ(window.nbr_timers(), 0);
    EXPECT_EQ(ctrl.get_timer_id(), -1);
}

TEST_F(PushButtonTest, DestroyingAPressedButtonEndsItsTimer)
{
    auto other = std::make_unique<PushButton>(Coord2D(20, 0), nullptr, 0, Coord2D(10, 10));
    root.push_back(*other);
    // This button joined the group after the window was opened, so it gets its show message by
    // hand.
    ShowObject show(Rect(0, 0, 256, 256), true);
    other->send_message(show);
    MouseClick m(Rect(25, 5, 26, 6), Coord2D(25, 5), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                 MouseMessage::RELEASED);
    other->send_message(m);
    ASSERT_EQ(window.nbr_timers(), 1);
    // The group must let go of the button before it is destroyed. The link back to the group is
    // then restored, as the dying button needs it to find the window and clear its timer.
    root.erase(*other);
    other->set_group(&root);  // still reaches the window while it goes
    other.reset();
    EXPECT_EQ(window.nbr_timers(), 0);
}

struct OpacityCase
{
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Used as the alpha of the blit, so a larger value is more opaque: 0.7 gives a blended frame
    // and 0.003 leaves the buffer untouched.
    float       transparency;
    bool        drawn;
};

class PushButtonDisabled : public PushButtonTest, public ::testing::WithParamInterface<OpacityCase>
{
};

TEST_P(PushButtonDisabled, DrawsTheFrameWithTheDisabledTransparency)
{
    set_frames(2);
    ctrl.set_disabled_transparency(GetParam().transparency);
    ctrl.disable();
    TestBuffer buf(Coord2D(10, 10));
    draw(ctrl, buf);
    TestBuffer expected(Coord2D(10, 10));
    if (GetParam().drawn)
    {
        pics[0].blit_alpha(Rect(0, 0, 10, 10), expected, GetParam().transparency);
    }
    EXPECT_EQ(buf.pixels(), expected.pixels());
}

INSTANTIATE_TEST_SUITE_P(Button, PushButtonDisabled,
                         ::testing::Values(OpacityCase{"Blended", 0.7f, true},
                                           OpacityCase{"BelowTheLimit", 0.003f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each picture covers the point that is checked, so the one drawn last wins. Adding them one by
// one from the bottom therefore proves the drawing order.
TEST_F(PushButtonTest, DrawsGraduationFrameSelectionThenShownTop)
{
    set_frames(2);
    ctrl.remove_button_pic(0);
    EXPECT_EQ(shown_frame(), -1);
    ctrl.set_graduation_pic(pics[4]);
    EXPECT_EQ(shown_frame(), 4);
    ctrl.set_button_pic(0, pics[0]);
    EXPECT_EQ(shown_frame(), 0);
    ctrl.set_selection_pic(pics[5]);
    EXPECT_EQ(shown_frame(), 5);
    ctrl.set_top_pic(pics[6]);
    EXPECT_EQ(shown_frame(), 5);  // the top picture waits for show_top_pic
    ctrl.show_top_pic(true);
    EXPECT_EQ(shown_frame(), 6);
    ctrl.remove_top_pic();
    ctrl.remove_selection_pic();
    EXPECT_EQ(shown_frame(), 0);
    // Frame 0 is still set at this point, yet only the graduation shows in the flags: frame
    // pictures are not counted there.
    EXPECT_EQ(ctrl.get_pic_flags(), PushButton::PicFlags_GRADUATION);
}

TEST_F(PushButtonTest, NewFrameCountDiscardsThePicturesAndTheSameKeepsThem)
{
    set_frames(3);
    ctrl.set_nbr_button_frames(3);
    EXPECT_EQ(shown_frame(), 0);
    ctrl.set_nbr_button_frames(4);
    EXPECT_EQ(shown_frame(), -1);
}

// Values from 0.5 up count as on, so a press turns 0.5 into 0 but 0.3 into 1. The result is always
// a full 0 or 1, whatever the start value.
struct ToggleCase
{
    const char* name;
    double      from;
    double      to;
};

class FlipFlopToggle : public FlipFlopTest, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(FlipFlopToggle, PressWritesTheOtherState)
{
    set_frames(2);
    ctrl.set_val_auto(GetParam().from, 1);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(ctrl.get_val(), GetParam().to);
    EXPECT_EQ(window.nbr_set_timer, 0);  // no transition time: shown at once
    EXPECT_EQ(ctrl.get_anim_pos(), GetParam().to);
    EXPECT_EQ(shown_frame(), int(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(Button, FlipFlopToggle,
                         ::testing::Values(ToggleCase{"LowGoesOn", 0.3, 1.0},
                                           ToggleCase{"HalfGoesOff", 0.5, 0.0},
                                           ToggleCase{"OffGoesOn", 0.0, 1.0},
                                           ToggleCase{"OnGoesOff", 1.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlipFlopTest, TransitionShowsTheElapsedFraction)
{
    set_frames(5);
    ctrl.set_transition_time(0.2);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(ctrl.get_val(), 1.0);
    EXPECT_EQ(ctrl.get_anim_pos(), 0.0);  // the old value until the first tick
    EXPECT_EQ(shown_frame(), 0);
    // Position is elapsed time over 0.2 s: 0.03 / 0.2 = 0.15, then 0.06 / 0.2 = 0.3. With 5
    // frames, 0.3 x 4 = 1.2 shows frame 1.
    advance_and_tick(0.03);
    EXPECT_NEAR(ctrl.get_anim_pos(), 0.15, 1e-9);
    advance_and_tick(0.03);
    EXPECT_NEAR(ctrl.get_anim_pos(), 0.3, 1e-9);
    EXPECT_EQ(shown_frame(), 1);
    advance_and_tick(0.14);
    EXPECT_EQ(ctrl.get_anim_pos(), 1.0);
    EXPECT_EQ(window.nbr_timers(), 0);
    EXPECT_EQ(shown_frame(), 4);
}

TEST_F(FlipFlopTest, VetoedPressKeepsTheValueAndEndsOnIt)
{
    set_frames(2);
    ctrl.set_transition_time(0.2);
    // The listener now refuses the change. After 0.25 s, past the 0.2 s transition, the picture
    // must rest on the value that was kept, not on the one the press asked for.
    rec.allow_flag = false;
    press();
    EXPECT_EQ(ctrl.get_val(), 0.0);
    advance_and_tick(0.25);
    EXPECT_EQ(ctrl.get_anim_pos(), 0.0);
    EXPECT_EQ(shown_frame(), 0);
}

TEST_F(FlipFlopTest, RefusedTimerShowsTheNewStateAtOnce)
{
    window.timer_answer = -1;
    set_frames(2);
    ctrl.set_transition_time(0.2);
    press();
    EXPECT_EQ(ctrl.get_timer_id(), -1);
    EXPECT_EQ(shown_frame(), 1);
}

TEST_F(FlipFlopTest, IndirectChangeGetsTheSameTransition)
{
    set_frames(3);
    ctrl.set_transition_time(0.2);
    ctrl.set_undirect_anim_flag(true);
    ctrl.set_val_auto(1.0, 1);
    // This draw is a needed step as well as a check, since it is what starts the timer asserted
    // next.
    EXPECT_EQ(shown_frame(), 0);  // the redraw that sees the change starts from the old state
    ASSERT_EQ(window.nbr_timers(), 1);
    advance_and_tick(0.1);
    EXPECT_NEAR(ctrl.get_anim_pos(), 0.5, 1e-9);
    advance_and_tick(0.1);
    EXPECT_EQ(window.nbr_timers(), 0);
    // Called only for its draw, which would start a second timer if the finished change were still
    // seen as new.
    shown_frame();
    EXPECT_EQ(window.nbr_set_timer, 1);  // an unchanged value starts nothing
}

TEST_F(FlipFlopTest, TransparencyRedrawsOnlyOnAChange)
{
    // Setup may already have caused redraws, so only the difference counts.
    const int before = rec.nbr_invalidate;
    ctrl.set_transparency(1.0f);
    EXPECT_EQ(rec.nbr_invalidate, before);
    ctrl.set_transparency(0.5f);
    EXPECT_EQ(rec.nbr_invalidate, before + 1);
    EXPECT_EQ(ctrl.get_transparency(), 0.5f);
}

TEST_F(FlipFlopTest, TopPictureTakesTopAlphaTimesTransparency)
{
    ctrl.set_nbr_button_frames(2);  // no frame pictures
    ctrl.set_top_pic(pics[3]);
    EXPECT_EQ(shown_frame(), -1);  // top alpha 0 by default
    ctrl.set_top_alpha(1.0f);
    ctrl.set_transparency(0.5f);
    TestBuffer buf(Coord2D(10, 10));
    draw(ctrl, buf);
    TestBuffer expected(Coord2D(10, 10));
    // Top alpha 1.0 times transparency 0.5 gives the 0.5 used here.
    pics[3].blit_alpha(Rect(0, 0, 10, 10), expected, 0.5f);
    EXPECT_EQ(buf.pixels(), expected.pixels());
    ctrl.remove_top_pic();
    EXPECT_EQ(ctrl.get_pic_flags(), 0);
}

TEST_F(FlipFlopTest, HighlightsDrawBetweenTopAndSelection)
{
    set_frames(2);
    ctrl.set_highlight_pic(2, pics[5]);
    EXPECT_EQ(shown_frame(), 0);
    // Setting a highlight picture does not show it; it appears once its own index is switched on.
    ctrl.highlight(2, true);
    EXPECT_EQ(shown_frame(), 5);
    ctrl.set_selection_pic(pics[6]);
    EXPECT_EQ(shown_frame(), 6);
}

// Position pictures side by side with overlaps: 0 over x 0..4, 1 over x 3..7, 2 over x 6..8.
class SwitchPositions : public SwitchTest
{
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        ctrl.set_nbr_buttons(3);
        // The right edge is exclusive, so Rect(0, 0, 5, 10) covers x 0 to 4. Positions 0, 1 and 2
        // stand for the values 0, 0.5 and 1, that is index / (count - 1).
        const Rect box_arr[] = {Rect(0, 0, 5, 10), Rect(3, 0, 8, 10), Rect(6, 0, 9, 10)};
        for (int i = 0; i < 3; ++i)
        {
            Picture p = pics[i];
            p.set_box(box_arr[i]);
            ctrl.set_button_pic(i, p);
        }
    }
};

TEST_F(SwitchPositions, PressTakesTheLowestPictureUnderThePointer)
{
    struct Case
    {
        int    x;
        double val;
    };
    // x = 4 lies on pictures 0 and 1 and picks 0; x = 7 lies on 1 and 2 and picks 1, giving 0.5.
    // The last case goes back down from 1.0.
    const Case case_arr[] = {{1, 0.0}, {4, 0.0}, {5, 0.5}, {7, 0.5}, {8, 1.0}, {0, 0.0}};
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(press(Coord2D(c.x, 5)), 0);
        EXPECT_EQ(ctrl.get_val(), c.val);
        EXPECT_TRUE(ctrl.is_mouse_captured());
        EXPECT_EQ(window.get_mouse_capturer(), &ctrl);
        // Without this release the press would still be held, and the next case's press would be
        // ignored.
        EXPECT_EQ(release(), 0);
        EXPECT_FALSE(ctrl.is_mouse_captured());
        EXPECT_EQ(window.get_mouse_capturer(), nullptr);
    }
}

TEST_F(SwitchPositions, PressOnNoPictureChangesNothing)
{
    ctrl.set_val_auto(0.5, 1);
    // x = 9 is inside the control but right of the last picture, which ends at 8.
    EXPECT_EQ(press(Coord2D(9, 5)), 0);
    EXPECT_EQ(ctrl.get_val(), 0.5);
    EXPECT_FALSE(ctrl.is_mouse_captured());
}

TEST_F(SwitchPositions, RefusedCaptureDoesNotStayCaptured)
{
    // The window refuses the capture. The value is still written, but no press may count as held,
    // or the next one would be ignored.
    window.capture_answer = -1;
    press(Coord2D(8, 5));
    EXPECT_EQ(ctrl.get_val(), 1.0);
    EXPECT_FALSE(ctrl.is_mouse_captured());
    press(Coord2D(1, 5));  // handled: no press is held
    EXPECT_EQ(ctrl.get_val(), 0.0);
}

TEST_F(SwitchPositions, HeldPressIgnoresFurtherPressesUntilCaptureEnds)
{
    press(Coord2D(1, 5));
    press(Coord2D(8, 5));
    EXPECT_EQ(ctrl.get_val(), 0.0);
    window.release_mouse();  // the capture is lost
    EXPECT_FALSE(ctrl.is_mouse_captured());
    press(Coord2D(8, 5));
    EXPECT_EQ(ctrl.get_val(), 1.0);
}

TEST_F(SwitchPositions, DisabledSwitchStillEndsAHeldPress)
{
    press(Coord2D(1, 5));
    ctrl.disable();
    EXPECT_FALSE(ctrl.is_mouse_captured());  // disabling stops the user action
    press(Coord2D(8, 5));
    EXPECT_EQ(ctrl.get_val(), 0.0);
}

TEST_F(SwitchPositions, DrawsThePositionPictureAndSelectionWhileActivated)
{
    ctrl.set_val_auto(1.0, 1);
    TestBuffer buf(Coord2D(10, 10));
    draw(ctrl, buf);
    EXPECT_EQ(pics.find(buf, 7, 5), 2);
    EXPECT_EQ(pics.find(buf, 2, 5), -1);
    ctrl.set_selection_pic(pics[4]);
    // The position picture covers only x 6 to 8 and the selection waits for activate(), so no
    // picture is found here.
    EXPECT_EQ(shown_frame(), -1);
    ctrl.activate();
    EXPECT_EQ(shown_frame(), 4);
}

TEST_F(SwitchTest, SinglePositionStandsForZero)
{
    // Starts away from 0 so that the press has a visible effect. With one position, index / (count
    // - 1) would divide by zero, so the value is 0.
    ctrl.set_val_auto(0.5, 1);
    ctrl.set_nbr_buttons(1);
    ctrl.set_button_pic(0, pics[0]);
    press();
    EXPECT_EQ(ctrl.get_val(), 0.0);
}

// The clip LED's settings: 5 frames, attack 0, release 0.3 s, refresh every 0.01 s.
class DiodeLed : public DiodeTest
{
protected:
    void SetUp() override
    {
        // All settings come before the base SetUp, because the refresh period must be known when
        // the window opens and the diode asks for its timer.
        set_frames(5);
        ctrl.set_attack_transition_time(0);
        ctrl.set_release_transition_time(0.3);
        ctrl.set_time_refresh(0.01);
        DiodeTest::SetUp();
    }
};

TEST_F(DiodeLed, ShownDiodeRunsOneRefreshTimerAndTicksItsListeners)
{
    ASSERT_EQ(window.nbr_timers(), 1);
    EXPECT_EQ(window.period_arr, (std::vector<float>{0.01f}));
    // The diode is already shown; a repeated show message must not start a second timer.
    ShowObject show(Rect(0, 0, 10, 10), true);
    ctrl.send_message(show);
    EXPECT_EQ(window.nbr_timers(), 1);
    EXPECT_EQ(window.nbr_set_timer, 1);
    advance_and_tick(0.01);
    advance_and_tick(0.01);
    EXPECT_EQ(rec.events, (std::vector<long>{Diode::Event_TICK, Diode::Event_TICK}));
    EXPECT_EQ(rec.data, (std::vector<void*>{nullptr, nullptr}));
    ShowObject hide(Rect(0, 0, 10, 10), false);
    ctrl.send_message(hide);
    EXPECT_EQ(window.nbr_timers(), 0);
}

TEST_F(DiodeLed, AttackZeroLightsAtTheFirstTickAndReleaseFadesOverFiveFrames)
{
    ctrl.start_anim();
    ctrl.set_val_user(1.0, 200);
    EXPECT_EQ(shown_frame(), 0);
    advance_and_tick(0.01);
    EXPECT_EQ(shown_frame(), 4);
    EXPECT_FALSE(ctrl.is_animating());

    ctrl.start_anim();
    ctrl.set_val_user(0.0, 200);
    struct Step
    {
        double after;
        int    frame;
    };
    // The level falls from 1 to 0 over 0.3 s and is scaled by 4 and rounded: at 0.09 s it is 0.7,
    // and 2.8 shows frame 3; at 0.21 s it is 0.3, and 1.2 shows frame 1.
    const Step step_arr[] = {{0.03, 4}, {0.09, 3}, {0.15, 2}, {0.21, 1}, {0.29, 0}};
    double     now        = 0;
    for (const Step& s : step_arr)
    {
        advance_and_tick(s.after - now);
        now = s.after;
        SCOPED_TRACE(s.after);
        EXPECT_TRUE(ctrl.is_animating());
        EXPECT_EQ(shown_frame(), s.frame);
    }
    // Brings the total to 0.31 s, just past the release time.
    advance_and_tick(0.02);
    EXPECT_FALSE(ctrl.is_animating());
    EXPECT_EQ(shown_frame(), 0);
    EXPECT_EQ(window.nbr_timers(), 1);  // the refresh timer runs on
}

TEST_F(DiodeLed, BetweenFadesShowsOffOrFullyOn)
{
    ctrl.set_val_auto(0.3, 1);
    EXPECT_EQ(shown_frame(), 0);
    // No fade is running, so 0.7 shows the last frame rather than frame 3, which scaling (0.7 x 4
    // = 2.8) would give.
    ctrl.set_val_auto(0.7, 1);
    EXPECT_EQ(shown_frame(), 4);
}

TEST_F(DiodeTest, WithoutRefreshPeriodRequestsNoTimer)
{
    // Uses the plain fixture, which sets no refresh period, so opening the window alone must not
    // start a timer.
    EXPECT_EQ(window.nbr_set_timer, 0);
    EXPECT_EQ(window.nbr_timers(), 0);
    EXPECT_EQ(ctrl.get_timer_id(), -1);
}

}  // namespace
