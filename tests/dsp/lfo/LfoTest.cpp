/*
 * Checks the LFO that offers several wave forms, whose settings are written straight to its fields
 * and take effect through update_param, so that call comes before the ticks. The periodic forms
 * read a phase that runs from 0 to 16 over one period. The random form draws a new value when the
 * phase wraps, while the two noise forms leave the phase still and draw every 256 samples.
 * Expected first draws come from one generator step from state 1.
 */
#include "dsp/lfo/Lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace
{

struct WfCase
{
    int   wf;
    float at_0;
    float at_4;
    float at_8;
    float at_12;
    float tol;  // 0: exact
};

// Builds a new LFO per call and reaches phase p by ticking p samples; the cast drops fractions, so
// p must be whole for the phase check to hold. At p = 12 a ramp up reads 12 / 8 - 1 = 0.5.
float val_at(int wf, double p)
{
    dsp::Lfo lfo;
    lfo._wf     = wf;
    lfo._period = 16.0 / 44100.0;  // one unit of phase per sample
    lfo.update_param();
    lfo.tick(static_cast<long>(p));
    EXPECT_EQ(lfo.get_phase(), std::fmod(p, 16.0));
    return lfo.get_val();
}

class LfoWaveForm : public ::testing::TestWithParam<WfCase>
{
};

}  // namespace

TEST_P(LfoWaveForm, ValuesAtTheQuarters)
{
    const WfCase& c = GetParam();
    EXPECT_NEAR(val_at(c.wf, 0), c.at_0, c.tol);
    EXPECT_NEAR(val_at(c.wf, 4), c.at_4, c.tol);
    EXPECT_NEAR(val_at(c.wf, 8), c.at_8, c.tol);
    EXPECT_NEAR(val_at(c.wf, 12), c.at_12, c.tol);
}

constexpr float R2 = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Dsp, LfoWaveForm,
    ::testing::Values(WfCase{dsp::Lfo::Wf_SINE, 0.f, 1.f, 0.f, -1.f, 1e-6f},
                      WfCase{dsp::Lfo::Wf_TRIANGLE, 1.f, 0.f, -1.f, 0.f, 0.f},
                      WfCase{dsp::Lfo::Wf_SQUARE, 1.f, 1.f, -1.f, -1.f, 0.f},
                      WfCase{dsp::Lfo::Wf_RAMP_UP, -1.f, -0.5f, 0.f, 0.5f, 0.f},
                      WfCase{dsp::Lfo::Wf_COS_UP, -1.f, -R2, 0.f, R2, 1e-4f},
                      WfCase{dsp::Lfo::Wf_RAMP_DOWN, 1.f, 0.5f, 0.f, -0.5f, 0.f},
                      WfCase{dsp::Lfo::Wf_COS_DOWN, 1.f, R2, 0.f, -R2, 1e-4f}),
    [](const auto& info)
    {
        // Test names allow only letters, digits and underscores, so "Ramp Up" becomes RampUp.
        std::string n = dsp::Lfo::WF_TYPE_NAME[info.param.wf];
        n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
        return n;
    });

TEST(Lfo, WaveFormNames)
{
    // In the order of the wave form numbers, since the name tables are indexed by them.
    const char* expected[] = {"Sine",      "Triangle", "Square", "Ramp Up",     "Cos Up",
                              "Ramp Down", "Cos Down", "Random", "Brown Noise", "Red Noise"};
    for (int i = 0; i < dsp::Lfo::NBR_WF; ++i)
    {
        EXPECT_STREQ(dsp::Lfo::WF_TYPE_NAME[i], expected[i]);
        EXPECT_EQ(dsp::Lfo::WF_TYPE_NAME_0[i], dsp::Lfo::WF_TYPE_NAME[i]);
    }
}

TEST(Lfo, SineTableFollowsTheSine)
{
    dsp::Lfo lfo;
    lfo._period = 1.0;
    lfo.update_param();
    double err = 0;
    for (int i = 0; i < 44100; ++i)
    {
        // The LFO's own phase is the reference, so drift from adding 44100 small steps does not
        // count as table error.
        const double p = lfo.get_phase();
        err = std::max(err, std::abs(lfo.get_val() - std::sin(2 * std::numbers::pi * p / 16)));
        lfo.tick(1);
    }
    EXPECT_LT(err, 2e-4);
}

