#include "dsp/dyn/AdsrRC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using dsp::AdsrRC;

namespace adsr_rc_test
{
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

// Sections of a few hundred samples each, the sustain falling.
AdsrRC short_sections()
{
    AdsrRC e;
    e.set_attack_time(0.002f);
    e.set_decay_time(0.01f);
    e.set_sustain_level(0.5f);
    e.set_sustain_time(0.05f);
    e.set_release_time(0.01f);
    return e;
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

struct RcSustainCase
{
    const char* name;
    float       time;
    bool        holds;
};

class AdsrRCSustain : public ::testing::TestWithParam<RcSustainCase>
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
                         ::testing::Values(RcSustainCase{"Endless1999", 1999.f, true},
                                           RcSustainCase{"Falls1998p9", 1998.9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A held sustain counts its samples down from 2^31 - 1; each way of running the envelope must go
// on holding the level when that count runs out (after some hours of a held note).
enum class EndlessRun
{
    SAMPLES,
    WRITE,
    MUL,
    SKIP,
    PER_SAMPLE_BLOCK,
    RUN_SECTION
};

struct EndlessCase
{
    const char* name;
    EndlessRun  run;
};

class AdsrRCEndless : public ::testing::TestWithParam<EndlessCase>
{
};

TEST_P(AdsrRCEndless, HoldsWhenItsCountRunsOut)
{
    AdsrRC env;
    env.note_on();
    run_while(env, AdsrRC::Section_ATTACK, 100000);
    run_while(env, AdsrRC::Section_DECAY, 100000);
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN);
    ASSERT_EQ(env.run_section()->_remaining, dsp::EnvRCSection::ENDLESS);
    const float held = env.get_val();
    constexpr long LEFT = 100;
    env.skip_block(long(dsp::EnvRCSection::ENDLESS) - LEFT);
    ASSERT_EQ(env.run_section()->_remaining, LEFT);
    ASSERT_EQ(env.get_val(), held);

    constexpr long BLK = 64;
    constexpr long LEN = 5 * BLK;  // the count runs out inside the second block
    std::vector<float> out;
    for (long pos = 0; pos < LEN; pos += BLK)
    {
        std::vector<float> buf(BLK, 1.f);
        switch (GetParam().run)
        {
        case EndlessRun::SAMPLES:
            for (float& x : buf) { x = env.process_sample(); }
            break;
        case EndlessRun::WRITE: env.process_block(buf.data(), BLK); break;
        case EndlessRun::MUL: env.process_block_mul(buf.data(), BLK); break;
        case EndlessRun::SKIP:
            env.skip_block(BLK);
            std::fill(buf.begin(), buf.end(), env.get_val());
            break;
        case EndlessRun::PER_SAMPLE_BLOCK: env.process_block_per_sample(buf.data(), BLK); break;
        case EndlessRun::RUN_SECTION:
            // What the voices' side-by-side loop does: runs inside the section, the rest per
            // sample.
            for (long i = 0; i < BLK;)
            {
                const dsp::EnvRCSection* sec = env.run_section();
                ASSERT_NE(sec, nullptr);
                const long n   = std::min<long>(BLK - i, sec->_remaining);
                float      off = sec->_offset;
                for (long k = 0; k < n; ++k)
                {
                    buf[size_t(i + k)] = off + sec->_asymptote;
                    off *= sec->_coef;
                }
                env.end_run(n, off, buf[size_t(i + n - 1)]);
                i += n;
            }
            break;
        }
        out.insert(out.end(), buf.begin(), buf.end());
        ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN) << pos;
    }
    for (size_t i = 0; i < out.size(); ++i) { ASSERT_EQ(out[i], held) << i; }
    EXPECT_EQ(env.get_val(), held);
    EXPECT_EQ(env.run_section()->_remaining, dsp::EnvRCSection::ENDLESS - (LEN - LEFT));

    // The release still follows a note-off.
    env.note_off();
    EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_RELEASE);
    env.process_sample();
    EXPECT_LT(env.process_sample(), held);
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, AdsrRCEndless,
    ::testing::Values(EndlessCase{"Samples", EndlessRun::SAMPLES},
                      EndlessCase{"Write", EndlessRun::WRITE}, EndlessCase{"Mul", EndlessRun::MUL},
                      EndlessCase{"Skip", EndlessRun::SKIP},
                      EndlessCase{"PerSampleBlock", EndlessRun::PER_SAMPLE_BLOCK},
                      EndlessCase{"RunSection", EndlessRun::RUN_SECTION}),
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

// A held level moved by a new sustain level glides there over the decay time, but over 10 ms at
// least: a program with no decay would otherwise step the note's amplitude (a click when a morph
// or a knob raises the level). The next note decays at its own decay time again.
TEST(AdsrRC, HeldSustainMovesToANewLevelWithoutAStep)
{
    struct Row
    {
        float decay;  // s
        float glide;  // s the move takes
    };
    for (const Row r : {Row{0.0001f, AdsrRC::MIN_FOLLOW_TIME}, Row{0.05f, 0.05f}})
    {
        AdsrRC env;
        env.set_decay_time(r.decay);
        env.set_sustain_level(0.5f);
        env.note_on();
        env.skip_block(20000);
        ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN) << r.decay;
        env.set_sustain_level(0.9f);
        const long n   = long(r.glide * 44100.f + 0.5f);
        float      old = env.get_val();
        float      big = 0.f;
        for (long i = 0; i < n; ++i)
        {
            const float v = env.process_sample();
            big           = std::max(big, std::fabs(v - old));
            old           = v;
        }
        // An RC curve of n samples moves at most ln(100) / n of the distance and margin per sample.
        EXPECT_LE(big, (0.4f + 0.01f) * 4.61f / float(n) + 1e-4f) << r.decay;
        EXPECT_NEAR(env.get_val(), 0.9f, 0.01f) << r.decay;
        env.skip_block(100);
        EXPECT_EQ(env.get_cur_section(), AdsrRC::Section_SUSTAIN) << r.decay;

        AdsrRC fresh;  // held at the same level, never moved there
        fresh.set_decay_time(r.decay);
        fresh.set_sustain_level(0.9f);
        fresh.note_on();
        fresh.skip_block(20000);
        for (AdsrRC* e_ptr : {&env, &fresh})
        {
            e_ptr->note_on();
            run_while(*e_ptr, AdsrRC::Section_ATTACK, 100000);
        }
        EXPECT_EQ(run_while(env, AdsrRC::Section_DECAY, 100000),
                  run_while(fresh, AdsrRC::Section_DECAY, 100000))
            << r.decay;
    }
}

// A program change that shortens the decay while a note decays (a morph to a program without
// one): the note goes on to its sustain level over 10 ms, not in a few samples; its next note
// decays at the new time.
TEST(AdsrRC, DecayInProgressGivenAShortTimeFallsWithoutAStep)
{
    AdsrRC env;
    env.set_decay_time(0.5f);
    env.set_sustain_level(0.2f);
    env.note_on();
    run_while(env, AdsrRC::Section_ATTACK, 100000);
    env.skip_block(882);  // 20 ms into the decay
    ASSERT_EQ(env.get_cur_section(), AdsrRC::Section_DECAY);
    const float from = env.get_val();
    env.set_decay_time(0.0001f);
    const long n   = long(AdsrRC::MIN_FOLLOW_TIME * 44100.f + 0.5f);
    float      old = from;
    float      big = 0.f;
    for (long i = 0; i < n; ++i)
    {
        const float v = env.process_sample();
        big           = std::max(big, std::fabs(v - old));
        old           = v;
    }
    EXPECT_LE(big, (from - 0.2f + 0.01f) * 4.61f / float(n) + 1e-4f);
    EXPECT_NEAR(env.get_val(), 0.2f, 0.01f);

    AdsrRC fresh;  // the short decay from the start
    fresh.set_decay_time(0.0001f);
    fresh.set_sustain_level(0.2f);
    for (AdsrRC* e_ptr : {&env, &fresh})
    {
        e_ptr->note_on();
        run_while(*e_ptr, AdsrRC::Section_ATTACK, 100000);
    }
    EXPECT_EQ(run_while(env, AdsrRC::Section_DECAY, 100000),
              run_while(fresh, AdsrRC::Section_DECAY, 100000));

    // The same short time again (the voice sets every time when any envelope setting changes)
    // keeps the decay as short as it was: 2 ms, 88 samples from there.
    AdsrRC again;
    again.set_decay_time(0.002f);
    again.set_sustain_level(0.2f);
    again.note_on();
    run_while(again, AdsrRC::Section_ATTACK, 100000);
    again.set_decay_time(0.002f);
    EXPECT_LE(run_while(again, AdsrRC::Section_DECAY, 100000), 88);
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

// Whole blocks of per-sample values: the same numbers and the same state as single samples,
// through every section change, at block lengths that do and do not meet the section ends.
TEST(AdsrRC, PerSampleBlocksMatchSingleSamplesExactly)
{
    for (long blk : {1L, 7L, 64L, 128L})
    {
        SCOPED_TRACE(blk);
        AdsrRC a = short_sections();
        AdsrRC b(a);
        constexpr long LEN = 9000;
        // Notes on and off where blocks start.
        const long on_arr[]  = {0, 5000 / blk * blk};
        const long off_arr[] = {1500 / blk * blk, 5200 / blk * blk};
        const auto events    = [&](AdsrRC& e, long i)
        {
            for (long t : on_arr) { t == i ? e.note_on() : void(); }
            for (long t : off_arr) { t == i ? e.note_off() : void(); }
        };
        std::vector<float> blk_out(LEN), smp_out(LEN);
        for (long pos = 0; pos < LEN; pos += blk)
        {
            const long n = std::min(blk, LEN - pos);
            for (long i = pos; i < pos + n; ++i)
            {
                events(b, i);
                smp_out[i] = b.process_sample();
            }
            events(a, pos);
            // Every other block sample by sample: the state handed over must fit both ways.
            if ((pos / blk) % 2 == 0 || blk == 1)
            {
                a.process_block_per_sample(blk_out.data() + pos, n);
            }
            else
            {
                for (long i = pos; i < pos + n; ++i) { blk_out[i] = a.process_sample(); }
            }
            ASSERT_EQ(a.get_cur_section(), b.get_cur_section()) << pos;
            ASSERT_EQ(a.get_val(), b.get_val()) << pos;
        }
        for (long i = 0; i < LEN; ++i) { ASSERT_EQ(blk_out[i], smp_out[i]) << i; }
    }
}

// A caller that steps the section's registers itself (run_section(), end_run()) where the
// block stays in its section, and the block call elsewhere: the same values and state as
// single samples, and the section there exactly while the envelope is on. A block that holds
// an event is cut there, so every event lands on its sample at every length.
TEST(AdsrRC, RunSectionStepsMatchSingleSamplesExactly)
{
    struct Event
    {
        long at;
        void (*act)(AdsrRC& e);
    };
    const Event event_arr[] = {
        {0, [](AdsrRC& e) { e.note_on(); }},
        {1472, [](AdsrRC& e) { e.note_off(); }},
        {4992, [](AdsrRC& e) { e.note_on(); }},
        {5184, [](AdsrRC& e) { e.note_off(); }},
        {8000, [](AdsrRC& e) { e.clear_buffers(); }},
        {8192, [](AdsrRC& e) { e.note_on(); }},
        {8384, [](AdsrRC& e) { e.kill_ramps(); }},
        {8576, [](AdsrRC& e) { e.set_sample_freq(48000.f); }},
    };
    for (long blk : {1L, 7L, 16L, 17L, 64L, 128L})
    {
        SCOPED_TRACE(blk);
        AdsrRC         a = short_sections();
        AdsrRC         b(a);
        constexpr long LEN   = 9000;
        long           runs  = 0;
        long           fired = 0;
        long           n     = 0;
        for (long pos = 0; pos < LEN; pos += n)
        {
            n = std::min(blk, LEN - pos);
            for (const Event& ev : event_arr)
            {
                if (ev.at == pos)
                {
                    ev.act(a);
                    ev.act(b);
                    ++fired;
                }
                else if (ev.at > pos) { n = std::min(n, ev.at - pos); }
            }
            const dsp::EnvRCSection* sec = a.run_section();
            ASSERT_EQ(sec == nullptr, a.get_cur_section() == AdsrRC::Section_OFF) << pos;
            float x = 0.f;
            for (long i = 0; i < n; ++i) { x = b.process_sample(); }
            if (sec != nullptr && sec->_remaining >= n)
            {
                float off  = sec->_offset;
                float last = 0.f;
                for (long i = 0; i < n; ++i)
                {
                    last = off + sec->_asymptote;
                    off *= sec->_coef;
                }
                a.end_run(n, off, last);
                ++runs;
            }
            else
            {
                std::vector<float> buf(size_t(n), 0.f);
                a.process_block_per_sample(buf.data(), n);
            }
            ASSERT_EQ(a.get_val(), x) << pos;
            ASSERT_EQ(a.get_cur_section(), b.get_cur_section()) << pos;
            ASSERT_EQ(a.run_section() == nullptr, a.get_cur_section() == AdsrRC::Section_OFF)
                << pos;
        }
        EXPECT_GT(runs, LEN / blk / 4);  // most blocks with the envelope on
        EXPECT_EQ(fired, long(std::size(event_arr)));
    }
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

namespace
{

// Samples spent in each section from a note-on at level 0, with an optional note-off; the counts
// come from the section rules worked out independently in single precision.
struct TimingCase
{
    const char* name;
    float       fs;
    float       attack;
    float       virt_level;
    float       decay;
    float       sus_level;
    float       sus_time;
    float       release;
    long        note_off_at;  // sample index of the note-off, -1 for none
    long        exp[AdsrRC::Section_NBR_ELT];
};

class AdsrRCTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(AdsrRCTiming, SectionsLastTheirSampleCounts)
{
    const TimingCase& c = GetParam();
    AdsrRC            env;
    env.set_sample_freq(c.fs);
    env.set_attack_time(c.attack);
    env.set_attack_virtual_level(c.virt_level);
    env.set_decay_time(c.decay);
    env.set_sustain_level(c.sus_level);
    env.set_sustain_time(c.sus_time);
    env.set_release_time(c.release);
    env.note_on();
    long cnt[AdsrRC::Section_NBR_ELT] = {};
    for (long n = 0; env.get_cur_section() != AdsrRC::Section_OFF && n < 1000000; ++n)
    {
        if (n == c.note_off_at) { env.note_off(); }
        if (env.get_cur_section() == AdsrRC::Section_OFF) { break; }
        ++cnt[env.get_cur_section()];
        env.process_sample();
    }
    for (int s = AdsrRC::Section_ATTACK; s < AdsrRC::Section_NBR_ELT; ++s)
    {
        EXPECT_EQ(cnt[s], c.exp[s]) << "section " << s;
    }
    EXPECT_EQ(env.process_sample(), 0.f);
}

// Without a note-off the sustain falls to 0 by itself and the release, already at its target,
// ends in the same sample.
INSTANTIATE_TEST_SUITE_P(
    Dsp, AdsrRCTiming,
    ::testing::Values(
        TimingCase{
            "Held", 44100.f, 0.005f, 1.5f, 0.05f, 0.5f, 0.2f, 0.1f, -1, {0, 221, 1882, 7531, 0}},
        TimingCase{"Released",
                   44100.f,
                   0.005f,
                   1.5f,
                   0.05f,
                   0.5f,
                   0.2f,
                   0.1f,
                   3000,
                   {0, 221, 1882, 897, 3318}},
        TimingCase{"ReleasedInAttack",
                   44100.f,
                   0.005f,
                   1.5f,
                   0.05f,
                   0.5f,
                   0.2f,
                   0.1f,
                   100,
                   {0, 100, 0, 0, 3912}},
        TimingCase{"ReleasedInDecay",
                   44100.f,
                   0.005f,
                   1.5f,
                   0.05f,
                   0.5f,
                   0.2f,
                   0.1f,
                   1000,
                   {0, 221, 779, 0, 3922}},
        TimingCase{"HeldOther",
                   48000.f,
                   0.002f,
                   1.3f,
                   0.1f,
                   0.3f,
                   0.5f,
                   0.05f,
                   -1,
                   {0, 96, 4437, 17897, 0}},
        TimingCase{"ReleasedOther",
                   48000.f,
                   0.002f,
                   1.3f,
                   0.1f,
                   0.3f,
                   0.5f,
                   0.05f,
                   6000,
                   {0, 96, 4437, 1467, 1644}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adsr_rc_test
