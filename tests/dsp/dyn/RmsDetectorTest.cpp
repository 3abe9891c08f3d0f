/*
 * Tests a detector that squares its input, smooths the squares with a one-pole low-pass and gives
 * the root of the result. _mem_x and _mem_y carry the filter from call to call, and the block,
 * constant and analysing forms all continue from them. The tests compare these forms, then check
 * empty blocks, extreme analysis times and the denormal check. Because state persists, a second
 * measurement on one object needs clear_buffers first.
 */
#include "dsp/dyn/RmsDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

TEST(RmsDetector, DefaultCoefficients)
{
    dsp::RmsDetector d;
    const float      x = 0.03f * 44100.f;
    // The analysis time of 0.03 s is x = 1323 samples, and k is the cotangent of pi / x. Both
    // coefficients are worked out in double and rounded to float last, which the exact comparisons
    // rely on.
    const double     k = 1.0 / std::tan(3.14159265358979323846 / x);
    EXPECT_EQ(d._a, float(1.0 / (k + 1.0)));
    EXPECT_EQ(d._b, float((1.0 - k) / (k + 1.0)));
    EXPECT_EQ(d._mem_x, 0.0);
    EXPECT_EQ(d._mem_y, 0.0);
}

struct LevelCase
{
    const char* name;
    float       val;
};

class RmsDetectorLevel : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(RmsDetectorLevel, ConstantInputSettlesOnItsLevel)
{
    const float        v = GetParam().val;
    dsp::RmsDetector   d;
    // 20000 samples are about 15 analysis times, enough for the start-up from zero to fade out.
    std::vector<float> src(20000, v);
    std::vector<float> dst(src.size());
    d.process_block(dst.data(), src.data(), long(src.size()));
    // The tolerance scales with the level: at 1e-3 the mean square is just 1e-6, and a fixed 1e-4
    // would accept anything near zero.
    EXPECT_NEAR(dst.back(), std::fabs(v), 1e-4 * std::fabs(v) + 1e-12);

    d.clear_buffers();
    d.process_block_no_sqrt(dst.data(), src.data(), long(src.size()));
    EXPECT_NEAR(dst.back(), v * v, 1e-4 * v * v + 1e-12);
}

TEST_P(RmsDetectorLevel, ConstantBlockEqualsBlockOfConstants)
{
    const float        v = GetParam().val;
    dsp::RmsDetector   d1;
    dsp::RmsDetector   d2;
    std::vector<float> src(777, v);
    std::vector<float> dst(src.size());
    d1.process_block_no_sqrt(dst.data(), src.data(), long(src.size()));
    // The memories must match exactly, so a closed formula that rounds differently from the sample
    // loop would fail here.
    d2.constant_block(v, long(src.size()));
    EXPECT_EQ(d1._mem_x, d2._mem_x);
    EXPECT_EQ(d1._mem_y, d2._mem_y);
}

