/*
 * Measures shelf filters by their gain at 0 Hz and at half the sample rate. _level and _f0 are
 * written first, then make_low_shelf() or make_high_shelf() derives the filter from them. One end
 * should show _level as a linear factor, the other 1.
 */
#include "dsp/filter/Shelf.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using tvx::test::gain_at;

struct ShelfCase
{
    const char* name;
    bool        low_flag;
    float       level;
    double      gain_dc;
    double      gain_nyquist;
};

class ShelfGain : public ::testing::TestWithParam<ShelfCase>
{
};

TEST_P(ShelfGain, LevelOnItsSide)
{
    const ShelfCase& c = GetParam();
    dsp::Shelf       s;
    s._level = c.level;
    s._f0    = 500.f;
    if (c.low_flag) { s.make_low_shelf(); }
    else { s.make_high_shelf(); }
    EXPECT_NEAR(gain_at(s, 0, 44100), c.gain_dc, 1e-5);
    EXPECT_NEAR(gain_at(s, 22050, 44100), c.gain_nyquist, 1e-5);
}

// At level 0 a shelf removes its side completely, so the low shelf blocks 0 Hz.
INSTANTIATE_TEST_SUITE_P(Dsp, ShelfGain,
                         ::testing::Values(ShelfCase{"LowHalf", true, 0.5f, 0.5, 1},
                                           ShelfCase{"LowZeroIsHighPass", true, 0.f, 0, 1},
                                           ShelfCase{"HighHalf", false, 0.5f, 1, 0.5},
                                           ShelfCase{"HighBoost", false, 4.f, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shelf, ConstructedAsLowPassAtF0)
{
    dsp::Shelf s;
    EXPECT_EQ(s._level, 0.f);
    EXPECT_NEAR(gain_at(s, 0, 44100), 1.0, 1e-6);
    // No field is set here, so the half-power point shows a default _f0 of 1000 Hz.
    EXPECT_NEAR(gain_at(s, 1000, 44100), std::sqrt(0.5), 1e-5);
}

}  // namespace
