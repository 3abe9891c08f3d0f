/*
 * Checks a cascade of state-variable sections: how the resonance is spread over them, the output
 * gain per shape, the input limit and the clear. The local setup() designs the filter in one go,
 * and tests then read the sections or the gain target directly. Resonance changes stay pending
 * until update_filter() or clear_buffers() applies them.
 */
#include "zd_lib/filter/FilterBreedSvf.h"

#include "dsp/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace filter_breed_svf_test
{
namespace
{

using zd_lib::FilterBreedSvf;

void setup(FilterBreedSvf& f, zd_lib::FilterShape shape, int nbr, float reso, float aux = 1.f)
{
    f.set_shape(shape);
    f.set_nbr_stages(nbr);
    f.set_freq(1000.f);
    f.set_reso(reso);
    f.set_aux(aux);
    f.update_filter();
}

struct ResoRow
{
    const char*         name;
    zd_lib::FilterShape shape;
    int                 nbr;
    float               reso;
    int                 run;
    // Holds three values, so run must not exceed 3; entries past run are not read.
    float               sec_reso[3];  // of the sections in use
};

class FilterBreedSvfSections : public ::testing::TestWithParam<ResoRow>
{
};

TEST_P(FilterBreedSvfSections, ResonancePerSection)
{
    const ResoRow& r = GetParam();
    FilterBreedSvf f;
    setup(f, r.shape, r.nbr, r.reso);
    // Fatal on mismatch, so the loop below does not go on to read sections that are not in use.
    ASSERT_EQ(f.get_nbr_stages(), r.run);
    for (int k = 0; k < r.run; ++k) { EXPECT_FLOAT_EQ(f.use_section(k)._reso, r.sec_reso[k]) << k; }
}

// The first section gets the full resonance. In the low-pass and high-pass rows the later ones get
// it held within 0.1 to 0.5: 0.8 becomes 0.5 and 0.05 becomes 0.1. The second peak section is
// capped at 0.75, so 0.9 is reduced and 0.2 passes. A notch runs one section at three quarters:
// 0.75 * 0.8 = 0.6.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FilterBreedSvfSections,
    ::testing::Values(ResoRow{"Lp36At08", zd_lib::FilterShape_LP, 3, 0.8f, 3, {0.8f, 0.5f, 0.5f}},
                      ResoRow{"Hp24At005", zd_lib::FilterShape_HP, 2, 0.05f, 2, {0.05f, 0.1f}},
                      ResoRow{"Peak4pAt09", zd_lib::FilterShape_PEAK, 2, 0.9f, 2, {0.9f, 0.75f}},
                      ResoRow{"PeakGivenThree", zd_lib::FilterShape_PEAK, 3, 0.2f, 2, {0.2f, 0.2f}},
                      ResoRow{"NotchGivenTwo", zd_lib::FilterShape_NOTCH, 2, 0.8f, 1, {0.6f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilterBreedSvf, NotchAndBackChangeTheSectionResonance)
{
    FilterBreedSvf f;
    setup(f, zd_lib::FilterShape_LP, 1, 0.6f);
    EXPECT_FLOAT_EQ(f.use_section(0)._reso, 0.6f);
    f.set_shape(zd_lib::FilterShape_NOTCH);
    f.update_filter();
    EXPECT_FLOAT_EQ(f.use_section(0)._reso, 0.45f);
    f.set_shape(zd_lib::FilterShape_LP);
    f.update_filter();
    // The section value must be derived from the resonance as set, not from the notch's reduced
    // 0.45, or switching shapes would lose resonance for good.
    EXPECT_FLOAT_EQ(f.use_section(0)._reso, 0.6f);
}

struct GainRow
{
    const char*         name;
    zd_lib::FilterShape shape;
    int                 nbr;
    float               reso;
    float               aux;
    float               gain;
};

class FilterBreedSvfGain : public ::testing::TestWithParam<GainRow>
{
};

TEST_P(FilterBreedSvfGain, LawOfTheShape)
{
    const GainRow& r = GetParam();
    FilterBreedSvf f;
    setup(f, r.shape, r.nbr, r.reso, r.aux);
    EXPECT_NEAR(f.use_gain().get_target(), r.gain, 1e-6f * r.gain);
}

// Low fatness lowers the output as resonance rises: 0.2 / 0.45 is about 0.444 and exp(-0.75) about
// 0.472. With full fatness the low-pass stays at 1, while the band-pass of three sections is
// raised to 3.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FilterBreedSvfGain,
    ::testing::Values(GainRow{"LpFat1", zd_lib::FilterShape_LP, 2, 0.9f, 1.f, 1.f},
                      GainRow{"LpFat0", zd_lib::FilterShape_LP, 2, 0.5f, 0.f, 0.2f / 0.45f},
                      GainRow{"PeakFat0", zd_lib::FilterShape_PEAK, 1, 1.f, 0.f, 0.4f / 1.4f},
                      GainRow{"BpThreeFat1", zd_lib::FilterShape_BP, 3, 0.7f, 1.f, 3.f},
                      GainRow{"BpFat0", zd_lib::FilterShape_BP, 1, 0.5f, 0.f,
                              float(std::exp(-0.75))},
                      GainRow{"Notch", zd_lib::FilterShape_NOTCH, 1, 0.5f, 0.f, 1.f}),
    [](const auto& info) { return std::string(info.param.name); });

// Values beyond +-1 are clipped before the first section.
TEST(FilterBreedSvf, InputIsLimitedToOne)
{
    FilterBreedSvf a;
    FilterBreedSvf b;
    setup(a, zd_lib::FilterShape_LP, 2, 0.5f);
    setup(b, zd_lib::FilterShape_LP, 2, 0.5f);
    std::vector<float> big(256);
    std::vector<float> unit(256);
    for (size_t i = 0; i < big.size(); ++i)
    {
        // A square wave of 16 samples per half period. Dividing by 3 gives exactly +-1, the limit
        // itself, so after clipping both filters see identical input and the outputs can be
        // compared bit for bit.
        big[i]  = ((i / 16) % 2 == 0) ? 3.f : -3.f;
        unit[i] = big[i] / 3;
    }
    a.process_block(big.data(), big.data(), 256);
    b.process_block(unit.data(), unit.data(), 256);
    EXPECT_EQ(big, unit);
}

TEST(FilterBreedSvf, ZeroResonanceCoefficients)
{
    FilterBreedSvf f;
    setup(f, zd_lib::FilterShape_LP, 1, 0.f);
    const auto& s     = f.use_section(0);
    // For low cutoffs the cap of 2 decides: a _coef_f of 0.15 would give 10 - 0.094 + 0.5, about
    // 10.4. The formula itself drops below 2 only when _coef_f exceeds about 0.76.
    const float coefq = 1.5f / s._coef_f - 0.625f * s._coef_f + 0.5f;
    EXPECT_EQ(s._coef_q, std::min(2.f, coefq));
    EXPECT_EQ(s._coef_g, 1.f);
}

TEST(FilterBreedSvf, ClearZeroesStateAndEndsTheGainRamp)
{
    FilterBreedSvf f;
    setup(f, zd_lib::FilterShape_LP, 3, 0.7f, 0.f);
    std::vector<float> x = tvx::test::make_noise(128, 9);
    f.process_block(x.data(), x.data(), 128);
    // Confirms that 128 samples are too few to end the ramp, so the later equality is due to the
    // clear.
    EXPECT_NE(f.use_gain().get_val(), f.use_gain().get_target());
    f.set_reso(0.2f);  // pending update runs in the clear
    f.clear_buffers();
    EXPECT_FALSE(f.is_update_needed());
    EXPECT_EQ(f.use_gain().get_val(), f.use_gain().get_target());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(f.use_section(k)._lo, 0.f);
        EXPECT_EQ(f.use_section(k)._bp, 0.f);
    }
}

}  // namespace
}  // namespace filter_breed_svf_test
