/*
 * Drives the per-sample peak follower through attack, hold and release, then compares its block
 * forms with sample-by-sample use. Envelope and hold position persist between calls, so each test
 * starts from fresh objects. The parameterised part runs one script on this follower and on the
 * block follower, fed blocks of one sample, to check that a second peak restarts the hold.
 */
#include "dsp/dyn/EnvFollowerPeak.h"

#include "dsp/dyn/EnvFollowerPeakBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    // The default attack is 220.5 samples, which is 5 ms at 44100 Hz; one sample of input 1 covers
    // 1 - exp(-1/220.5) of the way up.
    EXPECT_FLOAT_EQ(f.process_sample(1.f), 1.f - std::exp(-1.f / 220.5f));
}

TEST(EnvFollowerPeak, PeakHoldsForExactlyTheHoldLengthThenReleases)
{
    EnvFollowerPeak f;
    f.set_attack_time(0.f);
    f.process_sample(1.f);
    // Default hold is 882 samples (0.02 s), so the 883rd silent sample is the first to fall, by
    // one step of the 11025-sample (0.25 s) release.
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
    // Below the smallest normal float, about 1.18e-38, yet not zero.
    const float     tiny = 1e-40f;
    EnvFollowerPeak a, b;
    for (EnvFollowerPeak* f : {&a, &b}) { f->set_attack_time(0.f); }
    float out = 0.f;
    a.process_block(&out, &tiny, 1);
    EXPECT_EQ(out, tiny);  // the written sample is the envelope as computed
    EXPECT_EQ(a.get_val(), 0.f);
    EXPECT_EQ(b.analyse_block(&tiny, 1), tiny);
    // False means that a denormal is present; analyse_block leaves it in place until
    // clear_denormal is called.
    EXPECT_FALSE(b.check_denormal());
    b.clear_denormal();
    EXPECT_EQ(b.get_val(), 0.f);
}

namespace
{

// A new, higher peak re-arms the whole hold, wherever the previous hold or release stood. Both
// followers are stepped one sample at a time with zero attack (the envelope jumps to the peak).
struct RearmCase
{
    const char* name;
    bool        block_flag;  // EnvFollowerPeakBlock instead of EnvFollowerPeak
    int         gap;         // samples of silence between the two peaks
};

class EnvFollowerPeakRearm : public ::testing::TestWithParam<RearmCase>
{
};

TEST_P(EnvFollowerPeakRearm, NewPeakHoldsForTheFullHoldLength)
{
    constexpr int             hold_len = 882;  // 0.02 s at 44100 Hz
    EnvFollowerPeak           f;
    dsp::EnvFollowerPeakBlock fb;
    f.set_attack_time(0.f);
    fb.set_hold_time(0.02f);
    fb.set_release_time(0.25f);
    const auto step = [&](float x)
    { return GetParam().block_flag ? fb.process_block(x, 1) : f.process_sample(x); };

    ASSERT_EQ(step(0.5f), 0.5f);
    // With a gap of 10, 872 samples of the first hold are left. If the second peak did not restart
    // the count, the loop below would fail at i = 872.
    for (int i = 0; i < GetParam().gap; ++i) { step(0.f); }
    ASSERT_EQ(step(0.8f), 0.8f);
    for (int i = 0; i < hold_len; ++i) { ASSERT_EQ(step(0.f), 0.8f) << i; }
    EXPECT_LT(step(0.f), 0.8f);
}

// A gap of 1500 is 618 samples past the hold's end, so the second peak arrives during release.
INSTANTIATE_TEST_SUITE_P(Dsp, EnvFollowerPeakRearm,
                         ::testing::Values(RearmCase{"EarlyInHold", false, 10},
                                           RearmCase{"LateInHold", false, 800},
                                           RearmCase{"AtHoldEnd", false, 882},
                                           RearmCase{"InRelease", false, 1500},
                                           RearmCase{"BlockEarlyInHold", true, 10},
                                           RearmCase{"BlockLateInHold", true, 800},
                                           RearmCase{"BlockInRelease", true, 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
