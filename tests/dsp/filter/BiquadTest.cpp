/*
 * Holds the block operations of a second-order filter to a plain one-sample recursion, mostly bit
 * for bit. The filter keeps two past inputs and two past outputs in slots, and _pos tells which
 * slot is the newest, so a block may start at either position. The parameterised tests run a block
 * operation from both positions over even, odd and empty lengths, then compare the samples and the
 * memory left behind. The remaining tests pin the denormal offset, clipping, limiting, the memory
 * helpers and the four-lane form.
 */
#include "dsp/filter/Biquad.h"

#include "dsp/dyn/EnvFollowerBase.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/mix/Denormal.h"

#include "TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace biquad_test
{
namespace
{

// The plain recursion, one sample at a time with moving memory: what every block walk must
// reproduce bit for bit.
struct RefBiquad
{
    float b0, b1, b2, a1, a2;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // The brackets fix the order of the float additions. Another grouping can round differently,
    // and the comparisons are on bits.
    float raw(float x) const { return (b0 * x + (b1 * x1 + b2 * x2)) - (a1 * y1 + a2 * y2); }
    // Takes y from the caller instead of computing it, so that a clipped value can enter the
    // memory in place of the raw one. The older values must shift before the newer ones are
    // overwritten.
    void  push(float x, float y)
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
};

// start_pos must be 0 or 1, since it is used as a slot index and as 1 - start_pos.
dsp::Biquad make_filter(int start_pos)
{
    dsp::Biquad f;
    f._b[0] = 0.3f;
    f._b[1] = -0.2f;
    f._b[2] = 0.1f;
    f._a[1] = -0.5f;
    f._a[2] = 0.2f;
    // Memory that differs in both slots, so swapped slots would show.
    f._mem_x[0] = 0.25f;
    f._mem_x[1] = -0.75f;
    f._mem_y[0] = 0.125f;
    f._mem_y[1] = 0.5f;
    f._pos      = start_pos;
    return f;
}

// Unrolls the slots into newest and older values: with _pos = 1, x1 is _mem_x[1] = -0.75 and x2 is
// _mem_x[0] = 0.25. It also reads the state after a block, whichever slot the walk ended on.
RefBiquad make_ref(const dsp::Biquad& f)
{
    const int p = f._pos;
    RefBiquad r{f._b[0], f._b[1], f._b[2], f._a[1], f._a[2]};
    r.x1 = f._mem_x[p];
    r.x2 = f._mem_x[1 - p];
    r.y1 = f._mem_y[p];
    r.y2 = f._mem_y[1 - p];
    return r;
}

// One sample more than the block: a write past the block would show there.
std::vector<float> noise(long n, unsigned seed)
{
    return tvx::test::make_noise(size_t(n) + 1, seed);
}

// Stricter than ==: it tells -0 from 0, and it accepts a NaN that has the same bits.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// One block run: the slot position it starts from and its length in samples. The name becomes part
// of the test name, so it has to be unique and alphanumeric.
struct WalkCase
{
    const char* name;
    int         start_pos;
    long        len;
};

class BiquadWalk : public ::testing::TestWithParam<WalkCase>
{
};

// Runs the block operation, then the reference, then checks outputs and that the memory left
// behind continues the same recursion.
template <class Treat, class Out>
void check_walk(const WalkCase& c, void (*run)(dsp::Biquad&, float*, const float*, long),
                Treat treat, Out out)
{
    dsp::Biquad              f   = make_filter(c.start_pos);
    RefBiquad                ref = make_ref(f);
    const std::vector<float> src = noise(c.len, 7);
    std::vector<float>       dst = noise(c.len, 8);
    // Starts as a copy of the destination noise, so a mixing operation adds to the same values,
    // and the extra last element shows what must stay untouched.
    std::vector<float>       exp = dst;
    run(f, dst.data(), src.data(), c.len);
    for (long i = 0; i < c.len; ++i)
    {
        // treat runs inside the recursion: its result is both written out and remembered, so it
        // shapes the samples that follow.
        const float y = treat(ref.raw(src[i]));
        out(exp[i], y);
        ref.push(src[i], y);
    }
    for (long i = 0; i < c.len; ++i) { ASSERT_TRUE(same_bits(dst[i], exp[i])) << "sample " << i; }
    // Every sample flips the position: from 1, a block of 63 ends at (1 + 63) % 2 = 0.
    EXPECT_EQ(f._pos, (c.start_pos + c.len) % 2);
    EXPECT_EQ(dst.back(), exp.back()) << "wrote past the block";
    const RefBiquad after = make_ref(f);
    EXPECT_TRUE(same_bits(after.x1, ref.x1) && same_bits(after.x2, ref.x2));
    EXPECT_TRUE(same_bits(after.y1, ref.y1) && same_bits(after.y2, ref.y2));
}

TEST_P(BiquadWalk, PlainEqualsRecursion)
{
    check_walk(
        GetParam(),
        [](dsp::Biquad& f, float* d, const float* s, long n) { f.process_block(d, s, n); },
        [](float y) { return y; }, [](float& d, float y) { d = y; });
}

// Only the output is a sum. The recursion remembers y itself, not what the destination holds after
// the addition.
TEST_P(BiquadWalk, MixAddsRecursion)
{
    check_walk(
        GetParam(),
        [](dsp::Biquad& f, float* d, const float* s, long n) { f.process_block_mix(d, s, n); },
        [](float y) { return y; }, [](float& d, float y) { d += y; });
}

TEST_P(BiquadWalk, ClipSaturatesInsideRecursion)
{
    const float lim = 0.4f;
    // The cubic y - c y^3 with c = 1 / (6 lim^2): at y = lim it takes off one sixth, so 0.4
    // becomes about 0.333.
    const float c   = 1.f / (lim * 6 * lim);
    check_walk(
        GetParam(),
        [](dsp::Biquad& f, float* d, const float* s, long n)
        { f.process_block_clip(d, s, n, 0.4f); },
        [c](float y) { return (1.f - y * y * c) * y; }, [](float& d, float y) { d = y; });
}

// Both filters of a pair, each against the recursion; the other one runs other data.
TEST_P(BiquadWalk, PairEqualsRecursionOnEachSide)
{
    check_walk(
        GetParam(),
        [](dsp::Biquad& f, float* d, const float* s, long n)
        {
            // The pair call works in place, so the source is first copied into the block that it
            // will filter.
            std::copy_n(s, n, d);
            // The partner starts on the opposite slot, so the two filters of the pair are out of
            // step.
            dsp::Biquad        other = make_filter(1 - f._pos);
            std::vector<float> buf   = noise(n, 11);
            dsp::Biquad::process_block_pair(f, d, other, buf.data(), n);
        },
        [](float y) { return y; }, [](float& d, float y) { d = y; });
    check_walk(
        GetParam(),
        [](dsp::Biquad& f, float* d, const float* s, long n)
        {
            std::copy_n(s, n, d);
            // Here the filter under test takes the second place and both filters start on the same
            // slot, which covers the other order and the aligned case.
            dsp::Biquad        other = make_filter(f._pos);
            std::vector<float> buf   = noise(n, 12);
            dsp::Biquad::process_block_pair(other, buf.data(), f, d, n);
        },
        [](float y) { return y; }, [](float& d, float y) { d = y; });
}

// The fused filter and RMS pass against the filter, then the detector, from the same state.
TEST_P(BiquadWalk, NdRmsEqualsNdThenDetector)
{
    const WalkCase&  c  = GetParam();
    dsp::Biquad      f1 = make_filter(c.start_pos), f2 = make_filter(c.start_pos);
    dsp::RmsDetector d1, d2;
    // Both detectors need the same nonzero state, so that a pass which ignored or reset the old
    // memory would give another level.
    for (dsp::RmsDetector* d : {&d1, &d2})
    {
        d->set_analysis_time(0.001f);
        d->_mem_x = 0.02;
        d->_mem_y = 0.01;
    }
    const std::vector<float> src = noise(c.len, 5);
    std::vector<float>       dst1(src.size()), dst2(src.size());
    f1.process_block_nd(dst1.data(), src.data(), c.len);
    const float lvl1 = d1.analyse_block(dst1.data(), c.len);
    const float lvl2 = f2.process_block_nd_rms(dst2.data(), src.data(), c.len, d2);
    EXPECT_EQ(lvl1, lvl2);
    EXPECT_EQ(d1._mem_x, d2._mem_x);
    EXPECT_EQ(d1._mem_y, d2._mem_y);
    for (long i = 0; i < c.len; ++i) { ASSERT_TRUE(same_bits(dst1[i], dst2[i])) << i; }
    EXPECT_EQ(f1._pos, f2._pos);
    // The slots can be compared index by index because the positions were just found equal.
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(same_bits(f1._mem_x[k], f2._mem_x[k]) && same_bits(f1._mem_y[k], f2._mem_y[k]));
    }
}

TEST_P(BiquadWalk, InPlaceEqualsTwoBuffers)
{
    const WalkCase&    c   = GetParam();
    dsp::Biquad        f1  = make_filter(c.start_pos);
    dsp::Biquad        f2  = make_filter(c.start_pos);
    std::vector<float> buf = noise(c.len, 3);
    std::vector<float> dst(buf.size());
    // The two-buffer run must come first: the in-place call below overwrites buf, which is the
    // source for both.
    f1.process_block(dst.data(), buf.data(), c.len);
    f2.process_block(buf.data(), c.len);
    for (long i = 0; i < c.len; ++i) { ASSERT_EQ(buf[i], dst[i]); }
}

INSTANTIATE_TEST_SUITE_P(Dsp, BiquadWalk,
                         ::testing::Values(WalkCase{"Empty", 0, 0}, WalkCase{"EmptyPos1", 1, 0},
                                           WalkCase{"One", 0, 1}, WalkCase{"OnePos1", 1, 1},
                                           WalkCase{"Two", 0, 2}, WalkCase{"TwoPos1", 1, 2},
                                           WalkCase{"Five", 0, 5}, WalkCase{"SixPos1", 1, 6},
                                           WalkCase{"Odd", 0, 63}, WalkCase{"OddPos1", 1, 63},
                                           WalkCase{"Even", 0, 64}, WalkCase{"EvenPos1", 1, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Biquad, DefaultPassesThrough)
{
    dsp::Biquad              f;
    const std::vector<float> src = noise(33, 1);
    std::vector<float>       dst(src.size());
    f.process_block(dst.data(), src.data(), 33);
    for (int i = 0; i < 33; ++i) { EXPECT_EQ(dst[i], src[i]); }
}

TEST(Biquad, OffsetFallsOnFirstOfEachCompletePair)
{
    dsp::Biquad        f;  // a1 = a2 = 0, zero memory
    const float        ad = dsp::ANTI_DENORMAL;
    std::vector<float> buf(7, 0.f);
    // The input, the memory and the feedback are all zero, so the output is the offset alone.
    // Seven samples from position 0 make three pairs, with the offset at 0, 2 and 4, and a last
    // sample that gets none.
    f.process_block_nd(buf.data(), 7);
    const std::vector<float> exp0 = {ad, 0, ad, 0, ad, 0, 0};
    EXPECT_EQ(buf, exp0);
    EXPECT_EQ(f._pos, 1);

    // Starting at position 1 the leading sample is done alone and gets nothing.
    std::fill(buf.begin(), buf.end(), 0.f);
    f.clear_buffers();
    // Set after clear_buffers, which puts the position back to 0.
    f._pos = 1;
    f.process_block_nd(buf.data(), 7);
    const std::vector<float> exp1 = {0, ad, 0, ad, 0, ad, 0};
    EXPECT_EQ(buf, exp1);
}

TEST(Biquad, ClipAtLimitOneGivesFiveSixths)
{
    dsp::Biquad f;
    float       y = 0;
    const float x = 1.f;
    // With limit 1 the cubic gives 1 - 1/6. One sample from position 0 lands in slot 1, which is
    // why the memory is read there.
    f.process_block_clip(&y, &x, 1, 1.f);
    EXPECT_FLOAT_EQ(y, 1.f - 1.f / 6.f);
    EXPECT_EQ(f._mem_y[1], y);  // the saturated value is what the recursion remembers
}

TEST(Biquad, LimitDividesByEnvelopeAboveOne)
{
    dsp::Biquad              f;
    // The braces hold the envelope value, then the attack and release coefficients. With both at
    // zero the envelope stays at 2 and each sample is halved.
    dsp::EnvFollowerBase     env{2.f, 0.f, 0.f};
    const std::vector<float> src = {0.5f, -1.f, 0.25f, 3.f};
    std::vector<float>       dst(4);
    f.process_block_limit(dst.data(), src.data(), 4, env, 1.f);
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(dst[i], src[i] * 0.5f); }
    EXPECT_EQ(env._env_val, 2.f);

    // At an envelope of exactly 1 the samples come through unchanged, even the 3.
    env._env_val = 1.f;
    f.clear_buffers();
    f.process_block_limit(dst.data(), src.data(), 4, env, 1.f);
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(dst[i], src[i]); }
}

TEST(Biquad, LimitFollowsAttackAndRelease)
{
    dsp::Biquad          f;
    dsp::EnvFollowerBase env{0.f, 0.5f, 0.25f};
    const float          src[3] = {4.f, 4.f, 0.f};
    float                dst[3];
    // Each step moves the envelope towards the value before division, then divides by the new
    // envelope: 0 + 0.5 * 4 = 2, 2 + 0.5 * (4 - 2) = 3, 3 + 0.25 * (0 - 3) = 2.25.
    f.process_block_limit(dst, src, 3, env, 1.f);
    // e: 0 -> 2 (attack), 2 -> 3 (attack), 3 -> 2.25 (release)
    EXPECT_EQ(dst[0], 4.f / 2.f);
    EXPECT_EQ(dst[1], 4.f / 3.f);
    EXPECT_EQ(dst[2], 0.f);
    EXPECT_EQ(env._env_val, 2.25f);
    // Three samples from position 0 fill slots 1, 0 and 1, so slot 0 holds the second output and
    // slot 1 the third.
    EXPECT_EQ(f._mem_y[0], 4.f / 3.f);  // the limited values enter the memory
    EXPECT_EQ(f._mem_y[1], 0.f);
}

TEST(Biquad, EmptyBlockTouchesNothing)
{
    dsp::Biquad          f = make_filter(1);
    dsp::EnvFollowerBase env{2.f, 0.5f, 0.5f};
    float                buf[1] = {42.f};
    f.process_block(buf, 0);
    f.process_block_mix(buf, 0);
    f.process_block_nd(buf, 0);
    f.process_block_clip(buf, 0, 1.f);
    f.process_block_limit(buf, 0, env, 1.f);
    // A second filter built the same way serves as the untouched state. The byte comparison takes
    // in coefficients, memory and position together.
    const dsp::Biquad g = make_filter(1);
    EXPECT_EQ(buf[0], 42.f);
    EXPECT_EQ(env._env_val, 2.f);
    EXPECT_EQ(std::memcmp(&f, &g, sizeof(f)), 0);
}

TEST(Biquad, MemoryHelpersTouchOnlyTheirMemory)
{
    dsp::Biquad f = make_filter(1);
    f.set_mem_dc(3.f);
    EXPECT_EQ(f._mem_x[0], 3.f);
    EXPECT_EQ(f._mem_x[1], 3.f);
    EXPECT_EQ(f._mem_y[0], 0.125f);
    EXPECT_EQ(f._pos, 1);

    f._mem_y[0] = 5.f;
    f._mem_y[1] = -5.f;
    f.clip_memory(2.f);
    EXPECT_EQ(f._mem_y[0], 2.f);
    EXPECT_EQ(f._mem_y[1], -2.f);
    EXPECT_EQ(f._mem_x[0], 3.f);

    // A NaN goes through the clamp unchanged, so clip_memory does not clear a filter that has
    // picked one up.
    f._mem_y[0] = std::numeric_limits<float>::quiet_NaN();
    f.clip_memory(2.f);
    EXPECT_TRUE(std::isnan(f._mem_y[0]));

    f._mem_y[0] = std::numeric_limits<float>::denorm_min();
    f._mem_y[1] = -0.f;
    f._mem_x[0] = std::numeric_limits<float>::denorm_min();
    // check_denormal returns true when the output memory holds neither a denormal nor a negative
    // zero. The input memory does not count, and kill_denormal leaves the denormal there as it is.
    EXPECT_FALSE(f.check_denormal());
    f.kill_denormal();
    EXPECT_TRUE(f.check_denormal());
    // Compared by bits because -0 == 0 would hold even if the sign had stayed.
    EXPECT_TRUE(same_bits(f._mem_y[0], 0.f));
    EXPECT_TRUE(same_bits(f._mem_y[1], 0.f));
    EXPECT_EQ(f._mem_x[0], std::numeric_limits<float>::denorm_min());
}

// Four filters with their own coefficients, memories and slot positions, stepped side by side
// in the lanes and stored back: every filter ends exactly as its own Regs walk leaves it, for odd
// and even block lengths, with the newest values in mixed slots, all in slot 0 or all in slot 1,
// and a lane without a destination writes nothing.
TEST(Biquad, LanesFromFiltersMatchEachFilterAlone)
{
    const int pos_arr[][4] = {{0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    for (const auto& pos : pos_arr)
    {
        for (const long n : {1L, 6L, 7L})
        {
            std::array<dsp::Biquad, 4> f{};
            for (int j = 0; j < 4; ++j)
            {
                f[j]           = make_filter(j % 2);
                f[j]._b[0]     = 0.3f + 0.1f * float(j);
                f[j]._a[1]     = -0.2f * float(j);
                f[j]._mem_x[0] = 0.5f - float(j);
                f[j]._mem_x[1] = 0.25f * float(j);
                f[j]._mem_y[0] = -0.125f * float(j + 1);
                // Lanes 1 to 3 start with denormals, whose exact bits have to survive the load,
                // the steps and the store.
                f[j]._mem_y[1] = std::numeric_limits<float>::denorm_min() * float(j);
                // Replaces the position that make_filter set, so the row of pos_arr alone decides
                // the slots.
                f[j]._pos      = pos[j];
            }
            const std::array<dsp::Biquad, 4> orig   = f;
            std::array<dsp::Biquad, 4>       ref    = f;
            const dsp::Biquad* const         src[4] = {&f[0], &f[1], &f[2], &f[3]};
            dsp::Biquad* const               dst[4] = {&f[0], &f[1], nullptr, &f[3]};
            dsp::Biquad::Lanes               lanes(src);
            // _mm_store_ps needs an address aligned to 16 bytes.
            alignas(16) float                y[4];
            std::array<float, 4>             ref_y{};
            std::array<dsp::Biquad::Regs, 4> r{dsp::Biquad::Regs(ref[0]), dsp::Biquad::Regs(ref[1]),
                                               dsp::Biquad::Regs(ref[2]),
                                               dsp::Biquad::Regs(ref[3])};
            for (long k = 0; k < n; ++k)
            {
                const float x = float(k) - 2.5f;
                // _mm_setr_ps puts its first argument in lane 0, so the lanes line up with the
                // order of xs below.
                _mm_store_ps(y, lanes.step(_mm_setr_ps(x, -x, 2 * x, 0.5f * x)));
                const float xs[4] = {x, -x, 2 * x, 0.5f * x};
                for (int j = 0; j < 4; ++j)
                {
                    ref_y[size_t(j)] = r[size_t(j)].step(xs[j]);
                    EXPECT_TRUE(same_bits(y[j], ref_y[size_t(j)]))
                        << pos[0] << pos[2] << " " << n << " " << k << " " << j;
                }
            }
            lanes.store(dst, n);
            // All four references are stored, the third included, so that one must be put back
            // before the comparison.
            for (int j = 0; j < 4; ++j) { r[size_t(j)].store(ref[size_t(j)], n); }
            ref[2] = orig[2];  // the lane without a destination keeps its filter as it was
            for (int j = 0; j < 4; ++j)
            {
                EXPECT_EQ(std::memcmp(&f[size_t(j)], &ref[size_t(j)], sizeof(dsp::Biquad)), 0)
                    << pos[0] << pos[2] << " " << n << " " << j;
            }
        }
    }
}

TEST(Biquad, ClearBuffersKeepsCoefficients)
{
    dsp::Biquad f = make_filter(1);
    f.clear_buffers();
    // None of these three was zero before the call: make_filter(1) sets them to 1, -0.75 and
    // 0.125.
    EXPECT_EQ(f._pos, 0);
    EXPECT_EQ(f._mem_x[1], 0.f);
    EXPECT_EQ(f._mem_y[0], 0.f);
    EXPECT_EQ(f._b[0], 0.3f);
    EXPECT_EQ(f._a[2], 0.2f);
}

// passes is the result expected from check_denormal; is_denormal_or_neg_zero must give the
// opposite.
struct DenormCase
{
    const char* name;
    float       val;
    bool        passes;
};

class DenormalTest : public ::testing::TestWithParam<DenormCase>
{
};

TEST_P(DenormalTest, CheckDenormalOnOutputMemory)
{
    dsp::Biquad f;
    // Only one slot is set. The other keeps its default, which has to pass by itself for the true
    // cases to hold.
    f._mem_y[1] = GetParam().val;
    EXPECT_EQ(f.check_denormal(), GetParam().passes);
    EXPECT_EQ(dsp::is_denormal_or_neg_zero(GetParam().val), !GetParam().passes);
}

// The values sit on both sides of the smallest normal float, about 1.18e-38: -1e-39 is a denormal,
// while 1e-30 is small but normal. NaN and infinity pass because the check looks only for
// denormals and negative zero.
INSTANTIATE_TEST_SUITE_P(
    Dsp, DenormalTest,
    ::testing::Values(DenormCase{"NegZero", -0.f, false},
                      DenormCase{"SmallestDenormal", std::numeric_limits<float>::denorm_min(),
                                 false},
                      DenormCase{"NegDenormal", -1e-39f, false}, DenormCase{"PosZero", 0.f, true},
                      DenormCase{"Tiny", 1e-30f, true},
                      DenormCase{"NaN", std::numeric_limits<float>::quiet_NaN(), true},
                      DenormCase{"Inf", -std::numeric_limits<float>::infinity(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace biquad_test
