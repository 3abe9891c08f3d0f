/*
 * Checks an envelope that moves in straight lines through attack, decay, sustain and release,
 * mostly at the default 44100 Hz. note_on() and note_off() pick the section, while the sample,
 * block and skip calls all advance the same level and section, so a test can skip to the point it
 * cares about and then read samples or get_val(). The last tests run two envelopes in step, one
 * with plain skips and one with section skips, and ask for exactly equal levels.
 */
#include "dsp/dyn/AdsrLin.h"

#include <gtest/gtest.h>

#include <vector>

using dsp::AdsrLin;

namespace
{

std::vector<float> render(AdsrLin& env, long n)
{
    std::vector<float> out(static_cast<size_t>(n));
    env.process_block(out.data(), n);
    return out;
}

}  // namespace

TEST(AdsrLin, DefaultAttackEndsExactlyOnOneAndDecayOnSustainLevel)
{
    AdsrLin env;
    env.note_on();
    // 441 attack samples, 4410 decay samples and 10 more that lie in the sustain.
    const std::vector<float> out = render(env, 441 + 4410 + 10);
    for (int i = 0; i < 440; ++i) { ASSERT_LT(out[i], 1.f) << i; }
    EXPECT_EQ(out[440], 1.f);  // the 441st sample
    EXPECT_EQ(out[441 + 4410 - 1], 0.85f);
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_SUSTAIN);
    EXPECT_LT(out[441 + 4410 + 9], 0.85f);  // the 4 s sustain already falls
}

TEST(AdsrLin, ZeroTimeGivesOneSampleSection)
{
    AdsrLin env;
    env.set_attack_time(0.f);
    env.note_on();
    EXPECT_EQ(env.process_sample(), 1.f);
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_DECAY);
}

struct LinSustainCase
{
    const char* name;
    float       sustain_time;
    bool        holds;
};

class AdsrLinSustain : public ::testing::TestWithParam<LinSustainCase>
{
};

// At 10 Hz: one-sample attack and decay, then 19980 (or 19979) sustain samples.
TEST_P(AdsrLinSustain, HoldsOrFallsForTheSustainTimeThenReleases)
{
    AdsrLin env;
    env.set_sample_freq(10.f);
    env.set_attack_time(0.1f);
    env.set_decay_time(0.1f);
    env.set_sustain_time(GetParam().sustain_time);
    env.note_on();
    env.skip_block(2);
    ASSERT_EQ(env.get_cur_section(), AdsrLin::Section_SUSTAIN);
    const long               n   = static_cast<long>(GetParam().sustain_time * 10.f);
    // Stops one sample before the sustain ends, so the single process_sample() below is the one
    // that must leave the section.
    const std::vector<float> out = render(env, n - 1);
    if (GetParam().holds)
    {
        EXPECT_EQ(out.front(), 0.85f);
        EXPECT_EQ(out.back(), 0.85f);
    }
    else
    {
        // The fall from 0.85 to 0 takes n equal steps: about half is left after n / 2 of them, and
        // one step, 0.85 / n, after n - 1.
        EXPECT_NEAR(out[n / 2], 0.425f, 1e-4);
        EXPECT_NEAR(out.back(), 0.85f / n, 1e-6);
    }
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_SUSTAIN);
    env.process_sample();
    EXPECT_NE(env.get_cur_section(), AdsrLin::Section_SUSTAIN);
    // The default 0.25 s release is 2.5 samples at 10 Hz, so three samples are enough to end it.
    env.skip_block(3);
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_OFF);
    EXPECT_EQ(env.get_val(), 0.0);
}

// The two times sit on either side of the point where a sustain starts to hold. The names write
// the dot as p because gtest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Dsp, AdsrLinSustain,
                         ::testing::Values(LinSustainCase{"Hold1998", 1998.f, true},
                                           LinSustainCase{"Fall1997p9", 1997.9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsrLin, NoteOffReleasesFromTheLevelReachedAndOnlyOnce)
{
    AdsrLin env;
    env.note_off();
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_OFF);

    env.note_on();
    env.skip_block(100);
    const double reached = env.get_val();
    env.note_off();
    ASSERT_EQ(env.get_cur_section(), AdsrLin::Section_RELEASE);
    const float first = env.process_sample();
    EXPECT_NEAR(first, reached * (1.0 - 1.0 / 11025), 1e-7);  // 0.25 s release

    env.skip_block(10);
    const double mid = env.get_val();
    env.note_off();  // already releasing: no restart
    env.skip_block(1);
    // The step must still be reached / 11025. A restart from mid, 11 samples into the release,
    // would make it smaller by about 2e-8, which the 1e-9 tolerance is tight enough to show.
    EXPECT_NEAR(env.get_val(), mid - reached / 11025, 1e-9);
    env.skip_block(11025);
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_OFF);
}

TEST(AdsrLin, KillDuringAttackStillReachesOneOnTime)
{
    AdsrLin env;
    env.note_on();
    env.skip_block(200);
    env.kill_ramps();
    EXPECT_EQ(env.get_val(), 0.0);
    // The attack has 441 - 200 = 241 samples left. After the drop to 0 it must climb the whole way
    // in those, so each step is 1 / 241 and the peak keeps its place in time.
    const std::vector<float> out = render(env, 241);
    EXPECT_NEAR(out[239], 240.0 / 241, 1e-6);
    EXPECT_EQ(out[240], 1.f);
}

