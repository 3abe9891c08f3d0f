/*
 * Checks a ring modulator that blends the input with its product by a cosine carrier, the blend
 * being set by the colour parameter; colour changes glide, so tests run a block before measuring.
 */
#include "zd_lib/filter/FilterBreedRingMod.h"

#include "dsp/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using zd_lib::FilterBreedRingMod;

TEST(FilterBreedRingMod, ColourZeroPassesTheSignal)
{
    FilterBreedRingMod f;
    f.set_freq(700.f);
    f.set_aux(0.f);
    std::vector<float> warm(256, 0.f);
    f.process_block(warm.data(), warm.data(), 256);  // colour glide ends
    EXPECT_EQ(f.get_colour(), 0.f);
    const std::vector<float> x = tvx::test::make_noise(256, 4);
    std::vector<float>       y(256);
    f.process_block(y.data(), x.data(), 256);
    EXPECT_EQ(y, x);
}

TEST(FilterBreedRingMod, ColourOneMultipliesByTheCarrier)
{
    FilterBreedRingMod f;
    f.set_sample_freq(48000.f);
    f.set_freq(1000.f);
    std::vector<float> garbage(100, 1.f);
    // At 48 samples per carrier period, 100 samples leave the phase 4 samples into a period. The
    // clear must bring it back to 0, where the cosine is 1 and the first output equals the input
    // exactly.
    f.process_block(garbage.data(), garbage.data(), 100);
    f.clear_buffers();
    const std::vector<float> x = tvx::test::make_noise(64, 7);
    std::vector<float>       y(64);
    f.process_block(y.data(), x.data(), 64);
    EXPECT_EQ(y[0], x[0]);
    for (int i = 1; i < 64; ++i)
    {
        const double c = std::cos(2 * std::numbers::pi * 1000.0 * i / 48000.0);
        ASSERT_NEAR(y[size_t(i)], x[size_t(i)] * c, 1e-5) << i;
    }
}

TEST(FilterBreedRingMod, ResonanceIsIgnored)
{
    FilterBreedRingMod f;
    f.set_reso(1.f);
    f.update_filter();
    EXPECT_FALSE(f.is_update_needed());
    EXPECT_FALSE(f.is_using_reso());
}

}  // namespace
