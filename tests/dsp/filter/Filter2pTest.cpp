#include "dsp/filter/Filter2p.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace
{

using tvx::test::gain_at;

constexpr double FS = 44100;

struct RespCase
{
    const char*         name;
    dsp::Filter2p::Type type;
    float               val_1;
    float               val_2;
    double              gain_dc;
    double              gain_f0;
    double              gain_nyquist;
};

class Filter2pResponse : public ::testing::TestWithParam<RespCase>
{
};

TEST_P(Filter2pResponse, GainAtDcCornerAndNyquist)
{
    const RespCase& c = GetParam();
    dsp::Filter2p   f;
    f._type  = c.type;
    f._val_1 = c.val_1;
    f._val_2 = c.val_2;
    f._f0    = 1000.f;
    f.update_eq();
    EXPECT_NEAR(gain_at(f, 0, FS), c.gain_dc, 1e-4);
    EXPECT_NEAR(gain_at(f, 1000, FS), c.gain_f0, 1e-4 * c.gain_f0 + 1e-6);
    EXPECT_NEAR(gain_at(f, FS / 2, FS), c.gain_nyquist, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, Filter2pResponse,
    ::testing::Values(
        RespCase{"ButterworthLowPass", dsp::Filter2p::Type_LOW_PASS, 0.7071f, 5.f, 1, 0.7071, 0},
        RespCase{"ResonantLowPass", dsp::Filter2p::Type_LOW_PASS, 4.f, 1.f, 1, 4, 0},
        RespCase{"HighPass", dsp::Filter2p::Type_HIGH_PASS, 0.7071f, 1.f, 0, 0.7071, 1},
        RespCase{"ResonatorUnity", dsp::Filter2p::Type_RESONATOR, 1.f, 3.f, 1, 1, 1},
        RespCase{"ResonatorBoost", dsp::Filter2p::Type_RESONATOR, 2.f, 2.f, 1, 2, 1},
        RespCase{"ResonatorCut", dsp::Filter2p::Type_RESONATOR, 0.25f, 0.5f, 1, 0.25, 1},
        RespCase{"BandPass", dsp::Filter2p::Type_BAND_PASS, 3.f, 0.5f, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filter2p, DefaultPassesSignalUnchanged)
{
    dsp::Filter2p f;
    EXPECT_EQ(f._type, dsp::Filter2p::Type_RESONATOR);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f._sb[i], f._sa[i]);
        EXPECT_EQ(f._b[i], f._a[i]);
    }
    EXPECT_EQ(f._a[0], 1.f);
    float buf[3] = {1.f, -0.5f, 0.25f};
    f.process_block(buf, 3);
    EXPECT_NEAR(buf[0], 1.f, 1e-6);
    EXPECT_NEAR(buf[1], -0.5f, 1e-6);
    EXPECT_NEAR(buf[2], 0.25f, 1e-6);
}

TEST(Filter2p, TypeNames)
{
    EXPECT_STREQ(dsp::Filter2p::TYPE_NAME_0[0], "Low-pass");
    EXPECT_STREQ(dsp::Filter2p::TYPE_NAME_0[1], "High-pass");
    EXPECT_STREQ(dsp::Filter2p::TYPE_NAME_0[2], "Resonator");
    EXPECT_STREQ(dsp::Filter2p::TYPE_NAME_0[3], "Band-pass");
}

TEST(Filter2p, UpdateKeepsMemory)
{
    dsp::Filter2p f;
    float         buf[5] = {1.f, 0.5f, -0.25f, 0.f, 0.75f};
    f.process_block(buf, 5);
    float mem[4];
    std::memcpy(mem, f._mem_x, sizeof(float) * 2);
    std::memcpy(mem + 2, f._mem_y, sizeof(float) * 2);
    const int pos = f._pos;
    f._type       = dsp::Filter2p::Type_LOW_PASS;
    f._f0         = 3000.f;
    f.update_eq();
    EXPECT_EQ(std::memcmp(mem, f._mem_x, sizeof(float) * 2), 0);
    EXPECT_EQ(std::memcmp(mem + 2, f._mem_y, sizeof(float) * 2), 0);
    EXPECT_EQ(f._pos, pos);
}

// A shape value of 0 used as Q must not put an infinite coefficient into the filter.
TEST(Filter2p, ZeroShapeGivesFiniteCoefficients)
{
    for (auto type : {dsp::Filter2p::Type_LOW_PASS, dsp::Filter2p::Type_HIGH_PASS,
                      dsp::Filter2p::Type_RESONATOR, dsp::Filter2p::Type_BAND_PASS})
    {
        dsp::Filter2p f;
        f._type  = type;
        f._val_1 = 0.f;
        f._val_2 = 0.f;
        f.update_eq();
        float buf[8] = {1.f};
        f.process_block(buf, 8);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(f._sa[i]) && std::isfinite(f._sb[i])) << type;
            EXPECT_TRUE(std::isfinite(f._a[i]) && std::isfinite(f._b[i])) << type;
        }
        for (float v : buf) { EXPECT_TRUE(std::isfinite(v)) << type; }
    }
}

