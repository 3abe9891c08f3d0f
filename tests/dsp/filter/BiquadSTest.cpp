/*
 * Checks the conversion of an analog second-order section into digital coefficients. The tests
 * fill _sb, _sa and _f0, call a transform, then read _b and _a or measure the resulting gain. The
 * exact transform is held to the bilinear formulas, and the fast one to the exact one within a
 * tolerance.
 */
#include "dsp/filter/BiquadS.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tvx::test::gain_at;

TEST(BiquadS, DefaultTransformsToEqualNumeratorAndDenominator)
{
    dsp::BiquadS f;
    f.transform_s_to_z();
    EXPECT_EQ(f._b[0], 1.f);
    EXPECT_EQ(f._a[0], 1.f);
    EXPECT_EQ(f._b[1], f._a[1]);
    EXPECT_EQ(f._b[2], f._a[2]);
}

TEST(BiquadS, TransformMatchesBilinearFormulas)
{
    dsp::BiquadS f;
    f._sb[0]       = 0.5f;
    f._sb[1]       = 0.25f;
    f._sb[2]       = 2.f;
    f._sa[0]       = 1.f;
    f._sa[1]       = 0.7f;
    f._sa[2]       = 1.5f;
    f._f0          = 2500.f;
    f._sample_freq = 48000.f;
    f.transform_s_to_z();
    // k is the prewarped factor 1 / tan(pi f0 / fs), about 6.06 here. Scaling by n makes a0 equal
    // 1, so a0 needs no term in the recursion.
    const double k = 1.0 / std::tan(3.14159265358979323846 * 2500.0 / 48000.0);
    const double n = 1.0 / (1.0 + 0.7f * k + 1.5 * k * k);
    EXPECT_FLOAT_EQ(f._b[0], float((0.5 + 0.25 * k + 2 * k * k) * n));
    EXPECT_FLOAT_EQ(f._b[1], float(2 * (0.5 - 2 * k * k) * n));
    EXPECT_FLOAT_EQ(f._b[2], float((0.5 - 0.25 * k + 2 * k * k) * n));
    EXPECT_FLOAT_EQ(f._a[1], float(2 * (1.0 - 1.5 * k * k) * n));
    EXPECT_FLOAT_EQ(f._a[2], float((1.0 - 0.7f * k + 1.5 * k * k) * n));
}

TEST(BiquadS, CornerLandsOnF0)
{
    // Butterworth low-pass: -3 dB exactly at f0 thanks to the prewarping, even near Nyquist.
    for (float f0 : {100.f, 1000.f, 15000.f})
    {
        dsp::BiquadS f;
        f._sb[0] = 1.f;
        f._sb[1] = 0.f;
        f._sb[2] = 0.f;
        f._sa[0] = 1.f;
        f._sa[1] = float(std::sqrt(2.0));
        f._sa[2] = 1.f;
        f._f0    = f0;
        f.transform_s_to_z();
        // At f0 the analog s is j, so the denominator 1 + j sqrt(2) - 1 has magnitude sqrt(2) and
        // the gain is sqrt(0.5).
        EXPECT_NEAR(gain_at(f, f0, 44100), std::sqrt(0.5), 1e-4) << f0;
        // Float coefficients of a low corner leave a small DC error.
        EXPECT_NEAR(gain_at(f, 0, 44100), 1.0, 1e-3) << f0;
    }
}

TEST(BiquadS, FastTransformCloseBelowQuarterRate)
{
    dsp::BiquadS exact;
    exact._sa[1]      = 0.5f;
    exact._sb[1]      = 0.f;
    exact._f0         = 2000.f;
    // Copied before either transform runs, so both start from the same analog section.
    dsp::BiquadS fast = exact;
    exact.transform_s_to_z();
    fast.transform_s_to_z_fast();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(fast._b[i], exact._b[i], 1e-3);
        EXPECT_NEAR(fast._a[i], exact._a[i], 1e-3);
    }
}

TEST(BiquadS, WrapFreqIsOneAtF0AndGrowsWithWarp)
{
    dsp::BiquadS f;
    f._f0 = 5000.f;
    EXPECT_FLOAT_EQ(f.wrap_freq_blt(5000.f), 1.f);
    EXPECT_NEAR(f.wrap_freq_blt_fast(5000.f), 1.f, 1e-6);
    // Above f0 the bilinear warp stretches frequencies: more than the plain ratio.
    EXPECT_GT(f.wrap_freq_blt(15000.f), 3.f);
    // Far below f0 the warp is slight, and the result stays within 0.001 of the plain ratio 0.02.
    EXPECT_NEAR(f.wrap_freq_blt(100.f), 100.0 / 5000.0, 1e-3);
}

}  // namespace
