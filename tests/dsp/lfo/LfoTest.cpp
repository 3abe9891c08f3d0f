#include "dsp/lfo/Lfo.h"

#include <gtest/gtest.h>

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
        std::string n = dsp::Lfo::WF_TYPE_NAME[info.param.wf];
        n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
        return n;
    });

TEST(Lfo, WaveFormNames)
{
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
    lfo.tick(44099);
    EXPECT_EQ(lfo.get_val(), 0.f);
    lfo.tick(1);
    const float first = static_cast<float>((1103527590.0 - 1073741824.0) / 1073741824.0);
    EXPECT_EQ(lfo.get_val(), first);

    // Five periods in one tick: still a single draw.
    dsp::Lfo five = lfo;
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
    lfo.tick(2560);
    const float before = lfo.get_val();
    lfo.clear_buffers();
    EXPECT_EQ(lfo.get_val(), 0.f);
    lfo.tick(2560);
    EXPECT_NE(lfo.get_val(), before);  // new draws, not the same ones again
}
