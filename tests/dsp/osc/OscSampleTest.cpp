#include "dsp/osc/OscSample.h"

#include "SampleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using basic::FixedPoint;
using tvx::test::SampleFixture;

namespace
{

// Distinct values per level and index, small enough never to clip.
short ramp_val(int level, long i) { return static_cast<short>(level * 1000 + (i % 500)); }

int hermite(short xm, short x0, short x1, short x2, double frac)
{
    const short t[4] = {xm, x0, x1, x2};
    return dsp::Interpolator::CubicHermite::interpolate(t + 1, FixedPoint(frac));
}

using BlockKernel = FixedPoint (*)(const int16_t*, FixedPoint, FixedPoint, int32_t*, long);

// The dispatching block kernel, the SSE2 one and the AVX2 one where the processor has it.
std::vector<std::pair<const char*, BlockKernel>> block_kernels()
{
    using Hermite = dsp::Interpolator::CubicHermite;
    std::vector<std::pair<const char*, BlockKernel>> kernel_arr{
        {"dispatch", &Hermite::interpolate_block}, {"sse2", &Hermite::interpolate_block_sse2}};
    if (Hermite::has_avx2()) { kernel_arr.emplace_back("avx2", &Hermite::interpolate_block_avx2); }
    return kernel_arr;
}

}  // namespace

TEST(OscSampleHermite, HalfWayBetweenTwoPlateaus)
{
    EXPECT_EQ(hermite(0, 0, 100, 100, 0.5), 50);
    EXPECT_EQ(hermite(-7, 123, -4000, 9, 0.0), 123);  // exact at integer positions
}

// Integer form of the Catmull-Rom cubic: within a couple of units of the real polynomial.
TEST(OscSampleHermite, FollowsTheCatmullRomPolynomial)
{
    std::mt19937                           rng(12345);
    std::uniform_int_distribution<int>     val(-32768, 32767);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    for (int n = 0; n < 10000; ++n)
    {
        const short  xm = static_cast<short>(val(rng)), x0 = static_cast<short>(val(rng));
        const short  x1 = static_cast<short>(val(rng)), x2 = static_cast<short>(val(rng));
        const double f   = frac(rng);
        const double ref = x0 + 0.5 * (x1 - xm) * f +
                           (xm - 2.5 * x0 + 2.0 * x1 - 0.5 * x2) * f * f +
                           (1.5 * (x0 - x1) + 0.5 * (x2 - xm)) * f * f * f;
        ASSERT_NEAR(hermite(xm, x0, x1, x2, f), ref, 3.0)
            << xm << " " << x0 << " " << x1 << " " << x2 << " " << f;
    }
}

// The block kernels (the dispatching one, four at a time in SSE2, eight at a time in AVX2 where
// the processor has it) against the sample-by-sample form: every output and the final position
// identical, on random tables with full-scale swings, any fraction and step, and block lengths
// that leave a tail.
TEST(OscSampleHermite, BlockKernelMatchesOneByOne)
{
    const auto kernel_arr = block_kernels();
    std::mt19937                            rng(777);
    std::uniform_int_distribution<int>      val(-32768, 32767);
    std::uniform_int_distribution<int>      pick(0, 3);
    std::uniform_int_distribution<uint32_t> frac(0, 0xFFFFFFFFu);
    std::vector<short>                      table(600);
    for (int n = 0; n < 400; ++n)
    {
        // Random values, or alternating full-scale extremes that maximise every difference.
        const int kind = pick(rng);
        for (size_t i = 0; i < table.size(); ++i)
        {
            table[i] = (kind == 0) ? static_cast<short>((i & 1) ? 32767 : -32768)
                                   : static_cast<short>(val(rng));
        }
        const long len = 1 + n % 67;
        // Steps from tiny to just under 2 samples, and exact unisons.
        const FixedPoint step = (kind == 1) ? FixedPoint(1, 0)
                                            : FixedPoint(int32_t(n % 2), frac(rng));
        const FixedPoint start(int32_t(1 + n % 50), (n % 7 == 0) ? 0u : frac(rng));
        std::vector<int32_t> ref(static_cast<size_t>(len)), got(static_cast<size_t>(len), -1);
        FixedPoint           pos = start;
        for (long i = 0; i < len; ++i)
        {
            ref[size_t(i)] = dsp::Interpolator::CubicHermite::interpolate(table.data(), pos);
            pos += step;
        }
        for (const auto& [name, kernel] : kernel_arr)
        {
            std::fill(got.begin(), got.end(), -1);
            const FixedPoint end = kernel(table.data(), start, step, got.data(), len);
            ASSERT_EQ(got, ref) << name << ", case " << n;
            ASSERT_EQ(end.get_raw(), pos.get_raw()) << name << ", case " << n;
        }
    }
}