INSTANTIATE_TEST_SUITE_P(Dsp, RmsDetectorLevel,
                         ::testing::Values(LevelCase{"Unity", 1.f}, LevelCase{"Negative", -0.5f},
                                           LevelCase{"Loud", 8.f}, LevelCase{"Quiet", 1e-3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RmsDetector, SineLevel)
{
    dsp::RmsDetector   d;
    std::vector<float> src(44100);
    for (size_t i = 0; i < src.size(); ++i) { src[i] = 2.f * std::sin(0.1f * float(i)); }
    // The smoothing low-pass leaves some ripple at twice the sine frequency.
    EXPECT_NEAR(d.analyse_block(src.data(), long(src.size())), std::sqrt(2.f), 0.02);
}

TEST(RmsDetector, SilenceAfterClearGivesZero)
{
    dsp::RmsDetector d;
    d.constant_block(3.f, 100);
    d.clear_buffers();
    float zeros[4] = {};
    float out[4]   = {1, 1, 1, 1};
    d.process_block(out, zeros, 4);
    for (float v : out) { EXPECT_EQ(v, 0.f); }
    d.process_block_no_sqrt(out, zeros, 4);
    for (float v : out) { EXPECT_EQ(v, 0.f); }
    EXPECT_EQ(d.analyse_block(zeros, 4), 0.f);
}

TEST(RmsDetector, OneSampleFromSilence)
{
    dsp::RmsDetector d;
    const float      x = -0.75f;
    // With an empty memory the first smoothed square is _a * x * x, so its root is sqrt(_a) * |x|.
    EXPECT_FLOAT_EQ(d.analyse_block(&x, 1), std::sqrt(d._a) * std::fabs(x));
}

TEST(RmsDetector, EmptyBlockKeepsMemory)
{
    dsp::RmsDetector d;
    d.constant_block(0.5f, 10);
    const double mx     = d._mem_x;
    const double my     = d._mem_y;
    float        buf[1] = {7.f};
    // Source and destination are the same buffer, and with length 0 it must keep its 7. A negative
    // length counts as empty too.
    d.process_block(buf, buf, 0);
    d.constant_block(1.f, 0);
    d.constant_block(1.f, -5);
    // With no samples, analyse_block still reports the level held in memory.
    EXPECT_EQ(d.analyse_block(buf, 0), float(std::sqrt(my)));
    EXPECT_EQ(d._mem_x, mx);
    EXPECT_EQ(d._mem_y, my);
    EXPECT_EQ(buf[0], 7.f);
}

TEST(RmsDetector, SettersKeepMemory)
{
    dsp::RmsDetector d;
    d.constant_block(0.5f, 10);
    const double my = d._mem_y;
    d.set_sample_freq(96000.f);
    d.set_analysis_time(0.1f);
    // The smoothed level survives a change of settings, so the output does not restart from zero.
    EXPECT_EQ(d._mem_y, my);
    EXPECT_EQ(d._sample_freq, 96000.f);
    EXPECT_EQ(d._analysis_time, 0.1f);
}

// Analysis times of 4 samples or fewer used to make the smoothing overshoot below zero and the
// square root give NaN.
struct ShortCase
{
    const char* name;
    float       time;
};

class RmsDetectorShortTime : public ::testing::TestWithParam<ShortCase>
{
};

TEST_P(RmsDetectorShortTime, NeverNaN)
{
    dsp::RmsDetector d;
    d.set_analysis_time(GetParam().time);
    // The previous output is fed back times -_b. While _b is not positive, non-negative squares
    // cannot produce a negative sum, whose root would be NaN. Since _b = (1 - k) / (k + 1), this
    // needs k >= 1, that is, at least 4 samples of analysis time.
    EXPECT_LE(d._b, 0.f);
    std::vector<float> src(64, 0.f);
    // Loud samples followed by silence: that is where an overshoot would take the smoothed square
    // below zero.
    src[0] = 1.f;
    src[1] = -3.f;
    src[5] = 0.5f;
    std::vector<float> dst(src.size());
    d.process_block(dst.data(), src.data(), long(src.size()));
    for (float v : dst)
    {
        EXPECT_FALSE(std::isnan(v));
        EXPECT_GE(v, 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, RmsDetectorShortTime,
                         ::testing::Values(ShortCase{"FourSamples", 4.f / 44100.f},
                                           ShortCase{"TwoSamples", 2.f / 44100.f},
                                           ShortCase{"Zero", 0.f}, ShortCase{"Negative", -1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// An infinite time used to give a zero coefficient times an infinite one: NaN from then on.
INSTANTIATE_TEST_SUITE_P(Unbounded, RmsDetectorShortTime,
                         ::testing::Values(ShortCase{"Infinite", INFINITY},
                                           ShortCase{"NegativeInfinite", -INFINITY},
                                           ShortCase{"NaN", NAN}, ShortCase{"Huge", 1e30f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Belongs to the same suite as NeverNaN, so both instantiations above apply to it and the short
// times run here as well as the unbounded ones.
TEST_P(RmsDetectorShortTime, CoefficientsStayFiniteAndLevelFollows)
{
    dsp::RmsDetector d;
    d.set_analysis_time(GetParam().time);
    EXPECT_TRUE(std::isfinite(d._a));
    // If _a were rounded to 0 for a huge time, the level would stay at zero for good.
    EXPECT_GT(d._a, 0.f);
    EXPECT_TRUE(std::isfinite(d._b));
    d.constant_block(1.f, 1000);
    EXPECT_TRUE(std::isfinite(d._mem_y));
    EXPECT_GT(d._mem_y, 0.0);
    EXPECT_LE(d._mem_y, 1.0);
}

TEST(RmsDetector, CheckDenormalOnSinglePrecisionRounding)
{
    dsp::RmsDetector d;
    // True from check_denormal means nothing needs clearing. The double is judged as the float it
    // would become, and 1e-40 lies below the smallest normal float.
    d._mem_y = 1e-40;  // normal as a double, denormal as a float
    EXPECT_FALSE(d.check_denormal());
    // Minus zero compares equal to 0.0 yet must give the opposite answer, so a plain comparison
    // with zero cannot replace the check.
    d._mem_y = -0.0;
    EXPECT_FALSE(d.check_denormal());
    d._mem_y = 1e-30;
    EXPECT_TRUE(d.check_denormal());
    d._mem_y = 0.0;
    EXPECT_TRUE(d.check_denormal());
}

}  // namespace
