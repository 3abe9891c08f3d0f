/*
 * Drives a timed program transition by hand, with recording doubles in place of the host, the DSP
 * part and the timer handler. A start sets a timer and sends a first program; each notification
 * with that timer's id then sends one more, blended from the plug-in's values and the target
 * according to the time stamp in the message. Once the duration has passed, the timer is cleared
 * and later ticks do nothing. The interpolator works on the doubles given to init, and the tests
 * read what these recorded.
 */
#include "core/PresetDoubles.h"
#include "support/ManualClock.h"

#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "pengui/win/KeyboardMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

// The parameter count follows vals, and the extra bytes are 1, 2, 3, so a test can tell whose
// extra bytes were sent.
mppi::ProgramSlot make_target(const std::vector<float>& vals)
{
    mppi::ProgramSlot p;
    p.set_name("Target");
    p.set_nbr_param(int(vals.size()));
    for (size_t i = 0; i < vals.size(); ++i) { p[long(i)] = vals[i]; }
    p.set_extra_byte_size(3);
    for (long i = 0; i < 3; ++i) { p.set_extra_byte(i, uint8_t(i + 1)); }
    return p;
}

// Parameters: 0 continuous, 1 discrete, 2 not morphable, 3 continuous. The plug-in runs
// (0, 0, 0.3, 1) and the target is (1, 1, 0.9, 0).
class PresetGuiInterpolatorFixture : public ::testing::Test
{
protected:
    static constexpr double T0 = 1000.0;

    PresetGuiInterpolatorFixture()
    {
        dsp.cur[2] = 0.3f;
        dsp.cur[3] = 1.0f;
        interp.init(dsp, host, handler);
    }
    // Runs before the members are destroyed, so a transition still under way ends while the
    // handler given its timer is alive.
    ~PresetGuiInterpolatorFixture() override { interp.stop_interpolation(); }

    // Sends a timer notification stamped t. The default id -2 selects the interpolator's current
    // timer; it differs from the -1 that get_timer_id() gives when there is none, so a test can
    // also pass the id of an ended timer.
    int tick(double t, int id = -2)
    {
        pengui::Notify n((id == -2) ? interp.get_timer_id() : id, t);
        return interp.send_message(n);
    }

    ManualClock                 clock{T0};
    // The doubles are declared before interp and so outlive it, as members are destroyed in
    // reverse order.
    RecHostGui                  host;
    // One letter per parameter: c continuous, d discrete, n not morphable.
    ProgDsp                     dsp{"cdnc"};
    TimerHandler                handler;
    mppi::PresetGuiInterpolator interp;
    mppi::ProgramSlot           target = make_target({1.f, 1.f, 0.9f, 0.f});
};

TEST_F(PresetGuiInterpolatorFixture, OneSecondFollowsTheTickTimeStamps)
{
    interp.start_interpolation(target, 1.f);
    ASSERT_TRUE(interp.is_interpolating());
    const int id = interp.get_timer_id();
    EXPECT_EQ(handler.trace, (std::vector<std::string>{"set " + std::to_string(id)}));
    EXPECT_EQ(handler.period_arr, (std::vector<float>{0.1f}));

    // The first program: the plug-in's values under the target's name and extra bytes.
    ASSERT_EQ(host.prog_arr.size(), 1u);
    EXPECT_EQ(values_of(host.prog_arr[0].prog), (std::vector<float>{0.f, 0.f, 0.3f, 1.f}));
    EXPECT_STREQ(host.prog_arr[0].prog.get_name(), "Target");
    EXPECT_EQ(extra_of(host.prog_arr[0].prog), extra_of(target));

    const double t0 = interp.get_start_time();  // the clock's reading, in whole nanoseconds
    const double offsets[] = {0.1, 0.25, 0.3, 0.55, 0.8, 0.97, 1.0};
    for (size_t k = 0; k < std::size(offsets); ++k)
    {
        const double ofs = offsets[k];
        EXPECT_EQ(tick(t0 + ofs), 0);
        // The results are compared exactly, so the fraction is computed in double from the
        // interpolator's own start time and only then narrowed to float. At offset 0.25, parameter
        // 0 is near 0.25 and parameter 3 near 0.75.
        const float f = float(std::clamp((t0 + ofs - t0) / 1.0, 0.0, 1.0));
        // One program went out at the start, so tick k brings the count to 2 + k and the seventh
        // tick to 8.
        ASSERT_EQ(host.prog_arr.size(), 2u + k);
        const mppi::ProgramSlot& p = host.prog_arr.back().prog;
        EXPECT_EQ(values_of(p),
                  (std::vector<float>{(1.f - 0.f) * f + 0.f, 1.f, 0.3f, (0.f - 1.f) * f + 1.f}))
            << ofs;
        // Only the tick at 1.0 reaches the full fraction, and that same tick ends the transition.
        EXPECT_EQ(interp.is_interpolating(), ofs < 1.0) << ofs;
    }
    // A transition glides to its end: no step of it is put in place whole.
    EXPECT_EQ(dsp.nbr_land, 0);
    EXPECT_EQ(values_of(host.prog_arr.back().prog), (std::vector<float>{1.f, 1.f, 0.3f, 0.f}));
    for (const auto& call : host.prog_arr) { EXPECT_EQ(call.priority, 140); }
    EXPECT_EQ(handler.trace.back(), "clear " + std::to_string(id));

    // A late tick of the ended timer changes nothing.
    tick(T0 + 1.1, id);
    EXPECT_EQ(host.prog_arr.size(), 8u);
}

