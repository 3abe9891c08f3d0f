/*
 * Checks a sine and cosine oscillator that advances by rotating a point by a fixed step angle per
 * call. Frequency and sample rate, or an angle given directly, set the step; rotate() then moves
 * the position, and normalize() pulls its radius back to 1 after many rotations.
 */
#include "dsp/osc/OscSinCosEuler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(OscSinCosEuler, StartsAtAngleZeroAndStandsStill)
{
    dsp::OscSinCosEuler osc;
    EXPECT_EQ(osc.get_sample_freq(), 44100.f);
    EXPECT_EQ(osc.get_freq(), 0.f);
    // At frequency 0 the step is cos 1, sin 0, so even 1000 rotations must leave the position
    // exact.
    for (int i = 0; i < 1000; ++i) osc.rotate();
    EXPECT_EQ(osc.get_cos(), 1.f);
    EXPECT_EQ(osc.get_sin(), 0.f);
}

TEST(OscSinCosEuler, StepIsTheRoundedCosAndSinOfTheAnglePerSample)
{
    dsp::OscSinCosEuler osc;
    osc.set_sample_freq(48000.f);
    osc.set_freq(1000.f);
    const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
    EXPECT_EQ(osc.get_step_cos(), static_cast<float>(std::cos(w)));
    EXPECT_EQ(osc.get_step_sin(), static_cast<float>(std::sin(w)));

    // The sample rate recomputes the step as well.
    osc.set_sample_freq(96000.f);
    // The frequency stays at 1000 Hz, so doubling the rate halves the angle, from 7.5 to 3.75
    // degrees per sample.
    EXPECT_EQ(osc.get_step_sin(), static_cast<float>(std::sin(w / 2)));
}

// Ten seconds at 1 kHz in blocks of 64 with renormalisation after each block: the rotation
// stays on the unit circle and in phase with the exact sine.
TEST(OscSinCosEuler, TracksTheExactPhasorOverALongRun)
{
    dsp::OscSinCosEuler osc;
    osc.set_freq(1000.f);
    const double w   = 2.0 * std::numbers::pi * 1000.0 / 44100.0;
    double       err = 0;
    long         n   = 0;
    for (int block = 0; block < 44100 * 10 / 64; ++block)
    {
        for (int i = 0; i < 64; ++i)
        {
            osc.rotate();
            ++n;
        }
        osc.normalize();
        // n runs on across blocks to 6890 * 64 = 440960, so phase drift from the rounded float
        // step accumulates in err; normalize() corrects only the radius.
        err = std::max(err, std::abs(osc.get_sin() - std::sin(w * static_cast<double>(n))));
        err = std::max(err, std::abs(osc.get_cos() - std::cos(w * static_cast<double>(n))));
    }
    EXPECT_LT(err, 2e-3);
    const float r2 = osc.get_cos() * osc.get_cos() + osc.get_sin() * osc.get_sin();
    EXPECT_NEAR(r2, 1.f, 1e-6f);
}

TEST(OscSinCosEulerBase, ClearReturnsToAngleZeroAndKeepsTheStep)
{
    dsp::OscSinCosEulerBase osc;
    osc.set_step(std::numbers::pi / 8192);  // the kind of step a long transform pass uses
    for (int i = 0; i < 100; ++i) osc.rotate();
    EXPECT_NEAR(osc.get_sin(), std::sin(100 * std::numbers::pi / 8192), 1e-6);
    osc.clear_buffers();
    EXPECT_EQ(osc.get_cos(), 1.f);
    EXPECT_EQ(osc.get_sin(), 0.f);
    EXPECT_EQ(osc.get_step_sin(), static_cast<float>(std::sin(std::numbers::pi / 8192)));
}

TEST(OscSinCosEulerBase, StateVectorHoldsPositionThenStep)
{
    dsp::OscSinCosEulerBase osc;
    osc.set_step(0.3);
    // The four lanes hold different values (0.6, -0.8, about 0.955 and 0.296), so swapped lanes
    // would show.
    osc.set_pos(0.6f, -0.8f);
    // _mm_store_ps needs a 16-byte aligned address.
    alignas(16) float v[4];
    _mm_store_ps(v, osc.get_state());
    EXPECT_EQ(v[0], osc.get_cos());
    EXPECT_EQ(v[1], osc.get_sin());
    EXPECT_EQ(v[2], osc.get_step_cos());
    EXPECT_EQ(v[3], osc.get_step_sin());
    EXPECT_EQ(v[1], -0.8f);
}
