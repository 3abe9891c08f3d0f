/*
 * Checks the stepped parameter mutators by predicting their random draws. Lcg is a separate copy
 * of their generator. Since a fresh mutator and a fresh Lcg start at the same state, a test can
 * search the copy for a wanted pair of draws, advance the mutator to that point and check one
 * exact result. The other tests call a mutator many times with an Lcg in step, and count the draws
 * per call to see how often it mutates: one draw means the value was kept, two that a new step was
 * picked. AnyProbe lets the shared helpers drive any of the mutator types.
 */
#include "engine/malv/ParamMutatorDelayTime.h"
#include "engine/malv/ParamMutatorP2.h"
#include "engine/malv/ParamMutatorTranspCoarse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace product_mutator_test
{
namespace
{

using DelayTime = ParamMutatorDelayTime<mppi::TimeUnit::BasicUnitType_BEATS>;

// The generator as the mutators must run it, written out independently.
struct Lcg
{
    std::uint32_t _state = 1;
    double        next()
    {
        // The product wraps modulo 2^32, which is defined for unsigned types, and the mask keeps
        // the low 31 bits. From state 1 the sum is 1103527590, already below 2^31, so the first
        // draw is 1103527590 / 2147483647, about 0.514.
        _state = (_state * 1103515245u + 12345u) & 0x7FFFFFFFu;
        // The divisor is the largest masked state, so a draw lies in 0..1 with both ends possible.
        return _state / 2147483647.0;
    }
};

class AnyProbe
{
public:
    // Virtual because some tests own their probes through a unique_ptr to AnyProbe.
    virtual ~AnyProbe()                       = default;
    virtual float  mutate(float v, float amt) = 0;
    virtual double next()                     = 0;
};

// Deriving from the mutator gives access to do_mutate() and draw(). The explicit this-> is
// required, since names from a base that depends on M are not looked up otherwise.
template <typename M> class Probe : public M, public AnyProbe
{
public:
    float  mutate(float v, float amt) override { return this->do_mutate(v, amt); }
    double next() override { return this->draw(); }
};

// Number of draws before the first pair (u1, u2) that pred accepts.
int find_draws_before(const std::function<bool(float, double)>& pred)
{
    // The search starts at state 1, so the count fits only a probe that has drawn nothing yet.
    Lcg    lcg;
    double u1 = lcg.next();
    for (int n = 0; n < 1000000; ++n)
    {
        const double u2 = lcg.next();
        if (pred(float(u1), u2)) { return n; }
        // Pairs overlap: the window slides by one draw, not two. A result of n means that draw n +
        // 1 is u1 and draw n + 2 is u2.
        u1 = u2;
    }
    // No pair found; mutate_when() turns this into a test failure.
    return -1;
}

// Maps a draw to a whole step offset in -spread..spread by rounding. With spread 17, u = 0.5 gives
// floor(17.5) - 17 = 0, u = 0 gives -17 and u = 1 gives +17. The two end offsets come up half as
// often as the others, because only half of their rounding interval lies inside 0..1.
int offset_of(double u, int spread) { return int(std::floor(u * 2 * spread + 0.5)) - spread; }

// Mutates after the generator has advanced to the first pair pred accepts.
float mutate_when(AnyProbe& m, float val, float amount,
                  const std::function<bool(float, double)>& pred)
{
    // Requires a fresh m. The calls to next() below use up the n draws, so mutate() then reads the
    // accepted pair as its first and second draw.
    const int n = find_draws_before(pred);
    EXPECT_GE(n, 0);
    for (int i = 0; i < n; ++i) { m.next(); }
    return m.mutate(val, amount);
}

// Draws a call took, keeping ref in step with m (the probe itself takes one more).
int draws_of_call(AnyProbe& m, Lcg& ref, float val, float amount, float* result_ptr = nullptr)
{
    const float r = m.mutate(val, amount);
    if (result_ptr != nullptr) { *result_ptr = r; }
    // The draw after the call tells how many the call used: if it took one, this is the second
    // draw of the sequence, and if it took two, the third. On both successful returns ref has
    // drawn as often as m, so the next call can start from there. Any other count gives -1 and
    // leaves the two out of step.
    const double seen = m.next();
    ref.next();
    if (ref.next() == seen) { return 1; }
    if (ref.next() == seen) { return 2; }
    return -1;
}

// Converts delay units to the normalised value on a logarithmic scale: 0 units give log(1) = 0,
// and 4 units give log(64) / log(64) = 1. Longer delays go above 1.
float delay_norm(double units) { return float(std::log(units * 63 / 4 + 1) / std::log(64.0)); }

TEST(ProductMutator, FirstDrawOfAFreshObject)
{
    Probe<ParamMutatorTranspCoarse> m;
    EXPECT_EQ(m.next(), 1103527590 / 2147483647.0);
    Probe<DelayTime> d;  // every object starts its own sequence at state 1
    EXPECT_EQ(d.next(), 1103527590 / 2147483647.0);
}

TEST(ProductMutator, StepTables)
{
    const double st[17] = {-36, -24, -12, -9, -8, -7, -5, -3, 0, 3, 4, 5, 7, 9, 12, 24, 36};
    // Compared exactly and in order, as the step tests below count entries by index: the 0 step is
    // entry 8 and +36 is entry 16.
    for (int i = 0; i < 17; ++i) { EXPECT_EQ(ParamMutatorTranspCoarse::_st_notch_list[i], st[i]); }
    const double dt[38] = {0,        1.0 / 256, 1.0 / 192, 1.0 / 128, 1.0 / 92, 1.0 / 64, 1.0 / 32,
                           1.0 / 24, 1.0 / 16,  1.0 / 12,  1.0 / 8,   1.0 / 6,  1.0 / 4,  1.0 / 3,
                           3.0 / 8,  1.0 / 2,   2.0 / 3,   3.0 / 4,   1,        4.0 / 3,  3.0 / 2,
                           2,        3,         4,         6,         8,        12,       16,
                           24,       32,        48,        64,        96,       128,      192,
                           256,      0,         0};
    // Entry 35 is the longest delay, 256, and the two entries after it are 0 again. Steps that run
    // past the longest delay therefore end on no delay.
    for (int i = 0; i < 38; ++i) { EXPECT_EQ(DelayTime::_delay_time_notch_list[i], dt[i]) << i; }
    const double pr[7] = {-1, 0, 0, 1, 1, 1, 1};
    const double sp[7] = {0, 0.5, 1, 1, 1.5, 2, 0};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(ParamMutatorP2Pr::_val_notch_list[i], pr[i]);
        EXPECT_EQ(ParamMutatorP2Spsl::_val_notch_list[i], sp[i]);
    }
}

struct SnapCase
{
    // Becomes the suffix of the test name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    // May lie outside -36..36: 40 gives a normalised input of 76 / 72, above 1.
    float       semitones;
    float       expected;  // semitones, after a step offset of 0
};

class CoarseSnap : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P(CoarseSnap, SnapsToTheNearestStepFirst)
{
    const SnapCase&                 c = GetParam();
    Probe<ParamMutatorTranspCoarse> m;
    // The draws are chosen so that the value does mutate but moves by 0 steps, which leaves the
    // snapping as the only change. At 6 semitones the steps 5 and 7 are equally near, and the
    // lower one wins.
    const float                     out =
        mutate_when(m, (c.semitones + 36.f) / 72.f, 1.f,
                    [](float u1, double u2) { return 0.24f >= u1 && offset_of(u2, 17) == 0; });
    EXPECT_EQ(out, (c.expected + 36.f) / 72.f);
}

INSTANTIATE_TEST_SUITE_P(ProductMutator, CoarseSnap,
                         ::testing::Values(SnapCase{"OneAndAHalfToZero", 1.5f, 0.f},
                                           SnapCase{"SixTieGoesToFive", 6.f, 5.f},
                                           SnapCase{"TenAndAHalfTieGoesToNine", 10.5f, 9.f},
                                           SnapCase{"BottomStaysBottom", -36.f, -36.f},
                                           SnapCase{"FarAboveTopIsTop", 40.f, 36.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductMutator, CoarseOffsetsAreLimitedToTheTable)
{
    // +17 steps from the 0 step lands past the end: the top step, +36.
    Probe<ParamMutatorTranspCoarse> m;
    // 0.5 is 0 semitones, entry 8. An offset of 9 gives index 17, one past the last entry, so each
    // accepted offset has to be limited.
    const float                     out = mutate_when(
                            m, 0.5f, 1.f, [](float u1, double u2) { return 0.24f >= u1 && offset_of(u2, 17) >= 9; });
    EXPECT_EQ(out, 1.f);
}

TEST(ProductMutator, CoarseBelowAmountPointTwoNeverChanges)
{
    for (float amount : {0.f, 0.1f, 0.19f, 0.2f})
    {
        Probe<ParamMutatorTranspCoarse> m;
        Lcg                             ref;
        for (int i = 0; i < 2000; ++i)
        {
            // i % 73 runs through the 73 whole semitones from -36 to +36.
            const float val = float(i % 73) / 72.f;
            float       out = -1;
            // A single draw shows that the call stopped at the mutation test and picked no step.
            // Equal values alone would not prove it, as a step offset of 0 can also return the old
            // value.
            ASSERT_EQ(draws_of_call(m, ref, val, amount, &out), 1) << amount;
            ASSERT_EQ(out, val);
        }
    }
}

struct DelayStepCase
{
    const char* name;
    float       value;
    int         offset;    // step offset the draws give
    double      expected;  // delay units of the result
};

class DelayStep : public ::testing::TestWithParam<DelayStepCase>
{
};

// Value 1 is 4 units, entry 23; entries above 4 leave the 0..1 range and are returned as they are.
TEST_P(DelayStep, StepsAlongTheTable)
{
    const DelayStepCase& c = GetParam();
    Probe<DelayTime>     m;
    const int            offset = c.offset;
    // At amount 1 the spread is the full 38 steps and a first draw up to 0.5 mutates. Starting
    // from entry 23, offset 12 reaches entry 35 (256), offset 14 reaches entry 37 (0), and offset
    // 30 would be index 53, which also gives 0.
    const float          out    = mutate_when(m, c.value, 1.f,
                                              [offset](float u1, double u2)
                                              { return 0.5 >= u1 && offset_of(u2, 38) == offset; });
    EXPECT_FLOAT_EQ(out, delay_norm(c.expected));
}

INSTANTIATE_TEST_SUITE_P(ProductMutator, DelayStep,
                         ::testing::Values(DelayStepCase{"StaysOnFour", 1.f, 0, 4},
                                           DelayStepCase{"UpToSix", 1.f, 1, 6},
                                           DelayStepCase{"UpToTheLongest", 1.f, 12, 256},
                                           DelayStepCase{"PastTheEndIsNoDelay", 1.f, 14, 0},
                                           DelayStepCase{"FarPastTheEndIsNoDelay", 1.f, 30, 0},
                                           DelayStepCase{"BelowTheStartIsNoDelay", 0.5f, -38, 0},
                                           DelayStepCase{"DownOneFromFour", 1.f, -1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductMutator, DelayValuesAboveOne)
{
    EXPECT_NEAR(delay_norm(6), 1.096, 0.001);
    EXPECT_NEAR(delay_norm(256), 1.997, 0.001);
    EXPECT_EQ(delay_norm(0), 0.f);
}

TEST(ProductMutator, DelayAtZeroHasHalfTheSpread)
{
    // From 0 the halved amount spreads 19 steps at most: never beyond entry 19 (4/3).
    Probe<DelayTime> m;
    float            top = 0;
    // The maximum tests both sides: a larger spread would exceed 4/3, and too few calls or a
    // smaller spread would stay below it.
    for (int i = 0; i < 20000; ++i) { top = std::max(top, m.mutate(0.f, 1.f)); }
    EXPECT_FLOAT_EQ(top, delay_norm(4.0 / 3));
}

struct PickCase
{
    const char* name;
    bool        pitch;  // "Link Pitch", else "Link Speed"
    // Table entry the second draw selects, 0 to 6.
    int         k;
    float       expected;
};

class LinkPick : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(LinkPick, DrawsTheEntryWhateverTheOldValue)
{
    const PickCase&           c = GetParam();
    std::unique_ptr<AnyProbe> m;
    if (c.pitch) { m = std::make_unique<Probe<ParamMutatorP2Pr>>(); }
    else { m = std::make_unique<Probe<ParamMutatorP2Spsl>>(); }
    const int   k   = c.k;
    // The limit 0.24 serves both types: link pitch mutates at a rate of 0.25 and link speed at
    // 0.24, so a first draw accepted here mutates either one. The second draw is rounded over six
    // intervals, for example 0.5 gives floor(3.5) = 3.
    const float out = mutate_when(*m, 0.3f, 1.f,
                                  [k](float u1, double u2)
                                  { return 0.24 >= u1 && int(std::floor(u2 * 6 + 0.5)) == k; });
    EXPECT_EQ(out, c.expected);
}

// Expected values are normalised table entries: pitch as (entry + 1) / 2 and speed as entry / 2.
// Speed entry 4 is 1.5 and gives 0.75, while entry 6 is 0 and gives 0.
INSTANTIATE_TEST_SUITE_P(
    ProductMutator, LinkPick,
    ::testing::Values(PickCase{"PitchMinusOne", true, 0, 0.f}, PickCase{"PitchZero", true, 2, 0.5f},
                      PickCase{"PitchPlusOne", true, 6, 1.f}, PickCase{"SpeedFirst", false, 0, 0.f},
                      PickCase{"SpeedSecond", false, 1, 0.25f},
                      PickCase{"SpeedThird", false, 2, 0.5f},
                      PickCase{"SpeedFourth", false, 3, 0.5f},
                      PickCase{"SpeedFifth", false, 4, 0.75f},
                      PickCase{"SpeedSixth", false, 5, 1.f}, PickCase{"SpeedLast", false, 6, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct RateCase
{
    const char*                                name;
    // A factory instead of an object, so that a test starts with a generator at state 1, in step
    // with its own Lcg.
    std::function<std::unique_ptr<AnyProbe>()> make;
    float                                      value;
    float                                      amount;
    double                                     rate;  // share of calls that mutate (two draws)
};

class MutationRate : public ::testing::TestWithParam<RateCase>
{
};

// Seeded, 40000 calls: a rate is within 0.01 (over four standard deviations).
TEST_P(MutationRate, MatchesTheThreshold)
{
    const RateCase& c = GetParam();
    const auto      m = c.make();
    Lcg             ref;
    int             nbr_mut = 0;
    const int       nbr     = 40000;
    for (int i = 0; i < nbr; ++i)
    {
        const int draws = draws_of_call(*m, ref, c.value, c.amount);
        ASSERT_TRUE(draws == 1 || draws == 2);
        // Adds 1 for a call that mutated and 0 for one that did not.
        nbr_mut += draws - 1;
    }
    EXPECT_NEAR(double(nbr_mut) / nbr, c.rate, 0.01);
}

template <typename M> std::unique_ptr<AnyProbe> make() { return std::make_unique<Probe<M>>(); }

// Delay at value 0 uses half the amount, so its rate at full amount, 0.25, equals that of a
// non-zero delay at amount 0.5.
INSTANTIATE_TEST_SUITE_P(
    ProductMutator, MutationRate,
    ::testing::Values(RateCase{"CoarseFull", make<ParamMutatorTranspCoarse>, 0.5f, 1.f, 0.24},
                      RateCase{"CoarseHalf", make<ParamMutatorTranspCoarse>, 0.5f, 0.6f, 0.12},
                      RateCase{"DelayFull", make<DelayTime>, 0.5f, 1.f, 0.5},
                      RateCase{"DelayAtZeroFull", make<DelayTime>, 0.f, 1.f, 0.25},
                      RateCase{"DelayHalf", make<DelayTime>, 0.5f, 0.5f, 0.25},
                      RateCase{"PitchFull", make<ParamMutatorP2Pr>, 0.5f, 1.f, 0.25},
                      RateCase{"PitchBelowHalf", make<ParamMutatorP2Pr>, 0.5f, 0.49f, 0.},
                      RateCase{"SpeedFull", make<ParamMutatorP2Spsl>, 0.5f, 1.f, 0.24},
                      RateCase{"SpeedBelowPointFour", make<ParamMutatorP2Spsl>, 0.5f, 0.39f, 0.}),
    [](const auto& info) { return std::string(info.param.name); });

// Seeded, 60000 calls at amount 1; shares of the mutated results within 0.01.
TEST(ProductMutator, LinkPitchShares)
{
    Probe<ParamMutatorP2Pr> m;
    int                     count[3] = {};
    int                     nbr_mut  = 0;
    Lcg                     ref;
    for (int i = 0; i < 60000; ++i)
    {
        float out = 0;
        if (draws_of_call(m, ref, 0.25f, 1.f, &out) != 2) { continue; }
        ++nbr_mut;
        ASSERT_TRUE(out == 0.f || out == 0.5f || out == 1.f) << out;
        // The three possible results 0, 0.5 and 1 map to the counters 0, 1 and 2.
        ++count[int(out * 2)];
    }
    // At a rate of 0.25 about 15000 calls mutate; the shares below need a sample of that order.
    ASSERT_GT(nbr_mut, 10000);
    // Rounding over six intervals gives entries 0 and 6 a share of 1/12 and the others 1/6. In the
    // pitch table -1 is entry 0 (1/12), 0 is entries 1 and 2 (1/3), and +1 is entries 3 to 6 (3/6
    // + 1/12 = 7/12).
    EXPECT_NEAR(double(count[0]) / nbr_mut, 1.0 / 12, 0.01);
    EXPECT_NEAR(double(count[1]) / nbr_mut, 1.0 / 3, 0.01);
    EXPECT_NEAR(double(count[2]) / nbr_mut, 7.0 / 12, 0.01);
}

}  // namespace
}  // namespace product_mutator_test
