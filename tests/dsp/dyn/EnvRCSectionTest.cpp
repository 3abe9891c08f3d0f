/*
 * Pins down one exponential segment: a value closes in on an asymptote placed a margin beyond the
 * target, and its distance to it, the offset, is multiplied by the coefficient at each step. Setup
 * also derives how many steps are left. Rendering, multiplying, single samples and skipping all
 * use up that same count, so the tests compare both values and remaining steps.
 */
#include "dsp/dyn/EnvRCSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST(EnvRCSection, NewSectionFallsFromOneToZero)
{
    dsp::EnvRCSection s;
    EXPECT_EQ(s.get_val(), 1.f);
    EXPECT_EQ(s._target, 0.f);
    // The offset falls from 1 to the margin 1/256 at 255/256 per step: ln(256) / ln(256/255) =
    // 1416.8, hence 1417.
    EXPECT_EQ(s.get_remaining(), 1417);
    // Placed again, the asymptote moves one margin below the target: one sample more.
    s.set_val(1.f);
    EXPECT_EQ(s._asymptote, -0.00390625f);
    EXPECT_EQ(s.get_remaining(), 1418);
}

TEST(EnvRCSection, SnapsOntoTargetWithinMargin)
{
    dsp::EnvRCSection s;
    // The arguments are target, coefficient, margin and start value. A start of 0.03 is close
    // enough to be put on the target itself, which leaves no offset and no steps.
    s.setup_and_set_val(0.f, 0.9f, 0.05f, 0.03f);
    EXPECT_EQ(s.get_val(), 0.f);
    EXPECT_EQ(s._offset, 0.f);
    EXPECT_EQ(s.get_remaining(), 0);

    s.setup_and_set_val(0.f, 0.9f, 0.1f, 0.06f);  // within the margin but beyond 0.05
    EXPECT_FLOAT_EQ(s.get_val(), 0.06f);
    EXPECT_EQ(s._asymptote, -0.1f);
    EXPECT_GT(s.get_remaining(), 0);

    // A coefficient of 1 takes precedence over the snap when the count is chosen.
    s.setup_and_set_val(0.f, 1.f, 0.05f, 0.03f);  // snapped, but endless
    EXPECT_EQ(s.get_val(), 0.f);
    EXPECT_EQ(s.get_remaining(), dsp::EnvRCSection::ENDLESS);
}

class EnvRCSectionRise : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The start value goes in first because setup measures the offset from the current value:
        // 0 - (1 + 0.5) = -1.5. Halving it gives 1.5 - 0.75 = 0.75, then 1.5 - 0.375 = 1.125, and
        // ln(3) / ln(2) = 1.58 steps round up to 2.
        _s.set_val(0.f);
        _s.setup(1.f, 0.5f, 0.5f);
    }
    dsp::EnvRCSection _s;
};

TEST_F(EnvRCSectionRise, PlacementAndCount)
{
    EXPECT_EQ(_s._asymptote, 1.5f);
    EXPECT_EQ(_s._offset, -1.5f);
    EXPECT_EQ(_s.get_remaining(), 2);
}

TEST_F(EnvRCSectionRise, RenderStopsShortOfTarget)
{
    float buf[4];
    _s.process_block(buf, 4);
    EXPECT_EQ(buf[0], 0.f);
    EXPECT_EQ(buf[1], 0.75f);
    EXPECT_EQ(buf[2], 1.125f);
    // Once the count is used up the last computed value repeats; rendering does not replace it
    // with the target 1.
    EXPECT_EQ(buf[3], 1.125f);
    EXPECT_EQ(_s.get_remaining(), 0);
}

TEST_F(EnvRCSectionRise, MultiplyUsesSameValues)
{
    float buf[4] = {2.f, 2.f, -2.f, 4.f};
    _s.process_block_mul(buf, 4);
    EXPECT_EQ(buf[0], 0.f);
    EXPECT_EQ(buf[1], 1.5f);
    EXPECT_EQ(buf[2], -2.25f);
    EXPECT_EQ(buf[3], 4.5f);
}

TEST_F(EnvRCSectionRise, SkipToEndLandsOnTarget)
{
    // Skipping 4 passes the 2 remaining steps, and then the value is set to the target, unlike
    // after rendering.
    _s.skip_block(4);
    EXPECT_EQ(_s.get_val(), 1.f);
    EXPECT_EQ(_s.get_remaining(), 0);
}

