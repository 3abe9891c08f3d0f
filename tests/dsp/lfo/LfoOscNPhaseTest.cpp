#include "dsp/lfo/LfoOscNPhase.h"

#include "dsp/lfo/LfoApprox.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LfoOscNPhase, VariationsSetPhaseCountAndSpeed)
{
    dsp::LfoOscNPhase osc;
    EXPECT_EQ(osc.get_nbr_phases(), 2);
    EXPECT_EQ(osc.get_speed(), 1.f);
    EXPECT_TRUE(osc.is_using_variation(0));
    EXPECT_TRUE(osc.is_using_variation(1));
    EXPECT_FALSE(osc.is_using_variation(2));
    EXPECT_FALSE(osc.is_using_variation(-1));

    osc.set_variation(1, 1.f);
    EXPECT_EQ(osc.get_nbr_phases(), 8);
    osc.set_variation(1, 0.5f);
    EXPECT_EQ(osc.get_nbr_phases(), 5);
    osc.set_variation(0, 1.f);
    EXPECT_EQ(osc.get_speed(), 256.f);
    osc.set_variation(2, 0.f);  // not a variation of this shape
    EXPECT_EQ(osc.get_speed(), 256.f);
    EXPECT_EQ(osc.get_nbr_phases(), 5);
}

// N = 2, one jump per period, 1024 samples per period (exact steps): a sine of two periods'
// length that jumps by half a turn after each period, so it repeats its positive half.
TEST(LfoOscNPhase, SineOfNPeriodsWithJumpsBetweenOffsets)
{
    dsp::LfoOscNPhase osc;
    osc.set_sample_freq(1024.f);
    const struct
    {
        long  ticks;
        float expected;
    } rows[] = {{0, 0.f}, {512, 1.f}, {512, 0.f}, {512, 1.f}, {512, 0.f}, {256, NAN}, {100, NAN}};
    long t   = 0;
    for (const auto& r : rows)
    {
        osc.tick(r.ticks);
        t += r.ticks;
        const double phase  = std::fmod(t / 2048.0, 1.0);
        const double offset = std::fmod(std::floor(t / 1024.0), 2.0) / 2;
        EXPECT_EQ(osc.get_val(), dsp::lfo_sin(std::fmod(phase + offset, 1.0))) << t;
        if (!std::isnan(r.expected)) { EXPECT_EQ(osc.get_val(), r.expected) << t; }
    }
}

TEST(LfoOscNPhase, SetPhaseMovesTheStepPosition)
{
    dsp::LfoOscNPhase osc;
    osc.set_sample_freq(1024.f);
    osc.set_phase(0.25);
    EXPECT_EQ(osc.get_phase(), 0.25);
    // step position 0.5: offset 0, value at phase 0.25
    EXPECT_EQ(osc.get_val(), 1.f);
    osc.set_phase(0.75);  // step position 1.5: offset 1/2
    EXPECT_EQ(osc.get_val(), dsp::lfo_sin(0.25));
}

// With 256 jumps per period a phase set from outside holds a step position far beyond N until
// the next tick; the value must still be the sine of a phase within one turn.
TEST(LfoOscNPhase, ValueStaysInRangeRightAfterSetPhaseAtHighSpeed)
{
    dsp::LfoOscNPhase osc;
    osc.set_variation(0, 1.f);
    for (double p = 0; p < 1; p += 0.01)
    {
        osc.set_phase(p);
        EXPECT_LE(std::abs(osc.get_val()), 1.f) << p;
        osc.tick(0);
        const float after_tick = osc.get_val();
        osc.set_phase(p);
        EXPECT_NEAR(osc.get_val(), after_tick, 1e-6) << p;
    }
}