// An empty or negative length writes nothing and leaves the position where it was, in every
// kernel.
TEST(OscSampleHermite, BlockKernelsWithoutSamplesWriteNothing)
{
    const auto kernel_arr = block_kernels();
    const std::vector<short> table(64, 1000);
    const FixedPoint         start(10, 0x80000000u);
    for (const long len : {0L, -1L, -5L, -8L, -13L})
    {
        for (const auto& [name, kernel] : kernel_arr)
        {
            std::vector<int32_t> dst(16, -1);
            const FixedPoint     end =
                kernel(table.data() + 8, start, FixedPoint(1, 0), dst.data(), len);
            EXPECT_EQ(end.get_raw(), start.get_raw()) << name << ", " << len;
            EXPECT_EQ(dst, std::vector<int32_t>(16, -1)) << name << ", " << len;
        }
    }
}

struct PitchCase
{
    const char* name;
    int         pitch;
    int         level;
    double      step;
    double      tol;  // 0: exact
};

class OscSamplePitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(OscSamplePitch, ChoosesLevelAndStep)
{
    const PitchCase&  c = GetParam();
    SampleFixture     spl(1000, ramp_val);
    dsp::OscSampleMip osc;
    osc.set_sample_data(spl.data());
    osc.set_slave_pitch(c.pitch);
    EXPECT_EQ(osc.get_level(), c.level);
    EXPECT_EQ(osc.use_table(), spl.data().use_table(c.level));
    EXPECT_NEAR(osc.get_step().get_val_dbl(), c.step, c.tol);
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, OscSamplePitch,
    ::testing::Values(PitchCase{"Unison", 0, 0, 1.0, 0.0},
                      PitchCase{"OctaveUp", 65536, 1, 1.0, 0.0},
                      PitchCase{"OctaveAndHalfUp", 98304, 1, std::sqrt(2.0), 1e-4},
                      PitchCase{"OctaveDown", -65536, 0, 0.5, 0.0},
                      PitchCase{"FarDown", -20 * 65536, 0, std::ldexp(1.0, -20), 0.0},
                      PitchCase{"HighestUsed", 0x6ffff, 6, 2.0, 1e-4},
                      PitchCase{"BeyondTheLevels", 9 * 65536, 7, 4.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A player on the ramp sample at a pitch and a level-0 position.
class OscSampleAt : public ::testing::Test
{
protected:
    dsp::OscSampleMip& make(int pitch, FixedPoint pos)
    {
        _osc.set_sample_data(_spl.data());
        _osc.set_slave_pitch(pitch);
        _osc.set_slave_pos(pos);
        return _osc;
    }

    SampleFixture     _spl{1000, ramp_val};
    dsp::OscSampleMip _osc;
};

TEST_F(OscSampleAt, UnisonReproducesTheTable)
{
    dsp::OscSampleMip& osc = make(0, FixedPoint(10, 0));
    std::vector<int>   out(64, 7);
    osc.process_block(out.data(), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], ramp_val(0, 10 + i)) << i;
    osc.process_block_mix(out.data(), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], ramp_val(0, 10 + i) + ramp_val(0, 74 + i)) << i;
    EXPECT_EQ(osc.get_slave_pos(), FixedPoint(138, 0));
}

TEST_F(OscSampleAt, LevelChangeKeepsTheLevelZeroPosition)
{
    dsp::OscSampleMip& osc = make(0, FixedPoint(301.5));
    osc.set_slave_pitch(65536);
    EXPECT_EQ(osc.get_pos(), FixedPoint(150.75));
    EXPECT_EQ(osc.get_slave_pos(), FixedPoint(301.5));
    osc.set_slave_pitch(0);
    EXPECT_EQ(osc.get_pos(), FixedPoint(301.5));
}

// An octave up on level 1 reads level 1 at one sample per output sample.
TEST_F(OscSampleAt, OctaveUpPlaysTheNextLevel)
{
    dsp::OscSampleMip& osc = make(65536, FixedPoint(40, 0));
    std::vector<int>   out(8);
    osc.process_block(out.data(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], ramp_val(1, 20 + i)) << i;
}