TEST(Lfo, RandomDrawsOnceWhenThePhasePassesSixteen)
{
    dsp::Lfo lfo;
    lfo._wf     = dsp::Lfo::Wf_RANDOM;
    lfo._period = 1.0;
    lfo.update_param();
    // Phase 16 * 44099 / 44100, just under 16, so nothing is drawn yet.
    lfo.tick(44099);
    EXPECT_EQ(lfo.get_val(), 0.f);
    lfo.tick(1);
    const float first = static_cast<float>((1103527590.0 - 1073741824.0) / 1073741824.0);
    EXPECT_EQ(lfo.get_val(), first);

    // Five periods in one tick: still a single draw.
    dsp::Lfo five = lfo;
    // The copy carries the same random state, so one draw in each must give equal values; five
    // draws would end elsewhere in the sequence.
    five.tick(44100 * 5 + 10);
    lfo.tick(44100);
    EXPECT_EQ(five.get_val(), lfo.get_val());
    EXPECT_NEAR(five.get_phase(), 10 * 16 / 44100.0, 1e-9);
}

TEST(Lfo, NoiseFormsDrawEvery256SamplesWithAStillPhase)
{
    for (int wf : {dsp::Lfo::Wf_BROWN_NOISE, dsp::Lfo::Wf_RED_NOISE})
    {
        dsp::Lfo lfo;
        lfo._wf = wf;
        lfo.update_param();
        lfo.tick(255);
        EXPECT_EQ(lfo.get_val(), 0.f);
        lfo.tick(1);
        EXPECT_NE(lfo.get_val(), 0.f);
        lfo.tick(1000);
        EXPECT_EQ(lfo.get_noise_count(), 232);
        EXPECT_EQ(lfo.get_phase(), 0.0);
    }
}

TEST(Lfo, ClearKeepsTheRandomState)
{
    dsp::Lfo lfo;
    lfo._wf = dsp::Lfo::Wf_BROWN_NOISE;
    lfo.update_param();
    // Ten draws on each side of the clear. The clear zeroes the output, but the generator goes on
    // from where it was, unlike in LfoOscNoiseBrown, where it returns to the seed.
    lfo.tick(2560);
    const float before = lfo.get_val();
    lfo.clear_buffers();
    EXPECT_EQ(lfo.get_val(), 0.f);
    lfo.tick(2560);
    EXPECT_NE(lfo.get_val(), before);  // new draws, not the same ones again
}

namespace
{

// The first draw of the noise forms, through the two low-passes, from the corner and noise gain
// of the period: fc = min(1 / period, 0.4375 r) and gain = sqrt(r / (2 fc)) at the control rate
// r = fs / 256.
struct NoiseGainCase
{
    const char* name;
    float       fs;
    double      period;
};

class LfoNoiseGain : public ::testing::TestWithParam<NoiseGainCase>
{
};

TEST_P(LfoNoiseGain, FirstDrawIsScaledByTheNoiseGain)
{
    const NoiseGainCase& c     = GetParam();
    const double         r     = c.fs / 256.0;
    const double         fc    = std::min(1.0 / c.period, 0.4375 * r);
    const double         b     = 2.0 - std::cos(2.0 * std::numbers::pi * fc / r);
    const double         coef  = std::sqrt(b * b - 1.0) + 1.0 - b;
    const double         gain  = std::sqrt(r / (2.0 * fc));
    const double         v     = (1103527590.0 - 1073741824.0) / 1073741824.0;  // state 1, one step
    const double         exp_1 = v * gain * coef;
    const double         exp_2 = exp_1 * coef;
    for (int wf : {dsp::Lfo::Wf_BROWN_NOISE, dsp::Lfo::Wf_RED_NOISE})
    {
        dsp::Lfo lfo;
        lfo._wf          = wf;
        lfo._sample_freq = c.fs;
        lfo._period      = c.period;
        lfo.update_param();
        lfo.tick(256);
        const double exp = (wf == dsp::Lfo::Wf_BROWN_NOISE) ? exp_1 : exp_2;
        EXPECT_NEAR(lfo.get_val(), exp, 1e-5 * std::fabs(exp)) << "wave form " << wf;
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, LfoNoiseGain,
                         ::testing::Values(NoiseGainCase{"OneSecond", 44100.f, 1.0},
                                           NoiseGainCase{"CornerClamped", 44100.f, 0.005},
                                           NoiseGainCase{"SlowAt48k", 48000.f, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