TEST_F(EnvRCSectionRise, SamplesMatchBlock)
{
    EXPECT_EQ(_s.process_sample(), 0.f);
    EXPECT_EQ(_s.process_sample(), 0.75f);
    EXPECT_EQ(_s.process_sample(), 1.125f);
    EXPECT_EQ(_s.process_sample(), 1.125f);
    EXPECT_EQ(_s.get_remaining(), 0);
}

TEST(EnvRCSection, SkipWithinSegmentRaisesPower)
{
    dsp::EnvRCSection s;  // offset 1, coefficient 255/256
    float             buf[1000];
    dsp::EnvRCSection r = s;
    r.process_block(buf, 1000);
    s.skip_block(1000);
    EXPECT_EQ(s.get_remaining(), 417);
    // One power replaces 1000 successive multiplications, so rounding differs slightly and the
    // match is approximate.
    EXPECT_NEAR(s.get_val(), r.get_val(), 1e-5);
}

TEST(EnvRCSection, BlockSplitsGiveSameCurve)
{
    dsp::EnvRCSection a;
    dsp::EnvRCSection b;
    a.setup(0.8f, 0.99f, 0.01f);
    b.setup(0.8f, 0.99f, 0.01f);
    std::vector<float> whole(600);
    std::vector<float> split(600);
    a.process_block(whole.data(), 600);
    long pos = 0;
    // The lengths add up to 600 and include an empty block. The segment lasts about 303 steps, so
    // its end falls inside the last block, which starts at 208.
    for (long len : {1L, 0L, 7L, 200L, 392L})
    {
        b.process_block(split.data() + pos, len);
        pos += len;
    }
    for (size_t i = 0; i < whole.size(); ++i) { EXPECT_NEAR(split[i], whole[i], 1e-6) << i; }
    EXPECT_EQ(a.get_remaining(), b.get_remaining());
}

TEST(EnvRCSection, UnitCoefficientIsEndlessAndConstant)
{
    dsp::EnvRCSection s;
    s.setup(0.f, 1.f, 0.01f);
    EXPECT_EQ(s.get_remaining(), dsp::EnvRCSection::ENDLESS);
    const float v = s.get_val();
    float       buf[16];
    s.process_block(buf, 16);
    for (float x : buf) { EXPECT_EQ(x, v); }
    s.skip_block(100);
    EXPECT_EQ(s.get_val(), v);
    // ENDLESS is a large count that still runs down: 16 rendered and 100 skipped.
    EXPECT_EQ(s.get_remaining(), dsp::EnvRCSection::ENDLESS - 116);
}

TEST(EnvRCSection, ExplicitCountZeroEndsAtOnce)
{
    dsp::EnvRCSection s;
    s.setup(0.f, 0.5f, 0.01f, 0);
    EXPECT_EQ(s.get_remaining(), 0);
    const float v = s.get_val();
    EXPECT_EQ(s.process_sample(), v);
    EXPECT_EQ(s.get_val(), v);
}

TEST(EnvRCSection, ExplicitCountOverridesRule)
{
    dsp::EnvRCSection s;
    // Coefficient 1 alone would give ENDLESS; the fourth argument wins.
    s.setup(0.5f, 1.f, 0.01f, 10);
    EXPECT_EQ(s.get_remaining(), 10);
}

// Counts too long for the integer rounding helper (a zero margin, a coefficient next to 1)
// must not wrap into a negative or garbage count.
TEST(EnvRCSection, HugeCountsBecomeEndless)
{
    dsp::EnvRCSection s;
    // With no margin the asymptote is the target itself, which the curve never reaches.
    s.setup_and_set_val(0.f, 0.99f, 0.f, 1.f);
    EXPECT_EQ(s.get_remaining(), dsp::EnvRCSection::ENDLESS);
    s.setup_and_set_val(0.f, std::nextafter(1.f, 0.f), 1e-30f, 1.f);
    EXPECT_EQ(s.get_remaining(), dsp::EnvRCSection::ENDLESS);
    // The coefficient is 1 - 2^-24, so this takes about ln(1e6) * 2^24 = 232 million steps, long
    // but still a real count.
    s.setup_and_set_val(0.f, std::nextafter(1.f, 0.f), 1e-6f, 1.f);
    EXPECT_GT(s.get_remaining(), 1000000);
    EXPECT_LT(s.get_remaining(), dsp::EnvRCSection::ENDLESS);
}

}  // namespace
