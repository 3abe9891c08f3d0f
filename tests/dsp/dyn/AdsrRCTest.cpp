#include "dsp/dyn/AdsrRC.h"

#include <gtest/gtest.h>

#include <vector>

using dsp::AdsrRC;

namespace
{

// Runs until the section changes or max samples pass; returns the samples run.
long run_while(AdsrRC& env, AdsrRC::Section sec, long max)
{
    long n = 0;
    while (env.get_cur_section() == sec && n < max)
    {
        env.process_sample();
        ++n;
    }
    return n;
}

}  // namespace

TEST(AdsrRC, AttackFromZeroCrossesOneAfterTheAttackTime)
{
    AdsrRC env;
    env.note_on();
    float prev = -1.f;
    for (int i = 0; i < 220; ++i)
    {
        const float x = env.process_sample();
        ASSERT_GT(x, prev);
        prev = x;
    }
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_ATTACK);
    env.process_sample();  // 0.005 s x 44100 = 220.5 samples
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_DECAY);
    EXPECT_NEAR(env.get_val(), 1.f, 0.01f);
}

struct SustainCase
{
    const char* name;
    float       time;
    bool        holds;
};

class AdsrRCSustain : public ::testing::TestWithParam<SustainCase>
{
};

TEST_P(AdsrRCSustain, HoldsForEverOnlyFrom1999Seconds)
{
    AdsrRC env;
    env.set_sustain_time(GetParam().time);
    env.note_on();
    run_while(env, AdsrRC::Section_ATTACK, 100000);
    run_while(env, AdsrRC::Section_DECAY, 100000);
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN);
    const float start = env.get_val();
    EXPECT_NEAR(start, 0.75f, 0.01f);
    std::vector<float> buf(44100);
    env.process_block(buf.data(), 44100);
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN);
    if (GetParam().holds) { EXPECT_EQ(buf.back(), start); }
    else { EXPECT_LT(buf.back(), start); }
}

INSTANTIATE_TEST_SUITE_P(Dsp, AdsrRCSustain,
                         ::testing::Values(SustainCase{"Endless1999", 1999.f, true},
                                           SustainCase{"Falls1998p9", 1998.9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsrRC, NoteOnCloseToOneGoesStraightToDecay)
{
    AdsrRC env;
    env.note_on();
    run_while(env, AdsrRC::Section_ATTACK, 1000);
    ASSERT_GT(env.get_val(), 0.95f);
    env.note_on();
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_DECAY);
}

TEST(AdsrRC, OffWritesAndMultipliesZeros)
{
    AdsrRC             env;
    std::vector<float> buf(37, 7.f);
    env.process_block(buf.data(), 37);
    for (float x : buf) { EXPECT_EQ(x, 0.f); }
    std::fill(buf.begin(), buf.end(), 7.f);
    env.process_block_mul(buf.data(), 37);
    for (float x : buf) { EXPECT_EQ(x, 0.f); }
}

TEST(AdsrRC, ReleaseEndsTheEnvelopeAndZerosTheRestOfTheBlock)
{
    AdsrRC env;
    env.note_on();
    env.skip_block(2000);
    env.note_off();
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_RELEASE);
    std::vector<float> buf(44100, 7.f);
    env.process_block(buf.data(), 44100);  // 0.1 s release ends inside
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_OFF);
    EXPECT_EQ(buf.back(), 0.f);
    EXPECT_GT(buf[100], 0.f);
    env.note_off();  // nothing to release
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_OFF);
}

// A setter after clear_buffers must not wake the section that was running and start an attack.
TEST(AdsrRC, SetterAfterClearDoesNotRestartTheEnvelope)
{
    AdsrRC env;
    env.note_on();
    env.skip_block(300);
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_DECAY);
    env.clear_buffers();
    env.set_decay_time(0.f);  // the decay it was in would now be over
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_OFF);
    EXPECT_EQ(env.process_sample(), 0.f);
}

TEST(AdsrRC, HeldSustainFollowsANewLevelThroughTheDecay)
{
    AdsrRC env;
    env.note_on();
    env.skip_block(20000);
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN);
    env.set_sustain_level(0.3f);
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_DECAY);
    env.skip_block(20000);
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN);
    EXPECT_NEAR(env.get_val(), 0.3f, 0.01f);
}

TEST(AdsrRC, BlocksFollowTheSameCurveAsSamples)
{
    AdsrRC a, b;
    for (AdsrRC* e : {&a, &b}) { e->note_on(); }
    std::vector<float> blk(9000), smp(9000);
    for (long pos = 0; pos < 9000; pos += 64)
    {
        if (pos == 4480) { a.note_off(); }
        a.process_block(blk.data() + pos, std::min(64L, 9000 - pos));
    }
    for (long i = 0; i < 9000; ++i)
    {
        if (i == 4480) { b.note_off(); }
        smp[i] = b.process_sample();
    }
    // At a section change a block hands on the value after its last step, a single sample the
    // value it returned: the curves may part by up to one step, never by more than the margin.
    for (long i = 0; i < 9000; ++i) { ASSERT_NEAR(blk[i], smp[i], 0.01) << i; }
    EXPECT_EQ(a.get_cur_section(), b.get_cur_section());
}

TEST(AdsrRC, CopyRunsOnItsOwnSections)
{
    AdsrRC a;
    a.note_on();
    a.skip_block(100);
    AdsrRC b(a);
    a.clear_buffers();
    EXPECT_EQ(b.get_cur_section(), AdsrRC::Section_ATTACK);
    const float x = b.process_sample();
    EXPECT_GT(x, 0.f);
    EXPECT_EQ(a.process_sample(), 0.f);
}
