/*
 * Tests a limiter whose single amount sets its level, threshold and analysis time, and which is
 * off below an amount of 0.01. The tests set the sample rate and the amount, then process whole
 * buffers in place and compare them with copies of the input. They cover the bypass, the detector
 * state kept across it, the gain shared by both stereo channels, and the level that loud noise
 * settles at.
 */
#include "engine/fx/OutputLimiter.h"

#include "BandRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using tvx::test::make_sine;
using tvx::test::rms_of;

struct AmountRow
{
    const char* name;
    float       amount;
    double      level;
    double      threshold;
    double      time;
};

// The threshold is the square of the level, as in 1.6875^2 = 2.847656 for the second row, so a
// change to one column needs the other changed too.
const AmountRow AMOUNT_ROWS[] = {
    {"Lowest", 0.01f, 5.356715, 28.694397, 0.990596},
    {"Quarter", 0.25f, 1.6875, 2.847656, 0.5825},
    {"Half", 0.5f, 0.708333, 0.501736, 0.52},
    {"ThreeQuarters", 0.75f, 0.421875, 0.177979, 0.4575},
    {"Full", 1.0f, 0.354167, 0.125434, 0.02},
};

class OutputLimiterAmount : public ::testing::TestWithParam<AmountRow>
{
};

TEST_P(OutputLimiterAmount, SetsLevelThresholdAndTime)
{
    const AmountRow& r = GetParam();
    OutputLimiter    lim;
    lim.set_amount(r.amount);
    EXPECT_TRUE(lim.is_active());
    // the table is printed to six decimals
    EXPECT_NEAR(lim.get_level(), r.level, 1e-6 * std::max(1.0, r.level));
    EXPECT_NEAR(lim.get_threshold(), r.threshold, 1e-6 * std::max(1.0, r.threshold));
    EXPECT_NEAR(lim.use_limiter()._detector._analysis_time, r.time, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputLimiterAmount, ::testing::ValuesIn(AMOUNT_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The same seed gives the same noise again. Peaks reach 1.732 times the RMS, so an RMS of 2 means
// samples up to about 3.46.
std::vector<float> noise(int len, float rms, unsigned seed)
{
    std::mt19937                          gen(seed);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    std::vector<float>                    v(static_cast<size_t>(len));
    // uniform noise in [-1, 1] has an RMS of 1/sqrt(3)
    for (float& x : v) { x = dist(gen) * rms * 1.7320508f; }
    return v;
}

TEST(OutputLimiter, BelowOnePercentStaysOffAndPassesTheSignal)
{
    OutputLimiter lim;
    lim.set_sample_freq(44100.f);
    // Just under the 0.01 that the "Lowest" amount row still expects to be active.
    lim.set_amount(0.0099f);
    EXPECT_FALSE(lim.is_active());
    EXPECT_EQ(lim.get_level(), 1.f);  // untouched since construction

    std::vector<float> l = make_sine(512, 8.f, 440.f), r = make_sine(512, 6.f, 220.f);
    const auto         l0 = l, r0 = r;
    lim.process_block_stereo(l.data(), r.data(), 512);
    lim.process_block_mono(r.data(), 512);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
}

TEST(OutputLimiter, SwitchingOffKeepsStateAndOnContinues)
{
    const std::vector<float> a = noise(4096, 2.f, 1), b = noise(4096, 2.f, 2);
    OutputLimiter            lim, ref;
    for (OutputLimiter* p : {&lim, &ref})
    {
        p->set_sample_freq(44100.f);
        p->set_amount(0.5f);
        auto x = a;
        p->process_block_mono(x.data(), long(x.size()));
    }
    // The detector's memory after the first noise; it must not move while the limiter is off.
    const double mem_y = lim.use_limiter()._detector._mem_y;

    // An amount below the limit switches off without recomputing anything, so the level and time
    // of amount 0.5 remain.
    lim.set_amount(0.005f);
    EXPECT_FALSE(lim.is_active());
    EXPECT_NEAR(lim.get_level(), 0.708333f, 1e-6f);
    EXPECT_NEAR(lim.use_limiter()._detector._analysis_time, 0.52, 1e-6);
    auto off = b;
    lim.process_block_mono(off.data(), long(off.size()));
    EXPECT_EQ(off, b);
    EXPECT_EQ(lim.use_limiter()._detector._mem_y, mem_y);

    // The reference was never switched off. Equal output therefore shows that neither the bypassed
    // block nor setting the amount again disturbed the detector.
    lim.set_amount(0.5f);
    auto x = b, y = b;
    lim.process_block_mono(x.data(), long(x.size()));
    ref.process_block_mono(y.data(), long(y.size()));
    EXPECT_EQ(x, y);
    // Guards against an empty match: the limiter must really have changed the signal.
    EXPECT_NE(x, b);
}

TEST(OutputLimiter, OneChannelDrivesTheSameGainOnBoth)
{
    OutputLimiter lim;
    lim.set_sample_freq(44100.f);
    lim.set_amount(1.f);
    std::vector<float> l = make_sine(8192, 1.f, 100.f);
    std::vector<float> r(l.size(), 0.01f);
    const auto         l0 = l;
    lim.process_block_stereo(l.data(), r.data(), long(l.size()));
    int nbr_limited = 0;
    for (size_t i = 0; i < l.size(); ++i)
    {
        // The right channel is a constant 0.01, so dividing by it recovers the gain of each frame,
        // which must then explain the left channel too.
        const float g = r[i] / 0.01f;
        if (g < 0.999f) { ++nbr_limited; }
        EXPECT_FLOAT_EQ(l[i], l0[i] * g) << i;
    }
    EXPECT_GT(nbr_limited, 4000);
}

TEST(OutputLimiter, LoudNoiseSettlesAtTheLevel)
{
    OutputLimiter lim;
    lim.set_sample_freq(44100.f);
    lim.set_amount(1.f);
    std::vector<float> x = noise(44100, 1.f, 3);
    lim.process_block_mono(x.data(), long(x.size()));
    // Only the second half second is measured, leaving the first for the detector to settle. The
    // tolerance is 3 %, about 0.0106.
    EXPECT_NEAR(rms_of(x.data() + 22050, 22050), 0.354167, 0.354167 * 0.03);

    std::vector<float> l = noise(44100, 1.f, 4), r = noise(44100, 1.f, 5);
    OutputLimiter      st;
    st.set_sample_freq(44100.f);
    st.set_amount(1.f);
    st.process_block_stereo(l.data(), r.data(), long(l.size()));
    // the louder channel of each frame is held at the level, so each channel sits below it
    EXPECT_LT(rms_of(l.data() + 22050, 22050), 0.354167);
    EXPECT_GT(rms_of(l.data() + 22050, 22050), 0.2);
}

TEST(OutputLimiter, QuietSignalPassesBitExact)
{
    OutputLimiter lim;
    lim.set_sample_freq(44100.f);
    lim.set_amount(1.f);
    // Both peaks lie below the level of 0.354167 for full amount, so the gain has to stay exactly
    // 1 for the buffers to compare equal.
    std::vector<float> l = make_sine(44100, 0.3f, 440.f), r = make_sine(44100, 0.25f, 330.f);
    const auto         l0 = l, r0 = r;
    lim.process_block_stereo(l.data(), r.data(), long(l.size()));
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
    lim.process_block_mono(l.data(), long(l.size()));
    EXPECT_EQ(l, l0);
}

}  // namespace
