/*
 * Tests a second-order filter whose type, two shape values, corner frequency and sample rate are
 * plain fields, turned into coefficients by update_eq(). The first tests cover gains, the default
 * state, kept memory and a zero shape. The later ones, built on the helpers in namespace design,
 * cover the design cache: a filter asks it for the coefficients of its current settings, and the
 * result must equal a design made without the cache. The two-argument form also passes the design
 * to a second filter, whose signal memory must stay as it was. Those helpers compare floats by
 * their bits.
 */
#include "dsp/filter/Filter2p.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace
{

using tvx::test::gain_at;

// The response test leaves the filter's own sample rate at its default, so it relies on that
// default being this value.
constexpr double FS = 44100;

struct RespCase
{
    const char*         name;
    dsp::Filter2p::Type type;
    // In each row of the table this is also the gain expected at f0.
    float               val_1;
    // The two low-pass rows put 5 and 1 here, yet expect gains that follow from val_1 alone.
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
    // The tolerance grows with the expected gain: for a gain of 4 it is 4.01e-4.
    EXPECT_NEAR(gain_at(f, 1000, FS), c.gain_f0, 1e-4 * c.gain_f0 + 1e-6);
    // The expected values are the limits of the s-plane shapes at infinite frequency, 0 for a
    // low-pass and 1 for a high-pass. They hold at half the sample rate only if the step from s to
    // z puts infinity there.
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
    // Equal numerator and denominator in both planes make the transfer function 1, whatever the
    // frequency. The samples below still get a tolerance, since the recursion may cancel only up
    // to rounding.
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
    // Nonzero samples load the memories, so a clear hidden in update_eq() would show in the
    // comparison.
    float         buf[5] = {1.f, 0.5f, -0.25f, 0.f, 0.75f};
    f.process_block(buf, 5);
    float mem[4];
    // mem holds the two input memories first and the two output memories after them.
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
        // The elements not named are zero, so this is an impulse, and the later samples show
        // whether the recursion stays finite.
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

namespace design
{

using T = dsp::Filter2p::Type;

// The five inputs that decide a design, kept apart from any filter so that one set can be applied
// to several.
struct Setting
{
    T     type;
    float val_1;
    float val_2;
    float f0;
    float fs;
};

// Writes the inputs only. The coefficients remain those of the previous design until the caller
// runs one of the update_eq() forms.
void apply(dsp::Filter2p& f, const Setting& st)
{
    f._type        = st.type;
    f._val_1       = st.val_1;
    f._val_2       = st.val_2;
    f._f0          = st.f0;
    f._sample_freq = st.fs;
}

// Both planes' coefficients, bit for bit.
bool same_coefs(const dsp::Filter2p& a, const dsp::Filter2p& b)
{
    // memcmp instead of ==, because a NaN is unequal to itself and 0 equals -0, while the cache
    // tests need both told apart by their bits.
    return std::memcmp(a._sb, b._sb, sizeof(a._sb)) == 0 &&
           std::memcmp(a._sa, b._sa, sizeof(a._sa)) == 0 &&
           std::memcmp(a._b, b._b, sizeof(a._b)) == 0 && std::memcmp(a._a, b._a, sizeof(a._a)) == 0;
}

// The coefficients and the inputs of the design, bit for bit.
bool same_design(const dsp::Filter2p& a, const dsp::Filter2p& b)
{
    // Gathering the floats in plain arrays lets one memcmp cover all four without depending on how
    // the class lays out its fields.
    const float in_a[] = {a._val_1, a._val_2, a._f0, a._sample_freq};
    const float in_b[] = {b._val_1, b._val_2, b._f0, b._sample_freq};
    return same_coefs(a, b) && a._type == b._type && std::memcmp(in_a, in_b, sizeof(in_a)) == 0;
}

// The position counts as memory along with the stored samples: equal values at another position
// would not be the same state.
bool same_memory(const dsp::Filter2p& a, const dsp::Filter2p& b)
{
    return std::memcmp(a._mem_x, b._mem_x, sizeof(a._mem_x)) == 0 &&
           std::memcmp(a._mem_y, b._mem_y, sizeof(a._mem_y)) == 0 && a._pos == b._pos;
}

// The reference for the cache tests: a new filter and the update_eq() without a cache, so nothing
// from an earlier step can leak into it.
dsp::Filter2p designed(const Setting& st)
{
    dsp::Filter2p f;
    apply(f, st);
    f.update_eq();
    return f;
}

}  // namespace design

// Several filters designing through one cache, each from its own previous design, end with
// the coefficients of a design of their own, bit for bit; an unknown type keeps the filter's
// design and leaves the cache alone.
TEST(Filter2p, DesignCacheGivesTheDesignOfItsInputs)
{
    using namespace design;
    // Counting from 0 as the failure messages do, steps 0 and 1 are equal, as are 10 and 11, so a
    // repeated key is covered. Steps 2 and 3 each change a single input, and steps 8 and 9 differ
    // only in the sign of a zero.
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
    dsp::Filter2p::DesignCache cache;
    // When a step changes the settings, the first filter finds the previous step's design in the
    // cache, while the other two find their own key already stored.
    dsp::Filter2p              voice_arr[3];
    voice_arr[1]._f0 = 5000.f;  // different designs before the first step
    voice_arr[1].update_eq();
    // The same through a cache of their own, each giving its design to a twin with memory.
    dsp::Filter2p::DesignCache pair_cache;
    dsp::Filter2p              pair_arr[2];
    dsp::Filter2p              twin_arr[2];
    float                      buf[3] = {1.f, 0.25f, -0.5f};
    twin_arr[0].process_block(buf, 3);
    // One twin has run samples and the other is fresh. The snapshots serve for all steps, because
    // taking over a design must never touch this state.
    const dsp::Filter2p twin_mem_arr[2] = {twin_arr[0], twin_arr[1]};
    for (size_t n = 0; n < std::size(step_arr); ++n)
    {
        const Setting&      st  = step_arr[n];
        const dsp::Filter2p ref = designed(st);
        for (dsp::Filter2p& f : voice_arr)
        {
            apply(f, st);
            f.update_eq(cache);
            EXPECT_TRUE(same_coefs(f, ref)) << "step " << n;
        }
        for (int k = 0; k < 2; ++k)
        {
            apply(pair_arr[k], st);
            // apply() was not called on the twin, so its inputs as well as its coefficients have
            // to come from this call.
            pair_arr[k].update_eq(pair_cache, twin_arr[k]);
            EXPECT_TRUE(same_coefs(pair_arr[k], ref)) << "step " << n;
            EXPECT_TRUE(same_design(twin_arr[k], pair_arr[k])) << "step " << n;
            EXPECT_TRUE(same_memory(twin_arr[k], twin_mem_arr[k])) << "step " << n;
        }
    }

    // Unknown type: the s-plane design stays (update_eq() as such), and the cache still serves
    // the last known one.
    dsp::Filter2p odd = voice_arr[0];
    odd._f0           = 300.f;
    odd._type         = T(7);
    // ref must be copied before either update: with an unknown type the result depends on the
    // s-plane coefficients the filter already holds, so both have to start from the same ones.
    dsp::Filter2p ref = odd;
    ref.update_eq();
    odd.update_eq(cache);
    EXPECT_TRUE(same_coefs(odd, ref));
    // The two shape values and the sample rate are still those copied from voice_arr[0]. Restoring
    // the type and f0 therefore rebuilds the key of the last step, 64, 1, 20480 and 44100.
    odd._type = T::Type_LOW_PASS;
    odd._f0   = 20480.f;
    odd.update_eq(cache);
    EXPECT_TRUE(same_coefs(odd, voice_arr[0]));
}

// A cache must serve only the exact bits of its key: for each pair of settings that differ in
// one input's bits alone (NaN payloads, signed zeros, neighbouring floats), the second asks a
// cache that holds the first. The cache's coefficients are spoiled after the first design, so
// a lookup that wrongly hits shows; the first setting asked again must take the spoiled ones.
TEST(Filter2p, DesignCacheTellsApartEveryBitOfItsKey)
{
    using namespace design;
    // Both are quiet NaNs that differ only in their lowest payload bits, so a test for NaN cannot
    // tell them apart; only a comparison of bits can.
    const float   nan_1  = std::bit_cast<float>(uint32_t(0x7FC00001));
    const float   nan_2  = std::bit_cast<float>(uint32_t(0x7FC00002));
    const float   next_1 = std::nextafter(1.f, 2.f);
    const Setting base{T::Type_RESONATOR, 2.f, 1.f, 1000.f, 44100.f};
    // Applies one change to a copy, so base stays the same for all pairs.
    auto          with = [&base](auto change)
    {
        Setting st = base;
        change(st);
        return st;
    };
    // The first setting of a pair fills the cache and the second must miss. Signed zeros occur in
    // both orders, 0 before -0 and -0 before 0.
    const std::pair<Setting, Setting> pair_arr[] = {
        {base, with([](Setting& s) { s.type = T::Type_BAND_PASS; })},
        {base, with([](Setting& s) { s.val_1 = std::nextafter(2.f, 3.f); })},
        {base, with([&](Setting& s) { s.val_2 = next_1; })},
        {base, with([](Setting& s) { s.f0 = std::nextafter(1000.f, 0.f); })},
        {base, with([](Setting& s) { s.fs = 48000.f; })},
        {with([](Setting& s) { s.val_1 = 0.f; }), with([](Setting& s) { s.val_1 = -0.f; })},
        {with([](Setting& s) { s.val_2 = -0.f; }), with([](Setting& s) { s.val_2 = 0.f; })},
        {with([](Setting& s) { s.f0 = 0.f; }), with([](Setting& s) { s.f0 = -0.f; })},
        {with([&](Setting& s) { s.val_1 = nan_1; }), with([&](Setting& s) { s.val_1 = nan_2; })},
        {with([&](Setting& s) { s.val_2 = nan_1; }), with([&](Setting& s) { s.val_2 = nan_2; })},
        {with([&](Setting& s) { s.f0 = nan_1; }), with([&](Setting& s) { s.f0 = nan_2; })},
        {with([&](Setting& s) { s.fs = nan_2; }), with([&](Setting& s) { s.fs = nan_1; })},
        // A low-pass ignores val_2, but its bits still belong to the key.
        {with([](Setting& s) { s.type = T::Type_LOW_PASS; }),
         with([&](Setting& s) { s.type = T::Type_LOW_PASS, s.val_2 = next_1; })},
    };
    for (size_t n = 0; n < std::size(pair_arr); ++n)
    {
        const auto& [first, second] = pair_arr[n];
        // Both forms of update_eq() have to keep to the key, so each pair runs once without and
        // once with a twin.
        for (bool pair_flag : {false, true})
        {
            dsp::Filter2p::DesignCache cache;
            dsp::Filter2p              f;
            dsp::Filter2p              twin;
            // f never processes a signal here, so its memory stays at the default. Giving the twin
            // other values reveals a call that copies or clears memory along with the design.
            twin._mem_x[0]                     = 0.5f;
            twin._pos                          = 1;
            const dsp::Filter2p twin_mem       = twin;
            auto                design_through = [&](const Setting& st)
            {
                apply(f, st);
                if (pair_flag) { f.update_eq(cache, twin); }
                else { f.update_eq(cache); }
            };

            design_through(first);
            // Stops the test on failure, since the steps below mean nothing unless the first
            // design is right.
            ASSERT_TRUE(same_coefs(f, designed(first))) << n;
            // Only the stored coefficients are overwritten, not the key, so a lookup with the
            // first setting still matches.
            for (float& c : cache._z) { c = 12345.f; }
            // f already holds this design. Finding 12345 in it afterwards proves that the
            // coefficients were taken from the cache and neither computed again nor left alone.
            design_through(first);
            EXPECT_EQ(f._b[0], 12345.f) << n << ": the same key must hit";

            design_through(second);
            // Before this call f holds the spoiled values, so equality also shows that all of its
            // coefficients were replaced.
            EXPECT_TRUE(same_coefs(f, designed(second))) << n << " pair " << pair_flag;
            if (pair_flag)
            {
                EXPECT_TRUE(same_design(twin, f)) << n;
                EXPECT_TRUE(same_memory(twin, twin_mem)) << n;
            }
        }
    }
}

// A copy of a design takes its inputs and coefficients, not its memory; a fresh cache serves
// nothing, even to an unknown type whose inputs are all zero bits.
TEST(Filter2p, DesignCopyAndFreshCache)
{
    using namespace design;
    dsp::Filter2p f      = designed(Setting{T::Type_BAND_PASS, 3.f, 0.5f, 800.f, 96000.f});
    float         buf[3] = {1.f, 0.25f, -0.5f};
    // Running samples first makes f's memory differ from that of a new filter; otherwise a copy
    // that included it would go unnoticed.
    f.process_block(buf, 3);
    dsp::Filter2p twin;
    dsp::Filter2p copy;
    f.copy_design_to(copy);
    EXPECT_TRUE(same_design(copy, f));
    EXPECT_TRUE(same_memory(copy, dsp::Filter2p{}));

    for (bool pair_flag : {false, true})
    {
        // A new cache for each form, so the second pass cannot profit from anything the first one
        // stored.
        dsp::Filter2p::DesignCache fresh;
        dsp::Filter2p              odd;
        apply(odd, Setting{T(-1), 0.f, 0.f, 0.f, 0.f});
        // Taken before the update, so ref and odd start from the same default coefficients.
        dsp::Filter2p ref = odd;
        ref.update_eq();
        if (pair_flag) { odd.update_eq(fresh, twin); }
        else { odd.update_eq(fresh); }
        EXPECT_TRUE(same_coefs(odd, ref)) << pair_flag;
    }
}

}  // namespace
