#include "dsp/osc/SampleMipMapper.h"

#include "dsp/fft/ConvolverFFT.h"
#include "dsp/fft/WindowMaker.h"
#include "dsp/osc/SplLoadMonoData.h"

#include "CyclicProvider.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Mapper = dsp::SampleMipMapper<dsp::SampleDataMip>;
using tvx::test::CyclicProvider;

struct Level
{
    long                lo = 0;  // index of val[0]
    std::vector<double> val;
    double&             at(long i) { return val.at(i - lo); }
    double              at(long i) const { return val.at(i - lo); }
};

struct Built
{
    dsp::SplLoadMonoData<dsp::SampleDataMip> spl{1000, 1000};
    int                                      ret = 0;
};

void build(Built& b, CyclicProvider& prov, long len)
{
    b.spl.init(len);
    Mapper mapper;
    mapper.make_filter();
    EXPECT_EQ(mapper.get_block_len(), 128);
    b.ret = mapper.build_mipmaps(b.spl.data(), prov);
}

// sin(x) / x at x = pi m / 2, m = -64 .. 64: 1 at the centre, 0 at every other tap.
std::array<double, 129> half_band_sinc()
{
    std::array<double, 129> sinc = {};
    sinc[64]                     = 1;
    for (int m = 1; m < 64; m += 2)
    {
        const double x = std::numbers::pi * m / 2;
        sinc[64 - m] = sinc[64 + m] = std::sin(x) / x;
    }
    return sinc;
}

// The filter and decimation in double precision, level by level, over exactly the index range
// that the guard zones need.
std::vector<Level> reference_levels(long len, const std::function<double(long)>& fnc)
{
    const std::array<double, 129> sinc = half_band_sinc();
    double                        h[129];
    for (int i = 0; i < 129; ++i)
    {
        const double x = 2.0 * (i + 1) / 130 - 1;
        h[i]           = sinc[i] *
               (0.42 + 0.5 * std::cos(std::numbers::pi * x) +
                0.08 * std::cos(2 * std::numbers::pi * x)) *
               0.5;
    }

    long lens[8] = {len};
    for (int k = 1; k < 8; ++k) lens[k] = (lens[k - 1] + 1) >> 1;
    // Index ranges: every level's guard zones, and what the level below needs from it.
    long lo[8], hi[8];
    for (int k = 0; k < 8; ++k)
    {
        lo[k] = -529;
        hi[k] = lens[k] + 531;
    }
    for (int k = 7; k >= 1; --k)
    {
        const long off = (k == 7) ? 2 : 1;  // centre of sample j on the level above: 2j + off
        lo[k - 1]      = std::min(lo[k - 1], 2 * lo[k] + off - 64);
        hi[k - 1]      = std::max(hi[k - 1], 2 * (hi[k] - 1) + off + 64 + 1);
    }
    std::vector<Level> lvl(8);
    for (int k = 0; k < 8; ++k)
    {
        lvl[k].lo = lo[k];
        lvl[k].val.resize(hi[k] - lo[k]);
    }
    for (long i = lo[0]; i < hi[0]; ++i)
    {
        lvl[0].at(i) = static_cast<float>(fnc(((i % len) + len) % len));  // the provider's floats
    }
    for (int k = 1; k < 8; ++k)
    {
        const long   off = (k == 7) ? 2 : 1;
        const Level& src = lvl[k - 1];
        for (long j = lo[k]; j < hi[k]; ++j)
        {
            // The taps read one stretch: its two ends checked, then read through a pointer (the
            // tests' code is not optimised, and a checked read per tap cost three calls).
            const long last = 2 * j + off + 64;
            src.at(last - 128);
            src.at(last);
            const double* x   = src.val.data() + (last - 128 - src.lo);
            double        acc = 0;
            for (int i = 0; i < 129; ++i) acc += h[i] * x[128 - i];
            lvl[k].at(j) = acc;
        }
    }
    return lvl;
}

short to_16(double x)
{
    const double v = std::floor(x * 32768 + 0.5);
    return static_cast<short>(std::clamp(v, -32768.0, 32767.0));
}

class SampleMipMapperSine : public ::testing::TestWithParam<long>
{
};

