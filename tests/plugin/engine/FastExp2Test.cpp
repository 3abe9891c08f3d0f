/*
 * Pins fast_exp2 to its quadratic approximation: exact at whole exponents, slightly off between
 * them. Expected values are written out or come from std::ldexp and std::exp2. The tests share no
 * state and also cover the joins between powers, the order of results and both ends of the range.
 */
#include "engine/FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(FastExp2, WholeExponentsAreExactPowersOfTwo)
{
    // These are the exponents of the normal floats, so each result is representable and can be
    // compared exactly.
    for (int n = -126; n <= 127; ++n) { EXPECT_EQ(std::ldexp(1.f, n), fast_exp2(float(n))) << n; }
}

// The quadratic's own values: 2^0.5 gives 1 + 0.5 (0.6666667 + 0.5 x 0.33333334), not sqrt 2,
// and the power of two scales it exactly.
TEST(FastExp2, FractionsFollowTheQuadratic)
{
    struct Row
    {
        float x;
        float expected;
    };
    // For -3.75 the whole part is -4 and the fraction 0.25, hence 1.1875 / 16 = 0.07421875.
    const Row rows[] = {{0.5f, 1.4166667f}, {-0.5f, 0.70833333f}, {1.5f, 2.8333333f},
                        {0.25f, 1.1875f},   {6.25f, 76.f},        {-3.75f, 0.07421875f},
                        {4.5f, 22.666667f}};
    for (const Row& r : rows) { EXPECT_FLOAT_EQ(r.expected, fast_exp2(r.x)) << r.x; }
    EXPECT_EQ(1.4166667f, fast_exp2(0.5f));
    EXPECT_EQ(1.4166667f * 0.5f, fast_exp2(-0.5f));
}

TEST(FastExp2, ContinuousAcrossWholeNumbers)
{
    // The quadratic ends at 2 where the next power begins: no step at any whole number.
    const float h = 1.f / 4096;
    for (int n = -30; n <= 30; ++n)
    {
        const double below = fast_exp2(float(n) - h);
        const double above = fast_exp2(float(n) + h);
        // The slopes on both sides give a ratio near 1 + 4/3 h, inside the 3 h allowed.
        EXPECT_NEAR(1.0, above / below, 3 * h) << n;
        EXPECT_LT(below, above) << n;
    }
}

TEST(FastExp2, RisesMonotonicallyWithinAFractionOfAPercent)
{
    float prev = 0.f;
    for (int k = -10 * 1024; k <= 10 * 1024; ++k)
    {
        const float x = float(k) / 1024.f;
        const float y = fast_exp2(x);
        ASSERT_GE(y, prev) << x;
        // The error peaks near a fraction of 0.75: 1.6875 against 1.68179, about 0.34 %.
        ASSERT_NEAR(1.0, double(y) / std::exp2(double(x)), 0.0035) << x;
        prev = y;
    }
}

TEST(FastExp2, SaturatesOutsideTheFloatRange)
{
    // 2^-126.5 would be a subnormal float, but zero is expected.
    EXPECT_EQ(0.f, fast_exp2(-126.5f));
    EXPECT_EQ(0.f, fast_exp2(-1e30f));
    EXPECT_EQ(0.f, fast_exp2(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fast_exp2(128.f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fast_exp2(1e30f));
    EXPECT_TRUE(std::isfinite(fast_exp2(127.99f)));
    EXPECT_GT(fast_exp2(127.99f), 1e38f);
    EXPECT_TRUE(std::isnan(fast_exp2(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
