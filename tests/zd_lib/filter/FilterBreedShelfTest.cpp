/*
 * Checks a first-order shelf by its coefficients and its response at DC, at the cutoff and at
 * Nyquist, where the bilinear transform places infinite frequency.
 */
#include "zd_lib/filter/FilterBreedShelf.h"

#include "dsp/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tvx::test::gain_at;
using zd_lib::FilterBreedShelf;

// Level 0 gives the plain first-order low-pass 1/(1 + s) and high-pass s/(1 + s).
TEST(FilterBreedShelf, LevelZeroIsFirstOrderLowOrHighPass)
{
    // One filter per shape, so no state carries over.
    for (auto shape : {zd_lib::FilterShape_LP, zd_lib::FilterShape_HP})
    {
        FilterBreedShelf f;
        f.set_shape(shape);
        f.set_freq(1000.f);
        f.set_aux(0.f);
        f.set_reso(0.9f);  // no effect
        f.update_filter();
        const auto& s  = f.use_shelf();
        const bool  lp = (shape == zd_lib::FilterShape_LP);
        EXPECT_EQ(s._sb[0], lp ? 1.f : 0.f);
        EXPECT_EQ(s._sb[1], lp ? 0.f : 1.f);
        EXPECT_NEAR(gain_at(s, 1000.0, 44100.0), std::sqrt(0.5), 1e-5);
        EXPECT_NEAR(gain_at(s, 0.0, 44100.0), lp ? 1.0 : 0.0, 1e-6);
        EXPECT_NEAR(gain_at(s, 22050.0, 44100.0), lp ? 0.0 : 1.0, 1e-5);
    }
}

TEST(FilterBreedShelf, LevelSetsTheFarEnd)
{
    FilterBreedShelf f;
    f.set_shape(zd_lib::FilterShape_HP);
    f.set_freq(500.f);
    f.set_aux(0.25f);
    f.update_filter();
    // For the high-pass the far end is DC: the level 0.25 is what remains there, while Nyquist
    // stays at 1. This fits (0.25 + s) / (1 + s).
    EXPECT_NEAR(gain_at(f.use_shelf(), 0.0, 44100.0), 0.25, 1e-6);
    EXPECT_NEAR(gain_at(f.use_shelf(), 22050.0, 44100.0), 1.0, 1e-5);
}

}  // namespace