// The build in its first form: eight convolvers, each whole block through process(), every
// other output kept. The mapper's shortcuts must store the same bits.
void reference_build(Built& b, CyclicProvider& prov, long len)
{
    using SD = dsp::SampleDataMip;
    b.spl.init(len);
    SD& data = b.spl.data();

    const std::array<double, 129> sinc = half_band_sinc();
    double                        win[129];
    dsp::WindowMaker(dsp::WindowMaker::Type_BLACKMAN).process_block(win, 129);
    float imp[129];
    for (int i = 0; i < 129; ++i) imp[i] = static_cast<float>(sinc[i] * win[i] * 0.5);

    struct Stage
    {
        dsp::ConvolverFFT conv;
        long              pos = 0, fill = 0, lo = 0, hi = 0;
    };
    std::array<Stage, 8> st;
    long                 pos = Mapper::START_POS;
    for (int k = 0; k < 8; ++k)
    {
        st[k].conv.set_impulse(129, imp);
        st[k].pos = pos;
        st[k].lo  = -SD::GUARD_BEFORE;
        st[k].hi  = data.get_len(k) + SD::GUARD_AFTER;
        pos       = (pos >> 1) - 32;
    }
    const auto store = [&](int k)
    {
        const Stage& s     = st[k];
        const long   begin = std::max(s.pos, s.lo);
        const long   end   = std::min(s.pos + s.fill, s.hi);
        if (begin < end)
        {
            prov.store_block(data.use_table(k) + begin, s.conv.get_input_buffer() + (begin - s.pos),
                             end - begin);
        }
    };
    const long total = (data.get_len(7) + 595) * 128;
    b.ret            = prov.restart(Mapper::START_POS);
    while (b.ret == 0 && st[0].pos < total)
    {
        b.ret = prov.get_block(st[0].conv.get_input_buffer(), 128);
        if (b.ret != 0) break;
        st[0].fill           = 128;
        const bool last_flag = (st[0].pos + 128 >= total);
        int        k         = 0;
        for (; k < 7; ++k)
        {
            Stage& s = st[k];
            if (s.fill < 128 && !last_flag) break;
            if (s.fill > 0) store(k);
            s.pos += s.fill;
            s.fill = 0;
            s.conv.process();
            Stage& nxt = st[k + 1];
            for (long j = 0; j < 64; ++j)
            {
                nxt.conv.get_input_buffer()[nxt.fill + j] = s.conv.get_output_buffer()[2 * j + 1];
            }
            nxt.fill += 64;
        }
        if (k == 7 && (st[7].fill >= 128 || last_flag))
        {
            store(7);
            st[7].pos += st[7].fill;
            st[7].fill = 0;
        }
    }
    prov.stop();
}

struct SameBitsCase
{
    const char* name;
    long        len;     // of the sample
    long        period;  // of what the provider serves
    int         kind;    // 0 saw, 1 noise, 2 noise with NaN, infinities, -0 and clipping values
};

double same_bits_signal(const SameBitsCase& c, const std::vector<float>& nz, long i)
{
    switch (c.kind)
    {
    case 0: return 0.8 * (2.0 * double(i) / double(c.period) - 1);
    case 1: return nz[size_t(i)];
    default: break;
    }
    switch (i % 37)
    {
    case 3: return std::numeric_limits<double>::quiet_NaN();
    case 5: return std::numeric_limits<double>::infinity();
    case 6: return -std::numeric_limits<double>::infinity();
    case 7: return 2.5;
    case 8: return -0.0;
    default: return nz[size_t(i)];
    }
}

class SampleMipMapperSameBits : public ::testing::TestWithParam<SameBitsCase>
{
};

}  // namespace