// Several filters designing through one cache, each from its own previous design, end with
// the coefficients of a design of their own, bit for bit; an unknown type keeps the filter's
// design and leaves the cache alone.
TEST(Filter2p, DesignCacheGivesTheDesignOfItsInputs)
{
    using T = dsp::Filter2p::Type;
    struct Setting
    {
        T     type;
        float val_1;
        float val_2;
        float f0;
        float fs;
    };
    const Setting step_arr[] = {
        {T::Type_LOW_PASS, 2.f, 1.f, 1000.f, 44100.f},
        {T::Type_LOW_PASS, 2.f, 1.f, 1000.f, 44100.f},
        {T::Type_LOW_PASS, 2.f, 1.f, 1001.f, 44100.f},
        {T::Type_LOW_PASS, 3.f, 1.f, 1001.f, 44100.f},
        {T::Type_HIGH_PASS, 3.f, 1.f, 1001.f, 44100.f},
        {T::Type_BAND_PASS, 3.f, 0.5f, 1001.f, 44100.f},
        {T::Type_BAND_PASS, 3.f, 0.6f, 1001.f, 44100.f},
        {T::Type_BAND_PASS, 3.f, 0.6f, 1001.f, 88200.f},
        {T::Type_RESONATOR, 0.f, -0.f, 20.f, 88200.f},
        {T::Type_RESONATOR, 0.f, 0.f, 20.f, 88200.f},
        {T::Type_LOW_PASS, 64.f, 1.f, 20480.f, 44100.f},
        {T::Type_LOW_PASS, 64.f, 1.f, 20480.f, 44100.f},
    };
    auto same = [](const dsp::Filter2p& a, const dsp::Filter2p& b)
    {
        return std::memcmp(a._sb, b._sb, sizeof(a._sb)) == 0 &&
               std::memcmp(a._sa, b._sa, sizeof(a._sa)) == 0 &&
               std::memcmp(a._b, b._b, sizeof(a._b)) == 0 &&
               std::memcmp(a._a, b._a, sizeof(a._a)) == 0;
    };
    dsp::Filter2p::DesignCache cache;
    dsp::Filter2p              voice_arr[3];
    voice_arr[1]._f0 = 5000.f;  // different designs before the first step
    voice_arr[1].update_eq();
    for (size_t n = 0; n < std::size(step_arr); ++n)
    {
        const Setting& st = step_arr[n];
        dsp::Filter2p  ref;
        ref._type        = st.type;
        ref._val_1       = st.val_1;
        ref._val_2       = st.val_2;
        ref._f0          = st.f0;
        ref._sample_freq = st.fs;
        ref.update_eq();
        for (dsp::Filter2p& f : voice_arr)
        {
            f._type        = st.type;
            f._val_1       = st.val_1;
            f._val_2       = st.val_2;
            f._f0          = st.f0;
            f._sample_freq = st.fs;
            f.update_eq(cache);
            EXPECT_TRUE(same(f, ref)) << "step " << n;
        }
    }

    // Unknown type: the s-plane design stays (update_eq() as such), and the cache still serves
    // the last known one.
    dsp::Filter2p odd = voice_arr[0];
    odd._f0           = 300.f;
    odd._type         = T(7);
    dsp::Filter2p ref = odd;
    ref.update_eq();
    odd.update_eq(cache);
    EXPECT_TRUE(same(odd, ref));
    odd._type = T::Type_LOW_PASS;
    odd._f0   = 20480.f;
    odd.update_eq(cache);
    EXPECT_TRUE(same(odd, voice_arr[0]));
}

}  // namespace
