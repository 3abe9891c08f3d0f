/*
 * Exercises a gain that climbs exponentially from a start level, 0.001 by default, to 1. restart
 * puts it back at that level, and tick multiplies it by a growth factor for the samples passed,
 * stopping at 1.
 */
#include "dsp/dyn/RampExp.h"

#include <gtest/gtest.h>

#include <cmath>

using dsp::RampExp;

TEST(RampExp, WithoutRampTimeRestartKeepsUnity)
{
    RampExp r;
    r.restart();
    EXPECT_EQ(r.get_val(), 1.0);
    r.tick(64);
    EXPECT_EQ(r.get_val(), 1.0);
}

TEST(RampExp, ClimbsFromStartLevelToUnityInTheRampTime)
{
    RampExp r;
    r.set_ramp_time(0.1f);  // 4410 samples
    r.restart();
    EXPECT_FLOAT_EQ(r.get_val(), 0.001f);
    for (int i = 0; i < 2205 / 5; ++i) { r.tick(5); }
    // Halfway in time an exponential ramp is at the geometric mean of its ends, sqrt(0.001 * 1) =
    // 0.032.
    EXPECT_NEAR(r.get_val(), std::sqrt(0.001), 1e-6);
    for (int i = 0; i < 2205 / 5 - 1; ++i) { r.tick(5); }
    EXPECT_LT(r.get_val(), 1.0);
    r.tick(5);
    EXPECT_EQ(r.get_val(), 1.0);  // limited, not overshooting
    r.tick(64);
    EXPECT_EQ(r.get_val(), 1.0);
}

TEST(RampExp, TickOfNSamplesEqualsNTicksOfOne)
{
    RampExp a;
    RampExp b;
    for (RampExp* r : {&a, &b})
    {
        r->set_ramp_time(0.05f);
        r->restart();
    }
    a.tick(37);
    for (int i = 0; i < 37; ++i) { b.tick(1); }
    EXPECT_NEAR(a.get_val(), b.get_val(), 1e-12);
}

TEST(RampExp, NewStartLevelActsOnTheRunningRamp)
{
    RampExp r;
    r.set_ramp_time(0.1f);
    r.restart();
    r.tick(100);
    const double before = r.get_val();
    r.set_start_level(0.5f);  // shallower curve from here on
    r.tick(100);
    // The current value stays; 100 samples then multiply it by 0.5^(-100/4410), about 1.016.
    EXPECT_NEAR(r.get_val(), before * std::pow(0.5, -100.0 / 4410.0), 1e-9);
}

TEST(RampExp, NonPositiveStartLevelMeansNoRamp)
{
    RampExp r;
    r.set_ramp_time(0.1f);
    // No factor could raise a level of 0 to 1.
    r.set_start_level(0.f);
    r.restart();
    r.tick(64);
    EXPECT_EQ(r.get_val(), 1.0);
}