// Off, whether never started or after a release, the envelope stays at 0 however long it runs.
TEST(AdsrLin, KillWhileOffKeepsTheLevelAtZero)
{
    AdsrLin env;
    env.kill_ramps();
    env.skip_block(44100L * 60);
    EXPECT_EQ(env.get_val(), 0.0);

    env.note_on();
    env.skip_block(441 + 4410);
    env.note_off();
    env.skip_block(11025);
    ASSERT_EQ(env.get_cur_section(), AdsrLin::Section_OFF);
    env.kill_ramps();
    env.skip_block(44100L * 60);
    EXPECT_EQ(env.get_val(), 0.0);
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_OFF);
}

TEST(AdsrLin, NewNoteStartsFromTheCurrentLevel)
{
    AdsrLin env;
    env.note_on();
    env.skip_block(441 + 4410);
    env.note_on();
    EXPECT_EQ(env.get_cur_section(), AdsrLin::Section_ATTACK);
    // The attack keeps its 441 samples but has only 1 - 0.85 = 0.15 to climb, so the first step is
    // 0.15 / 441.
    EXPECT_NEAR(env.process_sample(), 0.85 + 0.15 / 441, 1e-7);
}

TEST(AdsrLin, BlockOperationsAgree)
{
    AdsrLin a, b, c;
    for (AdsrLin* e : {&a, &b, &c}) { e->note_on(); }
    // 600 samples cover the 441 of the attack and 159 of the decay, so the calls also have to
    // agree across a section change. Scaling by 2 is exact in floating point, which allows the
    // equality test below.
    std::vector<float> written(600), scaled(600, 2.f);
    a.process_block(written.data(), 600);
    b.process_block_mul(scaled.data(), 600);
    c.skip_block(600);
    for (int i = 0; i < 600; ++i) { ASSERT_EQ(scaled[i], 2.f * written[i]) << i; }
    EXPECT_EQ(c.get_val(), a.get_val());
}

// Skipping section by section leaves the level, section and section end of sample-by-sample
// skipping, through every section, a held sustain and the time after the release.
TEST(AdsrLin, SkipBySectionMatchesSkipExactly)
{
    // With 0.05 s the envelope has run out by itself before the note-off near sample 6000; with
    // the hold time that note-off is what starts the release.
    for (const float sus_time : {0.05f, AdsrLin::SUSTAIN_HOLD_TIME})
    {
        for (const long blk : {1L, 2L, 3L, 5L, 7L, 64L, 1000L})
        {
            SCOPED_TRACE(testing::Message() << sus_time << " " << blk);
            AdsrLin a, b;
            for (AdsrLin* e : {&a, &b})
            {
                e->set_attack_time(0.003f);
                e->set_decay_time(0.02f);
                e->set_sustain_level(0.3f);
                e->set_sustain_time(sus_time);
                e->set_release_time(0.01f);
                e->note_on();
            }
            for (long pos = 0; pos < 12000; pos += blk)
            {
                // True for exactly one block, the first that starts at or after sample 6000, since
                // pos moves in steps of blk.
                if (pos >= 6000 && pos < 6000 + blk)
                {
                    a.note_off();
                    b.note_off();
                }
                a.skip_block(blk);
                b.skip_block_by_section(blk);
                ASSERT_EQ(a.get_val(), b.get_val()) << pos;
                ASSERT_EQ(a.get_cur_section(), b.get_cur_section()) << pos;
            }
            // Both go on alike: the section ends fall on the same samples.
            for (int i = 0; i < 3000; ++i) { ASSERT_EQ(a.process_sample(), b.process_sample()); }
        }
    }
}

// Section skips of many lengths and slopes, inside a binade, across binade ends and near the
// steps that fall half-way between two multiples of the level's ulp, agree with the sample steps.
TEST(AdsrLin, SkipBySectionMatchesSkipOverSlopes)
{
    struct Case
    {
        float attack, decay, sustain_level, sustain_time, release;
    };
    // The 0.0001 s row has sections of about 4 samples, so one longer skip has to cross several
    // section ends in a single call.
    const Case case_arr[] = {
        {0.001f, 0.5f, 0.75f, 0.2f, 0.3f},   {0.5f, 0.01f, 0.25f, 3.f, 1.f},
        {2.f, 1.5f, 0.9f, 0.7f, 2.5f},       {0.0001f, 0.0001f, 0.5f, 0.0001f, 0.0001f},
        {0.3f, 0.3f, 0.125f, 1.f, 0.05f},    {1.f / 3, 0.7f, 0.6f, 0.9f, 0.45f},
    };
    for (const Case& c : case_arr)
    {
        for (const long blk : {4L, 17L, 32L, 64L, 256L})
        {
            SCOPED_TRACE(testing::Message() << c.attack << " " << c.decay << " " << blk);
            AdsrLin a, b;
            for (AdsrLin* e : {&a, &b})
            {
                e->set_sample_freq(44100.f);
                e->set_attack_time(c.attack);
                e->set_decay_time(c.decay);
                e->set_sustain_level(c.sustain_level);
                e->set_sustain_time(c.sustain_time);
                e->set_release_time(c.release);
                e->note_on();
            }
            for (long pos = 0; pos < 44100 * 7; pos += blk)
            {
                // The note-off comes at 4 s. In the third row the sustain runs from 3.5 s to 4.2
                // s, so it is cut short there, and the 2.5 s release still ends within the 7 s
                // run.
                if (pos >= 44100 * 4 && pos < 44100 * 4 + blk)
                {
                    a.note_off();
                    b.note_off();
                }
                a.skip_block(blk);
                b.skip_block_by_section(blk);
                ASSERT_EQ(a.get_val(), b.get_val()) << pos;
            }
        }
    }
}
