/*
 * Runs the one-pole filter through its block calls and compares it with a plain recursion, with
 * single-filter runs or with fixed values. History passes between calls in _mem_x, the last input,
 * and _mem_y, the last output, so consecutive blocks must give what one long block would. Values
 * are compared exactly, without a tolerance.
 */
#include "dsp/filter/OnePole.h"

#include "dsp/mix/Denormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{

dsp::OnePole make_filter()
{
    dsp::OnePole f;
    f._b[0]  = 0.4f;
    f._b[1]  = 0.3f;
    f._a[1]  = -0.6f;
    f._mem_x = 0.5f;
    f._mem_y = -0.25f;
    return f;
}

TEST(OnePole, BlockEqualsRecursionAcrossSplits)
{
    std::vector<float> src(50);
    for (size_t i = 0; i < src.size(); ++i) { src[i] = std::sin(0.3f * float(i)); }

    dsp::OnePole       ref = make_filter();
    std::vector<float> exp(src.size());
    float              x1 = ref._mem_x, y1 = ref._mem_y;
    for (size_t i = 0; i < src.size(); ++i)
    {
        // The grouping matters: another order of the subtraction could round differently and fail
        // the exact comparison below.
        exp[i] = (ref._b[0] * src[i] + ref._b[1] * x1) - ref._a[1] * y1;
        x1     = src[i];
        y1     = exp[i];
    }

    dsp::OnePole       f = make_filter();
    std::vector<float> dst(src.size());
    // The lengths 1, 0, 30 and 19 add up to the 50 samples. The empty call must leave both
    // memories alone, or sample 1 would start from the wrong history.
    f.process_block(dst.data(), src.data(), 1);
    f.process_block(dst.data() + 1, src.data() + 1, 0);
    f.process_block(dst.data() + 1, src.data() + 1, 30);
    f.process_block(dst.data() + 31, src.data() + 31, 19);
    EXPECT_EQ(dst, exp);
    EXPECT_EQ(f._mem_x, src.back());
    EXPECT_EQ(f._mem_y, exp.back());
}

// Each side of a pair gives what process_block gives it, whatever the other side holds.
TEST(OnePole, PairEqualsTwoSingleFilters)
{
    std::vector<float> a(50), b(50);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = std::sin(0.3f * float(i));
        b[i] = std::cos(1.1f * float(i)) * 3.f;
    }
    dsp::OnePole ref_a = make_filter(), ref_b = make_filter();
    // Different coefficients on the two sides let a mix-up between them show.
    ref_b._b[0]           = -0.9f;
    ref_b._a[1]           = 0.2f;
    dsp::OnePole       pa = ref_a, pb = ref_b;
    std::vector<float> exp_a = a, exp_b = b;
    for (const auto& [pos, len] : {std::pair{0L, 1L}, {1L, 0L}, {1L, 30L}, {31L, 19L}})
    {
        ref_a.process_block(exp_a.data() + pos, len);
        ref_b.process_block(exp_b.data() + pos, len);
        dsp::OnePole::process_block_pair(pa, a.data() + pos, pb, b.data() + pos, len);
    }
    EXPECT_EQ(a, exp_a);
    EXPECT_EQ(b, exp_b);
    EXPECT_EQ(pa._mem_x, ref_a._mem_x);
    EXPECT_EQ(pa._mem_y, ref_a._mem_y);
    EXPECT_EQ(pb._mem_x, ref_b._mem_x);
    EXPECT_EQ(pb._mem_y, ref_b._mem_y);
}

TEST(OnePole, DefaultPassesThrough)
{
    dsp::OnePole f;
    float        buf[4] = {1.f, -2.f, 0.5f, 1e-3f};
    f.process_block(buf, 4);
    EXPECT_EQ(buf[0], 1.f);
    EXPECT_EQ(buf[1], -2.f);
    EXPECT_EQ(buf[2], 0.5f);
    EXPECT_EQ(buf[3], 1e-3f);
}

TEST(OnePole, OffsetOnEverySampleOfSilence)
{
    dsp::OnePole f;
    float        buf[5] = {};
    f.process_block_nd(buf, 5);
    // The offset does not build up over the block, as the default filter feeds nothing back.
    for (float v : buf) { EXPECT_EQ(v, dsp::ANTI_DENORMAL); }
}

TEST(OnePole, OffsetCarriedByRecursion)
{
    dsp::OnePole f;
    f._a[1]      = -0.5f;  // y = x + 0.5 y1
    float buf[2] = {};
    f.process_block_nd(buf, 2);
    EXPECT_EQ(buf[0], dsp::ANTI_DENORMAL);
    // The first output d comes back halved and gets a fresh offset: 0.5 d + d = 1.5 d.
    EXPECT_EQ(buf[1], 0.f - (-0.5f * dsp::ANTI_DENORMAL - dsp::ANTI_DENORMAL));
}

TEST(OnePole, MemoryHelpersTouchOnlyTheirMemory)
{
    dsp::OnePole f = make_filter();
    f.set_mem_dc(2.f);
    EXPECT_EQ(f._mem_x, 2.f);
    EXPECT_EQ(f._mem_y, -0.25f);

    f._mem_y = -3.f;
    // The limit is a magnitude: -3 becomes -1.5, while _mem_x stays at 2 although it is above the
    // limit.
    f.clip_memory(1.5f);
    EXPECT_EQ(f._mem_y, -1.5f);
    EXPECT_EQ(f._mem_x, 2.f);

    // The two zeros compare equal, so signbit is needed to see that the minus sign has gone.
    // check_denormal() is false for -0 but true for +0 and NaN, so true does not mean that a
    // denormal was found.
    f._mem_y = -0.f;
    EXPECT_FALSE(f.check_denormal());
    f.kill_denormal();
    EXPECT_TRUE(f.check_denormal());
    EXPECT_FALSE(std::signbit(f._mem_y));

    f._mem_y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(f.check_denormal());

    f.clear_buffers();
    EXPECT_EQ(f._mem_x, 0.f);
    EXPECT_EQ(f._mem_y, 0.f);
    EXPECT_EQ(f._b[0], 0.4f);
}

}  // namespace
