#include "dsp/dyn/EnvFollowerPeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using dsp::EnvFollowerPeak;

TEST(EnvFollowerPeak, ZeroAttackJumpsToTheMagnitude)
{
    EnvFollowerPeak f;
    f.set_attack_time(0.f);
    EXPECT_EQ(f.process_sample(-0.6f), 0.6f);
}

TEST(EnvFollowerPeak, DefaultAttackCoefficient)
{
    EnvFollowerPeak f;
    EXPECT_FLOAT_EQ(f.process_sample(1.f), 1.f - std::exp(-1.f / 220.5f));
}

TEST(EnvFollowerPeak, PeakHoldsForExactlyTheHoldLengthThenReleases)
{
    EnvFollowerPeak f;
    f.set_attack_time(0.f);
    f.process_sample(1.f);
    for (int i = 0; i < 882; ++i) { ASSERT_EQ(f.process_sample(0.f), 1.f) << i; }
    EXPECT_FLOAT_EQ(f.process_sample(0.f), std::exp(-1.f / 11025.f));
}

TEST(EnvFollowerPeak, BlockFormsAgreeWithSamples)
{
    std::vector<float> in(300), out(300);
    for (size_t i = 0; i < in.size(); ++i) { in[i] = std::sin(0.05f * i) * (i < 150 ? 1.f : 0.1f); }
    EnvFollowerPeak a, b, c;
    a.process_block(out.data(), in.data(), 300);
    EXPECT_EQ(b.analyse_block(in.data(), 300), out.back());
    for (int i = 0; i < 300; ++i) { c.process_sample(in[i]); }
    EXPECT_EQ(c.get_val(), out.back());
}

TEST(EnvFollowerPeak, DenormalEnvelopeClearedAfterProcessButNotAfterAnalyse)
{
    const float     tiny = 1e-40f;
    EnvFollowerPeak a, b;
    for (EnvFollowerPeak* f : {&a, &b}) { f->set_attack_time(0.f); }
    float out = 0.f;
    a.process_block(&out, &tiny, 1);
    EXPECT_EQ(out, tiny);  // the written sample is the envelope as computed
    EXPECT_EQ(a.get_val(), 0.f);
    EXPECT_EQ(b.analyse_block(&tiny, 1), tiny);
    EXPECT_FALSE(b.check_denormal());
    b.clear_denormal();
    EXPECT_EQ(b.get_val(), 0.f);
}
