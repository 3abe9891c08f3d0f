/*
 * Checks a ladder-type low-pass at DC, its limiting between sections and its update flag.
 * Parameters are only stored by the setters; a test calls update_filter() before processing, then
 * reads the last sample of a long constant input as the settled DC gain.
 */
#include "zd_lib/filter/FilterBreedMoog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using zd_lib::FilterBreedMoog;

// Leaves the update to the caller. Sets a fixed rate and cutoff, so only resonance and fatness
// vary.
FilterBreedMoog& setup(FilterBreedMoog& f, float reso, float aux)
{
    f.set_sample_freq(44100.f);
    f.set_freq(1000.f);
    f.set_reso(reso);
    f.set_aux(aux);
    return f;
}

struct DcRow
{
    const char* name;
    float       reso;
    float       aux;
};

class FilterBreedMoogDc : public ::testing::TestWithParam<DcRow>
{
};

// Fatness 1 keeps the DC gain at 1; fatness 0 lets it fall to 1 / (1 + 4.05 rho).
TEST_P(FilterBreedMoogDc, SmallConstantInput)
{
    const DcRow&    r = GetParam();
    FilterBreedMoog f;
    setup(f, r.reso, r.aux);
    std::vector<float> buf(16384, 0.01f);
    f.update_filter();
    f.process_block(buf.data(), buf.data(), long(buf.size()));
    const double rho  = (2 - double(r.reso)) * r.reso;
    // Holds for fatness 0 and 1 only; a row with a value between them would be treated as 0. For
    // resonance 0.5, rho is 1.5 * 0.5 = 0.75 and the gain 1 / 4.0375, about 0.248.
    const double gain = (r.aux == 1.f) ? 1.0 : 1 / (1 + 4.05 * rho);
    EXPECT_FLOAT_EQ(f.get_mapped_reso(), float(rho));
    EXPECT_NEAR(buf.back(), 0.01 * gain, 0.01 * gain * 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Resonances, FilterBreedMoogDc,
    ::testing::Values(DcRow{"Reso0Fat1", 0.f, 1.f}, DcRow{"Reso03Fat1", 0.3f, 1.f},
                      DcRow{"Reso05Fat1", 0.5f, 1.f}, DcRow{"Reso0Fat0", 0.f, 0.f},
                      DcRow{"Reso03Fat0", 0.3f, 0.f}, DcRow{"Reso05Fat0", 0.5f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

// A first-section output beyond 1 is divided by its envelope before the second section.
TEST(FilterBreedMoog, LoudInputIsBroughtDownBetweenSections)
{
    FilterBreedMoog f;
    setup(f, 0.f, 1.f);
    f.update_filter();
    std::vector<float> buf(8192, 10.f);
    f.process_block(buf.data(), buf.data(), long(buf.size()));
    // The envelope settles at 10, so 10 / 10 = 1 reaches the second section.
    EXPECT_NEAR(buf.back(), 1.f, 0.01f);
}

TEST(FilterBreedMoog, SettersRaiseTheFlagAndUpdateClearsIt)
{
    FilterBreedMoog f;
    // Starts from a known state, whatever the flag is after construction.
    f.update_filter();
    EXPECT_FALSE(f.is_update_needed());
    f.set_freq(300.f);
    EXPECT_TRUE(f.is_update_needed());
    f.update_filter();
    EXPECT_FALSE(f.is_update_needed());
    EXPECT_FALSE(f.use_ladder().is_update_needed());
    f.set_aux(0.5f);
    EXPECT_TRUE(f.is_update_needed());
}

}  // namespace
