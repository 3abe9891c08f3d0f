/*
 * Drives a 12-key LED manager through fades, resets and cross-thread posts, and compares the
 * levels read back with exact expected arrays. Fade times are given in seconds and turned into
 * samples at 44100 Hz, and the levels move only as tick() consumes samples, so the tests choose
 * tick lengths that stop at a known point of a fade. A direct reset() acts at once, whereas
 * reset_async() leaves a request for the next tick of an active manager.
 */
#include "mppi/malv/MalvLedMgr.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{

using Levels = std::array<float, 12>;

class LedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a manager
        // that failed to initialise.
        ASSERT_EQ(_led.init(), 0);
        _led.set_sample_freq(44100.f);
        _led.activate(true);
    }
    Levels levels() const
    {
        Levels lvl{};
        for (int k = 0; k < 12; ++k) { lvl[size_t(k)] = _led.get_key_led_value(k); }
        return lvl;
    }
    // The key must be 0 to 11, because std::array does not check the index.
    static Levels only(int key, float val = 1.f)
    {
        Levels lvl{};
        lvl[size_t(key)] = val;
        return lvl;
    }

    mppi::MalvLedMgr<12> _led;
};

TEST_F(LedFixture, InitialState)
{
    EXPECT_EQ(_led.get_nbr_key(), 12);
    EXPECT_TRUE(_led.is_initialised());
    EXPECT_EQ(levels(), Levels{});
    _led.tick(64);  // nothing pending after init
    EXPECT_EQ(levels(), Levels{});
    EXPECT_EQ(_led.get_key_led_value(12), 0.f);
    EXPECT_EQ(_led.get_key_led_value(-1), 0.f);
    _led.restore();
    EXPECT_FALSE(_led.is_initialised());
}

class MalvLedZeroFade : public LedFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(MalvLedZeroFade, EndsAfterOneTickOfAnyLength)
{
    _led.morph_to(3, 0.f);
    // A fade of zero seconds still lasts one sample, so the levels stay dark until a tick comes,
    // and a tick longer than the fade must stop at its end.
    EXPECT_EQ(_led.get_fade_len(), 1);
    EXPECT_EQ(levels(), Levels{});
    _led.tick(GetParam());
    EXPECT_EQ(levels(), only(3));
}

INSTANTIATE_TEST_SUITE_P(Malv, MalvLedZeroFade, ::testing::Values(1, 7, 64, 4096),
                         [](const auto& info) { return "Len" + std::to_string(info.param); });

TEST_F(LedFixture, HalfSecondFadeIsHalfwayAfterHalfItsSamples)
{
    _led.morph_to(2, 0.f);
    _led.tick(1);
    // The new fade starts from the levels shown, so key 2 falls while key 9 rises. It takes 0.5 *
    // 44100 = 22050 samples, and after 11025 of them both keys are at 0.5.
    _led.morph_to(9, 0.5f);
    EXPECT_EQ(_led.get_fade_len(), 22050);
    _led.tick(11025);
    Levels half{};
    half[2] = 0.5f;
    half[9] = 0.5f;
    EXPECT_EQ(levels(), half);
    // This brings the position to 22049, one sample short of the end, so the target must not be
    // reached yet.
    _led.tick(11024);
    EXPECT_NE(levels(), only(9));
    _led.tick(64);  // the last sample: the target exactly
    EXPECT_EQ(levels(), only(9));
    EXPECT_EQ(_led.get_fade_pos(), 22050);
    _led.tick(64);
    EXPECT_EQ(levels(), only(9));
}

TEST_F(LedFixture, ListedLevelsAndKeysOutsideTheZone)
{
    // Only keys 0 and 11 lie in the zone; the entries for 12 and -3 must be dropped without
    // disturbing the others.
    const mppi::MalvLedMgrInterface::LedValue val_arr[] = {
        {0, 0.25f}, {11, 0.75f}, {12, 1.f}, {-3, 1.f}};
    _led.morph_to(val_arr, 0.f, 4);
    _led.tick(1);
    Levels expected{};
    expected[0]  = 0.25f;
    expected[11] = 0.75f;
    EXPECT_EQ(levels(), expected);

    _led.morph_to(40, 0.f);  // lights nothing, writes nowhere
    _led.tick(1);
    EXPECT_EQ(levels(), Levels{});
}

TEST_F(LedFixture, InactiveLedsIgnoreMorphsAndTicks)
{
    _led.activate(false);
    EXPECT_FALSE(_led.is_active());
    _led.morph_to(4, 0.f);
    _led.morph_back(0.f);
    _led.tick(64);
    EXPECT_EQ(levels(), Levels{});
    // A length of 0 shows that the ignored morphs did not even set up a fade that could start on
    // activation.
    EXPECT_EQ(_led.get_fade_len(), 0);

    // A reset posted meanwhile waits for the LEDs to be shown again.
    _led.reset_async(6);
    _led.tick(64);
    EXPECT_EQ(levels(), Levels{});
    _led.activate(true);
    _led.tick(64);
    EXPECT_EQ(levels(), only(6));
}