// Every level, guard zones included, within one step of the double-precision reference.
TEST_P(SampleMipMapperSine, LevelsMatchTheDoublePrecisionReference)
{
    const long len = GetParam();
    const auto fnc = [len](long i) { return 0.9 * std::sin(2 * std::numbers::pi * 3 * i / len); };
    CyclicProvider prov(len, fnc);
    Built          b;
    build(b, prov, len);
    ASSERT_EQ(b.ret, 0);
    EXPECT_EQ(prov._nbr_stop, 1);
    EXPECT_EQ(prov._restart_pos, -75904);
    EXPECT_EQ(prov._nbr_read, (b.spl.data().get_len(7) + 1188) * 128);

    const auto ref = reference_levels(len, fnc);
    for (int k = 0; k < 8; ++k)
    {
        const short* t       = b.spl.data().use_table(k);
        int          max_err = 0;
        for (long i = -529; i < b.spl.data().get_len(k) + 531; ++i)
        {
            max_err = std::max(max_err, std::abs(t[i] - to_16(ref[k].at(i))));
        }
        EXPECT_LE(max_err, 1) << "level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, SampleMipMapperSine, ::testing::Values(1000L, 777L, 20000L),
                         [](const auto& info) { return "Len" + std::to_string(info.param); });

// Every stored value, guard zones included, is the first form's: short cycles (whose windows
// repeat), long loops (whose windows never do), lengths around the block and level lengths of
// 0 and 1, damaged data.
TEST_P(SampleMipMapperSameBits, LevelsEqualTheFirstFormBitForBit)
{
    const SameBitsCase&      c   = GetParam();
    const std::vector<float> nz  = tvx::test::make_noise(size_t(c.period), unsigned(c.len + 1));
    const auto               fnc = [&](long i) { return same_bits_signal(c, nz, i); };
    CyclicProvider           ref_prov(c.period, fnc);
    Built                    ref;
    reference_build(ref, ref_prov, c.len);
    ASSERT_EQ(ref.ret, 0);

    CyclicProvider prov(c.period, fnc);
    Built          b;
    build(b, prov, c.len);
    ASSERT_EQ(b.ret, 0);
    EXPECT_EQ(prov._nbr_read, ref_prov._nbr_read);
    for (int k = 0; k < 8; ++k)
    {
        ASSERT_EQ(b.spl.data().get_len(k), ref.spl.data().get_len(k));
        const short* t   = b.spl.data().use_table(k);
        const short* r   = ref.spl.data().use_table(k);
        const long   end = b.spl.data().get_len(k) + 531;
        for (long i = -529; i < end; ++i) ASSERT_EQ(t[i], r[i]) << "level " << k << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, SampleMipMapperSameBits,
    ::testing::Values(SameBitsCase{"Empty", 0, 100, 1}, SameBitsCase{"One", 1, 1, 1},
                      SameBitsCase{"Two", 2, 2, 0}, SameBitsCase{"Cycle127", 127, 127, 0},
                      SameBitsCase{"Cycle128", 128, 128, 1}, SameBitsCase{"Cycle129", 129, 129, 0},
                      SameBitsCase{"Cycle512", 512, 512, 0}, SameBitsCase{"Noise512", 512, 512, 1},
                      SameBitsCase{"Cycle1024", 1024, 1024, 0},
                      SameBitsCase{"Damaged1000", 1000, 1000, 2},
                      SameBitsCase{"Loop4097", 4097, 4097, 1},
                      SameBitsCase{"Loop20000", 20000, 20000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored levels, guard zones included, keep the bits of the first form of the build, filter,
// transforms and conversion included: hashes taken from it (gcc and clang alike).
TEST(SampleMipMapper, LevelsKeepTheFirstFormsBits)
{
    for (const tvx::test::LenHash& c : {tvx::test::LenHash{1L, 0x05f5e427d6ce5a43ull},
                                        tvx::test::LenHash{512L, 0x1512f637edd223b9ull},
                                        tvx::test::LenHash{3001L, 0x398eca50c7f93603ull}})
    {
        const std::vector<float> sig =
            tvx::test::make_lcg_signal(size_t(c.len), uint32_t(c.len) + 9);
        CyclicProvider prov(c.len, [&](long i) { return 0.9f * sig[size_t(i)]; });
        Built          b;
        build(b, prov, c.len);
        ASSERT_EQ(b.ret, 0);
        uint64_t hash = 1469598103934665603ull;
        for (int k = 0; k < 8; ++k)
        {
            const long n = b.spl.data().get_len(k) + 529 + 531;
            hash =
                tvx::test::fnv1a(b.spl.data().use_table(k) - 529, size_t(n) * sizeof(short), hash);
        }
        EXPECT_EQ(hash, c.hash) << c.len;
    }
}

TEST(SampleMipMapper, ConstantHalfGivesHalfEverywhere)
{
    for (long len : {1L, 100L})
    {
        CyclicProvider prov(len, [](long) { return 0.5; });
        Built          b;
        build(b, prov, len);
        ASSERT_EQ(b.ret, 0);
        for (int k = 0; k < 8; ++k)
        {
            const short* t = b.spl.data().use_table(k);
            for (long i = -529; i < b.spl.data().get_len(k) + 531; ++i)
            {
                ASSERT_EQ(t[i], 16384) << len << " " << k << " " << i;
            }
        }
        EXPECT_EQ(prov._nbr_read, len == 1 ? 152192 : (1 + 1188) * 128);
    }
}

TEST(SampleMipMapper, ProviderErrorsEndTheBuildWithOneStop)
{
    CyclicProvider bad_get(100, [](long) { return 0.1; });
    bad_get._fail_at_get = 3;
    Built b;
    build(b, bad_get, 100);
    EXPECT_EQ(b.ret, -1234);
    EXPECT_EQ(bad_get._nbr_stop, 1);
    EXPECT_EQ(bad_get._nbr_get, 3);

    CyclicProvider bad_restart(100, [](long) { return 0.1; });
    bad_restart._restart_err = -77;
    Built c;
    build(c, bad_restart, 100);
    EXPECT_EQ(c.ret, -77);
    EXPECT_EQ(bad_restart._nbr_stop, 1);
    EXPECT_EQ(bad_restart._nbr_get, 0);
}

TEST(SampleMipMapper, SixteenBitConversionRoundsHalvesUpAndClamps)
{
    const float src[] = {0.f, 0.5f, -1.f, 1.f, 2.f, -2.f, 1.5f / 32768, -1.5f / 32768, 0.99999f};
    short       dst[9];
    Mapper::store_block_16(dst, src, 9);
    const short expected[] = {0, 16384, -32768, 32767, 32767, -32768, 2, -1, 32767};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

// Float sample files may hold NaN or infinities; they become silence or full scale.
TEST(SampleMipMapper, SixteenBitConversionOfNonFiniteSamples)
{
    const float nan   = std::numeric_limits<float>::quiet_NaN();
    const float inf   = std::numeric_limits<float>::infinity();
    const float src[] = {nan, -nan, inf, -inf};
    short       dst[] = {7, 7, 7, 7};
    Mapper::store_block_16(dst, src, 4);
    const short expected[] = {0, 0, 32767, -32768};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

// Every 4099th bit pattern of a float (NaNs, infinities, denormals and all), in blocks of odd
// length so that both the grouped and the one-by-one forms run, against floor(x 32768 + 0.5)
// clamped, NaN as 0.
TEST(SampleMipMapper, SixteenBitConversionOfEveryKindOfFloat)
{
    std::vector<float> src;
    for (uint64_t b = 0; b < (uint64_t(1) << 32); b += 4099)
    {
        src.push_back(std::bit_cast<float>(uint32_t(b)));
    }
    std::vector<short> dst(src.size());
    for (size_t pos = 0; pos < src.size(); pos += 1023)
    {
        Mapper::store_block_16(dst.data() + pos, src.data() + pos,
                               long(std::min<size_t>(1023, src.size() - pos)));
    }
    for (size_t i = 0; i < src.size(); ++i)
    {
        const short expected = std::isnan(src[i]) ? short(0) : to_16(double(src[i]));
        ASSERT_EQ(dst[i], expected) << std::bit_cast<uint32_t>(src[i]);
    }
}

// A caller that forgets make_filter() gets the same levels instead of a build that never ends
// (the provider gives up after far more blocks than a build needs).
TEST(SampleMipMapper, BuildWithoutMakeFilterBuildsTheFilterFirst)
{
    const auto     fnc = [](long i) { return 0.9 * std::sin(2 * std::numbers::pi * 3 * i / 777); };
    CyclicProvider ref_prov(777, fnc);
    Built          ref;
    build(ref, ref_prov, 777);
    ASSERT_EQ(ref.ret, 0);

    CyclicProvider prov(777, fnc);
    prov._fail_at_get = 100000;
    Built b;
    b.spl.init(777);
    Mapper mapper;
    b.ret = mapper.build_mipmaps(b.spl.data(), prov);
    ASSERT_EQ(b.ret, 0);
    EXPECT_EQ(mapper.get_block_len(), 128);
    EXPECT_EQ(prov._nbr_read, ref_prov._nbr_read);
    EXPECT_EQ(prov._nbr_stop, 1);
    for (int k = 0; k < 8; ++k)
    {
        const short* t   = b.spl.data().use_table(k);
        const short* r   = ref.spl.data().use_table(k);
        const long   end = b.spl.data().get_len(k) + 531;
        for (long i = -529; i < end; ++i) ASSERT_EQ(t[i], r[i]) << k << " " << i;
    }
}
