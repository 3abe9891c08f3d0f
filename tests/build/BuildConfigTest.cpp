// The build must keep IEEE single-precision behaviour: results are specified bit-exact.
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float");

namespace
{

std::uint32_t bits_of(float x)
{
    std::uint32_t b = 0;
    std::memcpy(&b, &x, sizeof(b));
    return b;
}

// Opaque to the optimiser so that the operations happen at run time.
template <typename T>
T opaque(T x)
{
    volatile T v = x;
    return v;
}

}  // namespace

TEST(BuildConfig, RoundsToNearest)
{
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // 1 + 2^-24 is exactly half way between two floats: ties go to even, i.e. 1.
    EXPECT_EQ(opaque(1.0f) + opaque(5.9604645e-8f), 1.0f);
    EXPECT_EQ(bits_of(opaque(0.1f) + opaque(0.2f)), 0x3E99999Au);
}

TEST(BuildConfig, KeepsDenormals)
{
    const float tiny = opaque(FLT_MIN) * opaque(0.5f);
    EXPECT_NE(tiny, 0.0f);
    EXPECT_EQ(std::fpclassify(tiny), FP_SUBNORMAL);
}

TEST(BuildConfig, DoesNotContractMultiplyAdd)
{
    // With a fused multiply-add the product's rounding error would survive: a*a - p != 0.
    const float a = opaque(1.0f + 1.0f / 4096.0f);
    const float p = a * a;
    EXPECT_EQ(opaque(a) * opaque(a) - p, 0.0f);
}

TEST(BuildConfig, KeepsNanAndInfinity)
{
    const float nan = opaque(std::nanf(""));
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(std::isinf(opaque(FLT_MAX) * opaque(2.0f)));
}

TEST(AllocGuard, CountsOnlyWhileAlive)
{
    auto before = std::make_unique<int>(1);
    tvx::test::AllocGuard guard;
    EXPECT_EQ(guard.get_count(), 0u);
    std::vector<int> v(16);
    EXPECT_EQ(guard.get_count(), 1u);
    {
        tvx::test::AllocGuard inner;
        auto p = std::make_unique<double>(2.0);
        EXPECT_EQ(inner.get_count(), 1u);
    }
    EXPECT_EQ(guard.get_count(), 2u);
}
