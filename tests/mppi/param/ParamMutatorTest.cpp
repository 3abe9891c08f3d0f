/*
 * Pins the mutators to exact numbers by working from the known start of their pseudo-random
 * sequence. Probe makes the draw function reachable, a test may burn draws to choose the branch
 * the next mutation takes, and draws_taken tells how many were used. Where single values say
 * little, thousands of mutations are run and their frequencies or bounds are checked. Fresh
 * mutators start from the same state, so no seeding is needed.
 */
#include "mppi/param/ParamMutatorAmp.h"
#include "mppi/param/ParamMutatorDefault.h"
#include "mppi/param/ParamMutatorList.h"
#include "mppi/param/ParamMutatorTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{

using Beats =
    std::integral_constant<mppi::TimeUnit::BasicUnitType, mppi::TimeUnit::BasicUnitType_BEATS>;

// The first draws of a fresh generator (state 1).
constexpr double DRAW[6] = {1103527590 / 2147483647.0, 377401575 / 2147483647.0,
                            662824084 / 2147483647.0,  1147902781 / 2147483647.0,
                            2035015474 / 2147483647.0, 368800899 / 2147483647.0};

// Exposes the generator so that tests can tell how many draws a mutation took.
template <typename M> class Probe : public M
{
public:
    double next() { return this->draw(); }
    using M::pick_notch;
};

// Returns how many draws were made since construction by taking the next one and finding it in
// DRAW: if it equals DRAW[2], two came before it. The call uses up a draw itself, so it goes last,
// and it gives -1 once six or more draws have been made.
template <typename M> int draws_taken(Probe<M>& m)
{
    const double next = m.next();
    for (int i = 0; i < 6; ++i)
    {
        if (next == DRAW[i]) { return i; }
    }
    return -1;
}

TEST(ParamMutatorBase, FirstDrawsOfTheSequence)
{
    Probe<mppi::ParamMutatorDefault> m;
    EXPECT_EQ(m.next(), DRAW[0]);
    EXPECT_NEAR(DRAW[0], 0.51387, 1e-5);
    EXPECT_EQ(m.next(), DRAW[1]);
    EXPECT_NEAR(DRAW[1], 0.17574, 1e-5);
}

TEST(ParamMutatorDefault, ChangesWithinAmountOverWeight)
{
    // With r2 = 0.17574 the change is (0.35148 - 1) * 0.5 = -0.32426, which for this start value
    // brings the result to r2 itself.
    Probe<mppi::ParamMutatorDefault> m;
    // r1 = 0.51387 < 0.7: changed by (2 r2 - 1) * 1 * 0.5
    EXPECT_FLOAT_EQ(m.do_mutate(0.5f, 1.f), 0.17574131f);
    EXPECT_EQ(draws_taken(m), 2);
}

TEST(ParamMutatorDefault, AmountZeroKeepsValueAfterOneDraw)
{
    Probe<mppi::ParamMutatorDefault> m;
    EXPECT_EQ(m.do_mutate(0.3f, 0.f), 0.3f);
    EXPECT_EQ(draws_taken(m), 1);
}

TEST(ParamMutatorDefault, ClampsToRangeAndHonoursProbability)
{
    mppi::ParamMutatorDefault m;
    m.set_weight(2.f);
    m.set_mutation_probability(0.7f);
    m.set_min_max(0.2f, 0.6f);
    int changed = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const float y = m.do_mutate(0.4f, 1.f);
        EXPECT_GE(y, 0.2f);
        EXPECT_LE(y, 0.6f);
        if (y != 0.4f) { ++changed; }
    }
    EXPECT_NEAR(changed / 20000.0, 0.7, 0.02);
}

TEST(ParamMutatorDefaultInt, CubicChanceOfChange)
{
    Probe<mppi::ParamMutatorDefaultInt> m;
    // p(1) = 0.5 < r1 = 0.51387: unchanged after one draw
    EXPECT_EQ(m.do_mutate(0.5f, 1.f), 0.5f);
    Probe<mppi::ParamMutatorDefaultInt> m2;
    // Burning the first draw makes 0.17574 the acceptance draw and DRAW[2] = 0.30865 the one that
    // sets the change: -0.38270 + 0.5 = 0.11730.
    m2.next();
    // r1 = 0.17574 <= 0.5: y = (2 * 0.30865 - 1) + 0.5
    EXPECT_FLOAT_EQ(m2.do_mutate(0.5f, 1.f), float(2 * float(DRAW[2]) - 1) + 0.5f);
    // amount 0: p(0) < 0, never changes
    mppi::ParamMutatorDefaultInt m3;
    for (int i = 0; i < 1000; ++i) { EXPECT_EQ(m3.do_mutate(0.25f, 0.f), 0.25f); }
}

