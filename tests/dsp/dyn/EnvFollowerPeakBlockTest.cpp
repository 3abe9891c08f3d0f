/*
 * Checks a peak follower that takes one level per block and a block length, and returns the
 * envelope at the end of that block. Attack, hold and release times are turned into samples at
 * 44100 Hz unless the rate is set.
 */
#include "dsp/dyn/EnvFollowerPeakBlock.h"

#include <gtest/gtest.h>

#include <cmath>

using dsp::EnvFollowerPeakBlock;

TEST(EnvFollowerPeakBlock, ZeroTimesFollowTheLevelAtOnce)
{
    EnvFollowerPeakBlock f;
    EXPECT_EQ(f.process_block(0.8f, 64), 0.8f);
    EXPECT_EQ(f.process_block(0.3f, 64), 0.3f);
}

TEST(EnvFollowerPeakBlock, AttackOverTheBlockLength)
{
    EnvFollowerPeakBlock f;
    f.set_attack_time(0.01f);
    EXPECT_FLOAT_EQ(f.process_block(1.f, 64), 1.f - std::exp(-64.f / 441.f));
}

TEST(EnvFollowerPeakBlock, HoldLeftInsideABlockShortensItsRelease)
{
    EnvFollowerPeakBlock f;
    // Hold is 94 samples and release 4410. The second block uses 64 and leaves 30, so the third
    // releases over 64 - 30 = 34 samples and the fourth over all 64.
    f.set_hold_time(94.f / 44100.f);
    f.set_release_time(0.1f);
    f.process_block(1.f, 64);                  // hold restarts at 94
    EXPECT_EQ(f.process_block(0.f, 64), 1.f);  // 30 samples of hold left
    EXPECT_FLOAT_EQ(f.process_block(0.f, 64), std::exp(-34.f / 4410.f));
    EXPECT_FLOAT_EQ(f.process_block(0.f, 64), std::exp(-34.f / 4410.f) * std::exp(-64.f / 4410.f));
}

TEST(EnvFollowerPeakBlock, HoldEndingExactlyOnTheBlockEndReleasesNothingYet)
{
    EnvFollowerPeakBlock f;
    f.set_hold_time(64.f / 44100.f);
    f.set_release_time(0.1f);
    // The peak arms the full hold whatever its own block length: 64 samples remain, not 48.
    f.process_block(1.f, 16);
    EXPECT_EQ(f.process_block(0.f, 64), 1.f);
    EXPECT_LT(f.process_block(0.f, 64), 1.f);
}

TEST(EnvFollowerPeakBlock, SampleRateChangeRescalesTheHold)
{
    EnvFollowerPeakBlock f;
    f.set_hold_time(0.001f);
    f.set_release_time(0.1f);
    f.set_sample_freq(64000.f);  // 64 samples of hold
    f.process_block(1.f, 8);
    EXPECT_EQ(f.process_block(0.f, 63), 1.f);
    EXPECT_EQ(f.process_block(0.f, 1), 1.f);
    EXPECT_LT(f.process_block(0.f, 1), 1.f);
}
