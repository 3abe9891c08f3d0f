/*
 * Checks the step from the analogue coefficients _sb and _sa and the corner _f0 to the digital _b
 * and _a. Each test sets its fields before calling transform_s_to_z(), then looks at the gain or
 * at the coefficients themselves.
 */
#include "dsp/filter/OnePoleS.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tvx::test::gain_at;

TEST(OnePoleS, LowPassIsHalfPowerAtF0)
{
    dsp::OnePoleS f;
    f._sb[0] = 1.f;
    f._sb[1] = 0.f;
    f._f0    = 3000.f;
    f.transform_s_to_z();
    EXPECT_EQ(f._a[0], 1.f);
    EXPECT_NEAR(gain_at(f, 0, 44100), 1.0, 1e-6);
    EXPECT_NEAR(gain_at(f, 3000, 44100), std::sqrt(0.5), 1e-5);
    // The bilinear transform maps infinite analogue frequency to half the sample rate, so 1 / (1 +
    // s) has its zero there.
    EXPECT_NEAR(gain_at(f, 22050, 44100), 0.0, 1e-6);
}

TEST(OnePoleS, TransformMatchesBilinearFormulas)
{
    dsp::OnePoleS f;
    f._sb[0]       = 0.3f;
    f._sb[1]       = 2.f;
    f._sa[0]       = 1.f;
    f._sa[1]       = 0.5f;
    f._f0          = 440.f;
    f._sample_freq = 32000.f;
    f.transform_s_to_z();
    // k is about 23.14 and n about 0.0796, which puts _b[0] near 3.71.
    const double k = 1.0 / std::tan(3.14159265358979323846 * 440.0 / 32000.0);
    const double n = 1.0 / (0.5 * k + 1.0);
    EXPECT_FLOAT_EQ(f._b[0], float((2 * k + 0.3f) * n));
    EXPECT_FLOAT_EQ(f._b[1], float((0.3f - 2 * k) * n));
    EXPECT_FLOAT_EQ(f._a[1], float((1.0 - 0.5 * k) * n));
}

TEST(OnePoleS, DefaultDesignPassesThrough)
{
    dsp::OnePoleS f;  // (1 + s) / (1 + s)
    f.transform_s_to_z();
    EXPECT_EQ(f._b[0], 1.f);
    EXPECT_EQ(f._b[1], f._a[1]);
}

}  // namespace
