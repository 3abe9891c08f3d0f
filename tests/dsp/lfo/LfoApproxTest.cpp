/*
 * Compares the LFO approximations with the library functions they stand for, and the random step
 * with its integer formula. Key points and integer powers must be exact; between them a small
 * error is allowed.
 */
#include "dsp/lfo/LfoApprox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(LfoApprox, SineHitsItsKeyPointsExactly)
{
    EXPECT_EQ(dsp::lfo_sin(0.0), 0.f);
    EXPECT_EQ(dsp::lfo_sin(0.25), 1.f);
    EXPECT_EQ(dsp::lfo_sin(0.5), 0.f);
    EXPECT_EQ(dsp::lfo_sin(0.75), -1.f);
}

TEST(LfoApprox, CubicsStayCloseToTheFunctionsTheyReplace)
{
    double err_sin = 0;
    double err_cos = 0;
    for (int i = 0; i < 4096; ++i)
    {
        const double p = i / 4096.0;
        err_sin = std::max(err_sin, std::abs(dsp::lfo_sin(p) - std::sin(2 * std::numbers::pi * p)));
        // The replaced function is -cos(pi p), so the error is the sum with cos, not the
        // difference.
        err_cos =
            std::max(err_cos, std::abs(dsp::lfo_neg_cos_half(p) + std::cos(std::numbers::pi * p)));
        EXPECT_LE(std::abs(dsp::lfo_sin(p)), 1.f);
    }
    EXPECT_LT(err_sin, 0.011);  // about 1 %, the price of a cubic per quarter
    EXPECT_LT(err_cos, 0.011);
    EXPECT_EQ(dsp::lfo_neg_cos_half(0.0), -1.f);
    EXPECT_EQ(dsp::lfo_neg_cos_half(0.5), 0.f);
}

TEST(LfoApprox, FastPowerOfTwoIsExactAtIntegersAndCloseBetween)
{
    EXPECT_EQ(dsp::fast_pow2(0.f), 1.f);
    EXPECT_EQ(dsp::fast_pow2(8.f), 256.f);
    EXPECT_EQ(dsp::fast_pow2(-3.f), 0.125f);
    EXPECT_EQ(dsp::fast_pow2(-57.f), std::ldexp(1.f, -57));
    for (float x = -20.f; x < 20.f; x += 0.01f)
    {
        // Dividing makes the tolerance relative: 0.5 % near 2^-20 as near 2^20.
        EXPECT_NEAR(dsp::fast_pow2(x) / std::exp2(x), 1.0, 0.005) << x;
    }
}

TEST(LfoApprox, GeneratorIsTheThirtyOneBitCongruentialStep)
{
    // 1103515245 + 12345 stays below 2^31, so clearing the top bit changes nothing.
    EXPECT_EQ(dsp::lfo_rand_next(1), 1103527590u);
    EXPECT_EQ(dsp::lfo_rand_next(0), 12345u);
    // The product wraps at 2^32 and the top bit is cleared.
    EXPECT_EQ(dsp::lfo_rand_next(0x7FFFFFFFu), (0x7FFFFFFFu * 1103515245u + 12345u) & 0x7FFFFFFFu);
    // An input with the top bit set still gives 31 bits: the sum wraps to 3191464396, and clearing
    // bit 31 leaves 1043980748.
    EXPECT_LT(dsp::lfo_rand_next(0xFFFFFFFFu), 0x80000000u);
}