TEST(ParamMutatorLfoAmp, SmallResultsSnapToZeroAndOthersClamp)
{
    mppi::ParamMutatorLfoAmp m;
    m.set_mutation_amp(4.f);
    bool saw_zero = false;
    for (int i = 0; i < 20000; ++i)
    {
        const float y = m.do_mutate(0.9f, 1.f);
        EXPECT_GE(y, 0.f);
        EXPECT_LE(y, 1.f);
        if (y != 0.9f && std::fabs(y) < 0.0005f) { EXPECT_EQ(y, 0.f); }
        saw_zero = saw_zero || (y == 0.f);
    }
    EXPECT_TRUE(saw_zero);
}

TEST(ParamMutatorLfoAmp, SequenceFromFreshGenerator)
{
    Probe<mppi::ParamMutatorLfoAmp> m;
    // p = 0.5 < r1: unchanged
    EXPECT_EQ(m.do_mutate(0.5f, 1.f), 0.5f);
    EXPECT_EQ(draws_taken(m), 1);
    Probe<mppi::ParamMutatorLfoAmp> m2;
    m2.next();
    // r1 = 0.17574 <= 0.5; u = 2 * 0.30865 - 1 < 0: d = -u^2
    const float u = 2 * float(DRAW[2]) - 1;
    EXPECT_FLOAT_EQ(m2.do_mutate(0.5f, 1.f), 0.5f - u * u);
}

TEST(ParamMutatorAdsrAmp, CentreValueTakesAtMostTwoDraws)
{
    // Three starting points in the sequence give three different acceptance draws. draws_taken
    // counts from construction, so the burned draws are subtracted; at most 2 + 2 = 4 are
    // expected, which DRAW still covers.
    for (int skip = 0; skip < 3; ++skip)
    {
        Probe<mppi::ParamMutatorAdsrAmp> m;
        for (int i = 0; i < skip; ++i) { m.next(); }
        const float y     = m.do_mutate(0.5f, 1.f);
        const int   taken = draws_taken(m) - skip;
        EXPECT_LE(taken, 2) << skip;
        EXPECT_GE(y, 0.f);
        EXPECT_LE(y, 1.f);
    }
}

TEST(ParamMutatorAdsrAmp, OffCentreMayPullTowardsZero)
{
    // The amplitude is handled around the centre as x = 2 * 0.8 - 1. Here y = 0.6 - 0.14646 =
    // 0.45354, and mapping back gives 0.72677. Four draws are counted: the burned one, the
    // acceptance, u and the squaring choice.
    Probe<mppi::ParamMutatorAdsrAmp> m;
    m.next();
    // x = 0.6; r1 = 0.17574 <= 0.5; d = sign(u) u^2 with u = 2 * 0.30865 - 1; then
    // r3 = 0.53453 > 0.25: no squaring
    const float u = 2 * float(DRAW[2]) - 1;
    const float y = 0.6f - u * u;
    EXPECT_FLOAT_EQ(m.do_mutate(0.8f, 1.f), (y + 1) * 0.5f);
    EXPECT_EQ(draws_taken(m), 4);
}

TEST(ParamMutatorAdsrAmp, ResultNearCentreBecomesExactlyHalf)
{
    mppi::ParamMutatorAdsrAmp m;
    m.set_mutation_amp(0.0001f);
    for (int i = 0; i < 1000; ++i)
    {
        const float y = m.do_mutate(0.5f, 1.f);
        EXPECT_EQ(y, 0.5f);
    }
}

constexpr auto LFO_TABLE  = mppi::ParamMutatorLfoPer<Beats::value>::_lfo_per_notch_list;
constexpr auto ADSR_TABLE = mppi::ParamMutatorAdsrTime<Beats::value>::_adsr_time_notch_list;

// Maps 1/64 to 256 beats onto 0 to 1 on a log2 scale: 1/64 gives (-6 + 6) / 14 = 0, one beat 6 /
// 14 = 0.42857 and 256 beats 1.
float lfo_norm(double beats) { return float((std::log2(beats) + 6) / 14); }

TEST(ParamMutatorLfoPer, TableOfNoteValues)
{
    EXPECT_EQ(LFO_TABLE[0], 1.0 / 64);
    EXPECT_EQ(LFO_TABLE[9], 3.0 / 8);
    EXPECT_EQ(LFO_TABLE[30], 256.0);
    EXPECT_EQ(ADSR_TABLE[3], 0.010869565217391304);
    EXPECT_EQ(ADSR_TABLE[34], 256.0);
}

