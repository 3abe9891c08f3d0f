/*
 * Checks noise whose samples are a power-of-two level times 1 + k / 128, with a random sign and k
 * from 0 to 127. New generators start from the same state, so fixed sample values can be expected
 * and two instances compared.
 */
#include "dsp/lfo/GenWhiteNoiseFast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(GenWhiteNoiseFast, LevelIsRoundedDownToAPowerOfTwo)
{
    dsp::GenWhiteNoiseFast gen;
    EXPECT_EQ(gen.get_max_level(), 0.5f * (2.f - 1.f / 128));
    gen.set_rough_level(0.3f);
    // 0.3 goes down to 0.25, and the peak has k = 127: 0.25 x (1 + 127 / 128) = 0.498046875.
    EXPECT_EQ(gen.get_max_level(), 0.498046875f);
    gen.set_rough_level(-3.f);  // sign dropped
    EXPECT_EQ(gen.get_max_level(), 2.f * (2.f - 1.f / 128));
}

TEST(GenWhiteNoiseFast, SamplesAreLevelTimesOnePlusKOver128)
{
    dsp::GenWhiteNoiseFast gen;
    gen.set_rough_level(1.f);
    std::vector<float> buf(4096);
    gen.process_block(buf.data(), static_cast<long>(buf.size()));
    EXPECT_EQ(buf[0], 1.f);    // state 1: no sign, no mantissa bits
    EXPECT_EQ(buf[1], 1.25f);  // state 2124690 = 0x206B92: k = 32
    int nbr_neg = 0;
    for (float v : buf)
    {
        const float k = (std::abs(v) - 1.f) * 128.f;
        EXPECT_EQ(k, std::floor(k));
        EXPECT_GE(k, 0.f);
        EXPECT_LT(k, 128.f);
        nbr_neg += (v < 0) ? 1 : 0;
    }
    // An even split of signs would be 2048 of 4096; the bounds leave room around it.
    EXPECT_GT(nbr_neg, 1800);
    EXPECT_LT(nbr_neg, 2300);
}

TEST(GenWhiteNoiseFast, MixAddsTheSameSequence)
{
    dsp::GenWhiteNoiseFast a;
    dsp::GenWhiteNoiseFast b;
    std::vector<float>     written(100);
    std::vector<float>     mixed(100, 3.f);
    a.process_block(written.data(), 40);  // block split must not matter
    a.process_block(written.data() + 40, 60);
    b.process_block_mix(mixed.data(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(mixed[i], 3.f + written[i]) << i;
}