TEST_F(PresetGuiInterpolatorFixture, TimeZeroSendsTheTargetAtTheFirstTick)
{
    interp.start_interpolation(target, 0.f);
    ASSERT_TRUE(interp.is_interpolating());
    // A duration of zero still goes through the timer: the start sends the plug-in's values, and
    // the target waits for a tick.
    ASSERT_EQ(host.prog_arr.size(), 1u);
    EXPECT_EQ(values_of(host.prog_arr[0].prog), (std::vector<float>{0.f, 0.f, 0.3f, 1.f}));
    EXPECT_STREQ(host.prog_arr[0].prog.get_name(), "Target");

    EXPECT_EQ(dsp.nbr_land, 0);

    // The target replaces the program at once (a bank file, a preset picked): the DSP part is
    // asked to put it in place whole.
    tick(T0 + 0.1);
    ASSERT_EQ(host.prog_arr.size(), 2u);
    EXPECT_EQ(values_of(host.prog_arr[1].prog), (std::vector<float>{1.f, 1.f, 0.3f, 0.f}));
    EXPECT_FALSE(interp.is_interpolating());
    EXPECT_EQ(dsp.nbr_land, 1);
}

TEST_F(PresetGuiInterpolatorFixture, TimesThatNeverEndCountAsZero)
{
    // With an infinite or negative duration the clamped fraction would stay at 0, and a NaN fails
    // every ordered comparison, so the end would never be reached by the usual arithmetic.
    for (float t :
         {std::numeric_limits<float>::quiet_NaN(), -2.f, std::numeric_limits<float>::infinity()})
    {
        // The three rounds share one fixture, so the record is emptied to count the two programs
        // of each round alone.
        host.prog_arr.clear();
        interp.start_interpolation(target, t);
        tick(T0 + 0.1);
        ASSERT_EQ(host.prog_arr.size(), 2u) << t;
        EXPECT_EQ(values_of(host.prog_arr[1].prog), (std::vector<float>{1.f, 1.f, 0.3f, 0.f})) << t;
        EXPECT_FALSE(interp.is_interpolating()) << t;
    }
}

TEST_F(PresetGuiInterpolatorFixture, DiscreteJumpsAtTheFirstTickAndFixedNeverMoves)
{
    interp.start_interpolation(target, 10.f);
    tick(T0 + 0.1);
    const mppi::ProgramSlot& p = host.prog_arr.back().prog;
    EXPECT_EQ(p[1], 1.f);   // discrete: the target at once
    EXPECT_EQ(p[2], 0.3f);  // not morphable: the plug-in's
    // 0.1 s out of 10 s is a fraction of 0.01, on the way from 0 to 1.
    EXPECT_EQ(p[0], 0.01f);
    // The plug-in's value of a fixed parameter is read at every tick.
    dsp.cur[2] = 0.5f;
    tick(T0 + 0.2);
    // Read through back() again, since p refers to the program of the tick before.
    EXPECT_EQ(host.prog_arr.back().prog[2], 0.5f);
}

