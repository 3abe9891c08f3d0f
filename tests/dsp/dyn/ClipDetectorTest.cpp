#include "dsp/dyn/ClipDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using dsp::ClipDetector;

TEST(ClipDetector, LatchesAboveFullScaleOnlyWhileActive)
{
    ClipDetector c;
    const float  loud[] = {0.f, 1.5f, -3.f};
    c.process_block(loud, 3);
    c.process_sample(2.f);
    EXPECT_FALSE(c.is_clipping());  // detection off

    c.activate_detection(true);
    const float full[] = {1.f, -1.f, 0.5f};
    c.process_block(full, 3);
    c.process_sample(-1.f);
    EXPECT_FALSE(c.is_clipping());  // exactly full scale is not a clip

    c.process_block(loud, 3);
    EXPECT_TRUE(c.is_clipping());
    c.process_block(full, 3);
    EXPECT_TRUE(c.is_clipping());  // latched until cleared
    c.clear_state();
    EXPECT_FALSE(c.is_clipping());
    c.process_sample(-1.0001f);
    EXPECT_TRUE(c.is_clipping());
    c.activate_detection(false);  // switching off clears
    EXPECT_FALSE(c.is_clipping());
}

// The audio thread feeds blocks while the GUI thread polls, clears and toggles detection.
TEST(ClipDetectorConcurrency, LatchAndSwitchCrossThreadsWithoutRaces)
{
    ClipDetector       c;
    std::atomic<bool>  done{false};
    std::vector<float> block(64, 0.5f);
    block[40] = 1.2f;
    c.activate_detection(true);

    std::thread audio(
        [&]
        {
            for (int i = 0; i < 20000; ++i) { c.process_block(block.data(), 64); }
            done.store(true);
        });
    for (int i = 0; !done.load(); ++i)
    {
        if (c.is_clipping()) { c.clear_state(); }  // as the LED refresh does
        if (i % 100 == 99)
        {
            c.activate_detection(false);
            c.activate_detection(true);
        }
    }
    audio.join();
    c.process_block(block.data(), 64);
    EXPECT_TRUE(c.is_clipping());
}

TEST(ClipDetector, ReadAndClearTakesTheLatch)
{
    ClipDetector c;
    c.activate_detection(true);
    EXPECT_FALSE(c.read_and_clear());
    c.process_sample(1.5f);
    EXPECT_TRUE(c.read_and_clear());
    EXPECT_FALSE(c.is_clipping());
    EXPECT_FALSE(c.read_and_clear());
}

// Each clip waits until the previous one was taken: a clip set between a separate read and clear
// would be lost and the hand-over would stall, so every one must arrive.
TEST(ClipDetectorConcurrency, ReadAndClearLosesNoClip)
{
    constexpr int     NBR_CLIPS = 2000;
    ClipDetector      c;
    std::atomic<int>  taken{0};
    std::atomic<bool> stop{false};
    c.activate_detection(true);
    std::thread audio(
        [&]
        {
            for (int i = 0; i < NBR_CLIPS && !stop.load(); ++i)
            {
                while (taken.load() < i && !stop.load()) { std::this_thread::yield(); }
                c.process_sample(2.f);
            }
        });
    // A lost clip stalls the hand-over for good: 20 s without one taken. A loaded machine may
    // be slow, but it keeps going.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken.load() < NBR_CLIPS && std::chrono::steady_clock::now() < deadline)
    {
        if (c.read_and_clear())
        {
            taken.fetch_add(1);
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        }
        else { std::this_thread::yield(); }  // the audio thread may share this core
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(taken.load(), NBR_CLIPS);
}