TEST_F(LedFixture, MorphBackReturnsToTheEarlierLevels)
{
    _led.morph_to(1, 0.f);
    _led.tick(1);  // A: key 1
    _led.morph_to(7, 0.1f);
    _led.tick(44100);  // B: key 7
    EXPECT_EQ(levels(), only(7));
    // The fade back takes 0.1 * 44100 = 4410 samples, so 2205 of them leave keys 1 and 7 at half
    // level each.
    _led.morph_back(0.1f);
    _led.tick(2205);
    Levels half{};
    half[1] = 0.5f;
    half[7] = 0.5f;
    EXPECT_EQ(levels(), half);
    _led.tick(44100);
    EXPECT_EQ(levels(), only(1));
}

TEST_F(LedFixture, StopKeepsTheLevelsShown)
{
    _led.morph_to(5, 0.1f);
    _led.tick(2205);
    _led.stop();
    const Levels shown = levels();
    _led.tick(4410);
    EXPECT_EQ(levels(), shown);
    EXPECT_EQ(shown, only(5, 0.5f));
}

TEST_F(LedFixture, ResetDarkensAndLightsAtOnce)
{
    _led.morph_to(5, 0.1f);
    _led.tick(100);
    _led.reset(8);
    _led.tick(1);
    EXPECT_EQ(levels(), only(8));
    _led.reset(-1);
    // Read before any tick: -1 darkens every key immediately.
    EXPECT_EQ(levels(), Levels{});
    _led.tick(64);
    EXPECT_EQ(levels(), Levels{});
}

TEST_F(LedFixture, NewestResetPostWins)
{
    _led.reset_async(3);
    _led.reset_async(5);
    _led.tick(64);
    EXPECT_EQ(levels(), only(5));
    _led.morph_to(2, 0.f);
    _led.tick(64);  // the post was taken once
    EXPECT_EQ(levels(), only(2));
    _led.reset_async(-1);
    _led.tick(64);
    EXPECT_EQ(levels(), Levels{});
}

TEST_F(LedFixture, FadesAndTicksDoNotAllocate)
{
    const mppi::MalvLedMgrInterface::LedValue val_arr[] = {{1, 0.5f}, {2, 1.f}};
    tvx::test::AllocGuard                     guard;
    _led.morph_to(4, 0.01f);
    _led.tick(64);
    // The first fade has 441 samples and only 64 have passed, so this call and the next both
    // interrupt a fade in progress.
    _led.morph_to(val_arr, 0.01f, 2);
    _led.morph_back(0.01f);
    _led.reset_async(7);
    _led.tick(64);
    _led.reset(3);
    EXPECT_EQ(guard.get_count(), 0u);
}

// Two posts from the editor thread between two ticks of the audio thread: the second wins.
TEST(MalvLedConcurrency, TwoPostsBetweenTicksApplyTheSecond)
{
    mppi::MalvLedMgr<12> led;
    led.init();
    led.set_sample_freq(44100.f);
    led.activate(true);

    for (int round = 0; round < 200; ++round)
    {
        const int         first  = round % 12;
        // The offset of 5 keeps the two keys different in every round, so a result left by the
        // first post cannot pass for the second.
        const int         second = (round + 5) % 12;
        std::atomic<bool> posted_flag{false};
        std::thread       editor(
            [&]
            {
                led.reset_async(first);
                led.reset_async(second);
                posted_flag.store(true);
            });
        while (!posted_flag.load()) { led.tick(64); }  // ticks may see the first post too
        // The loop may end without a tick after the second post, so one more is needed to apply
        // it.
        led.tick(64);
        // Join before the assertions: a failing ASSERT_EQ returns from the test, and destroying a
        // joinable std::thread terminates the program.
        editor.join();
        for (int k = 0; k < 12; ++k)
        {
            ASSERT_EQ(led.get_key_led_value(k), (k == second) ? 1.f : 0.f) << round << " " << k;
        }
    }
}

// The editor reads the levels and posts resets while the audio thread fades.
TEST(MalvLedConcurrency, EditorReadsAndPostsWhileFading)
{
    mppi::MalvLedMgr<12> led;
    led.init();
    led.set_sample_freq(44100.f);
    led.activate(true);

    std::atomic<bool> done_flag{false};
    std::thread       editor(
        [&]
        {
            int i = 0;
            while (!done_flag.load())
            {
                for (int k = 0; k < 12; ++k)
                {
                    const float v = led.get_key_led_value(k);
                    EXPECT_TRUE(v >= 0.f && v <= 1.f);
                }
                if (++i % 16 == 0) { led.reset_async(i % 12); }
            }
        });
    for (int i = 0; i < 20000; ++i)
    {
        if (i % 10 == 0) { led.morph_to(i % 12, 0.01f); }
        // At i = 25 the fade begun at i = 20 has run 5 * 64 = 320 of its 441 samples, so the way
        // back starts in mid-fade; at i = 50 it follows a morph_to() with no tick between.
        if (i % 25 == 0) { led.morph_back(0.005f); }
        led.tick(64);
    }
    done_flag.store(true);
    editor.join();
}

}  // namespace