TEST_F(PresetGuiInterpolatorFixture, NewStartClearsTheOldTimerFirst)
{
    interp.start_interpolation(target, 1.f);
    const int first = interp.get_timer_id();
    clock.advance(0.5);
    dsp.cur[0] = 0.5f;  // where the first transition had got to
    interp.start_interpolation(make_target({0.f, 0.f, 0.f, 0.f}), 1.f);
    const int second = interp.get_timer_id();
    EXPECT_NE(first, second);
    // The old timer is cleared before the new one is set, so the handler does not hold two timers
    // of one interpolator at once.
    EXPECT_EQ(handler.trace, (std::vector<std::string>{"set " + std::to_string(first),
                                                       "clear " + std::to_string(first),
                                                       "set " + std::to_string(second)}));
    const size_t nbr = host.prog_arr.size();
    tick(T0 + 0.6, first);  // the old timer's ticks are ignored
    EXPECT_EQ(host.prog_arr.size(), nbr);
    // The second run began at T0 + 0.5, so its fraction is 0.5; between the plug-in's 0.5 and the
    // target's 0 that gives 0.25.
    tick(T0 + 1.0);  // halfway from the new start
    EXPECT_EQ(host.prog_arr.back().prog[0], 0.25f);
}

TEST_F(PresetGuiInterpolatorFixture, RefusedTimerSendsOnlyTheFirstProgram)
{
    // With this answer the handler refuses the timer: the first program still goes out, but no
    // transition is running afterwards.
    handler.answer = -1;
    interp.start_interpolation(target, 1.f);
    EXPECT_FALSE(interp.is_interpolating());
    EXPECT_EQ(host.prog_arr.size(), 1u);
    // No timer was set, so no id may be taken for it, whatever the number.
    for (int id = 0; id < 100; ++id) { tick(T0 + 0.5, id); }
    EXPECT_EQ(host.prog_arr.size(), 1u);
    interp.stop_interpolation();  // nothing to clear
    EXPECT_EQ(handler.trace.size(), 1u);
}

TEST_F(PresetGuiInterpolatorFixture, OtherMessagesAreIgnored)
{
    interp.start_interpolation(target, 1.f);
    // One above the running timer's id: the ids must match exactly. The answer is 0 for ignored
    // messages and for accepted ticks alike, so only the program count tells them apart.
    EXPECT_EQ(tick(T0 + 0.5, interp.get_timer_id() + 1), 0);
    pengui::KeyPressed key;
    EXPECT_EQ(interp.send_message(key), 0);
    EXPECT_EQ(host.prog_arr.size(), 1u);
    EXPECT_TRUE(interp.is_interpolating());
}

// Programs with more or fewer values than the registry: only the common part is read or written.
TEST_F(PresetGuiInterpolatorFixture, ProgramsOfOtherSizesStayInside)
{
    // Nine values against four parameters: the last five are dropped.
    interp.start_interpolation(make_target({1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}), 0.f);
    tick(T0 + 0.1);
    EXPECT_EQ(values_of(host.prog_arr.back().prog),
              (std::vector<float>{1.f, 1.f, 0.3f, 0.f + 1.f}));

    // Only parameter 0 has a target value; the others keep the plug-in's 0, 0.3 and 1. Parameter 1
    // is back at 0 because programs sent to the host double do not change dsp.cur.
    interp.start_interpolation(make_target({0.5f}), 0.f);
    tick(T0 + 0.1);
    EXPECT_EQ(values_of(host.prog_arr.back().prog), (std::vector<float>{0.5f, 0.f, 0.3f, 1.f}));
}

TEST(PresetGuiInterpolator, CopyPresetDataTakesOnlyTheExtraBytes)
{
    mppi::ProgramSlot dst = make_target({0.2f, 0.4f});
    dst.set_name("Kept");
    dst.set_extra_byte_size(50);
    mppi::ProgramSlot src = make_target({0.9f});
    // dst has 50 extra bytes and src has 3, so the count must be taken over along with the
    // content.
    mppi::PresetGuiInterpolator::copy_preset_data(dst, src);
    EXPECT_EQ(extra_of(dst), extra_of(src));
    EXPECT_STREQ(dst.get_name(), "Kept");
    EXPECT_EQ(values_of(dst), (std::vector<float>{0.2f, 0.4f}));
    // Neither init nor a start was called: the idle state can be read without any host.
    const mppi::PresetGuiInterpolator fresh;
    EXPECT_FALSE(fresh.is_interpolating());
    EXPECT_EQ(fresh.get_timer_id(), -1);
    EXPECT_EQ(fresh.get_duration(), 0.0);
}

}  // namespace
}  // namespace tvx::test