TEST(ParamMutatorLfoPer, HalfwayPeriodCountsAsLowerEntry)
{
    Probe<mppi::ParamMutatorLfoPer<Beats::value>> m;
    // 1.16667 is equally far from entry 13 (1) and entry 14 (4/3), and the tie goes down; 1.2 is
    // nearer to 4/3.
    EXPECT_EQ(m.pick_notch(LFO_TABLE, 31, (1.0 + 4.0 / 3) / 2, 0.f, 31), 13);
    EXPECT_EQ(m.pick_notch(LFO_TABLE, 31, 1.2, 0.f, 31), 14);
}

TEST(ParamMutatorLfoPer, SmallAmountLandsOnNearestOrNeighbours)
{
    mppi::ParamMutatorLfoPer<Beats::value> m;
    const float                            v = lfo_norm(1.0);  // entry 13
    std::map<float, int>                   hits;
    for (int i = 0; i < 400000; ++i)
    {
        ++hits[m.do_mutate(v, 0.02f)];  // n = 1, accepted with chance 0.01
    }
    // Landings on entry 13 look like refusals; each neighbour takes a quarter of the accepted.
    const int below = hits[lfo_norm(3.0 / 4)];
    const int above = hits[lfo_norm(4.0 / 3)];
    // operator[] inserts a missing key, so after both lookups a size of 3 means that no other
    // value was reached. About 4000 of the 400000 calls are accepted and half of those move, hence
    // the rate of 0.005.
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_NEAR(double(below) / (below + above), 0.5, 0.06);
    EXPECT_NEAR((below + above) / 400000.0, 0.005, 0.0008);
}

TEST(ParamMutatorLfoPer, LongestPeriodWithFullAmount)
{
    mppi::ParamMutatorLfoPer<Beats::value> m;
    const float                            v       = lfo_norm(256.0);
    int                                    calls   = 0;
    int                                    stayed  = 0;
    int                                    first   = 0;
    const std::set<float>                  allowed = []
    {
        std::set<float> s;
        for (int k = 0; k < 31; ++k) { s.insert(lfo_norm(LFO_TABLE[k])); }
        return s;
    }();
    for (int i = 0; i < 100000; ++i)
    {
        const float y = m.do_mutate(v, 1.f);
        ASSERT_TRUE(allowed.count(y) == 1 || y == v);
        ++calls;
        if (y == v) { ++stayed; }
        if (y == lfo_norm(LFO_TABLE[0])) { ++first; }
    }
    // half the calls are refused; of the accepted ones about half stay on 256 beats
    EXPECT_NEAR(double(stayed) / calls, 0.75, 0.02);
    EXPECT_GT(first, 0);  // k = -1 lands on the first entry
}

TEST(ParamMutatorAdsrTime, ResultsAreTableValues)
{
    mppi::ParamMutatorAdsrTime<Beats::value> m;
    std::set<float>                          allowed;
    for (int k = 0; k < 35; ++k)
    {
        // Normalised time is ln(beats / 256 * 65535 + 1) over ln 65536, so 0 beats map to 0 and
        // 256 beats to 1. Looking results up in a set of floats needs this expression to round
        // exactly as the mutator does.
        allowed.insert(float(std::log(ADSR_TABLE[k] / 256 * 65535 + 1) / 11.090354888959125));
    }
    int changed = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const float v = float(i % 101) / 100.f;
        const float y = m.do_mutate(v, 0.7f);
        if (y != v)
        {
            ++changed;
            EXPECT_EQ(allowed.count(y), 1u) << y;
        }
    }
    EXPECT_GT(changed, 5000);
}

// A mutator shared by several parameters runs one sequence across them, in call order.
TEST(ParamMutatorList, SharedMutatorRunsOneSequence)
{
    mppi::ParamMutatorList<1216> list;
    // mut_sptr owns the probe; the raw pointer only gives access to next() and stays valid while
    // mut_sptr or an entry holds the object. The count of 3 below is mut_sptr plus two entries.
    auto*                        raw_ptr = new Probe<mppi::ParamMutatorDefault>;
    const basic::SharedPtr<mppi::ParamMutatorInterface> mut_sptr(raw_ptr);
    list.set_mutator(0, mut_sptr);
    list.set_mutator(1215, mut_sptr);
    EXPECT_EQ(mut_sptr.get_count(), 3);
    EXPECT_EQ(list.get_mutator_ptr(5), nullptr);

    list.get_mutator_ptr(0)->do_mutate(0.5f, 0.f);     // draw 1
    list.get_mutator_ptr(1215)->do_mutate(0.5f, 0.f);  // draw 2
    EXPECT_EQ(raw_ptr->next(), DRAW[2]);
}

}  // namespace
