/*
 * Checks the section coefficients, the output gain and the memory limits of a cascaded biquad
 * filter, mostly by reading its internals after a design. A test sets the parameters, then
 * update_filter() turns them into s-plane coefficients per section, _sb over _sa, and into a
 * target for the output gain. The coefficients are relative to the cutoff, so most expected values
 * hold no frequency; the band-pass differs because its lower edge is held in Hz. The gain then
 * ramps to its target while blocks run, or jumps there on a clear.
 */
#include "zd_lib/filter/FilterBreedBiquad.h"

#include "dsp/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using zd_lib::FilterBreedBiquad;

struct Fixture : public ::testing::Test
{
    // GoogleTest runs SetUp(), not this lower-case name, so a test has to call it itself. The
    // setters alone do not give a usable design; update_filter() has to come last.
    void setup(zd_lib::FilterShape shape, int nbr, float freq, float reso, float aux = 1.f)
    {
        f.set_sample_freq(44100.f);
        f.set_shape(shape);
        f.set_nbr_stages(nbr);
        f.set_freq(freq);
        f.set_reso(reso);
        f.set_aux(aux);
        f.update_filter();
    }
    FilterBreedBiquad f;
};

using FilterBreedBiquadDesign = Fixture;

TEST_F(FilterBreedBiquadDesign, LowPass12AtZeroResonanceIsButterworth)
{
    setup(zd_lib::FilterShape_LP, 1, 1000.f, 0.f);
    // The middle term of s^2 + sqrt(2) s + 1, which is 2 cos(pi / 4), about 1.4142.
    EXPECT_FLOAT_EQ(f.use_stage(0)._sa[1], std::numbers::sqrt2_v<float>);
    EXPECT_EQ(f.use_stage(0)._sa[0], 1.f);
    EXPECT_EQ(f.use_stage(0)._sa[2], 1.f);
    EXPECT_EQ(f.use_stage(0)._sb[0], 1.f);
    EXPECT_EQ(f.use_gain().get_target(), 1.f);
}

TEST_F(FilterBreedBiquadDesign, LowPass36PutsTheResonanceOnTheLastSection)
{
    const float reso = 0.3f;
    setup(zd_lib::FilterShape_LP, 3, 1000.f, reso);
    const double pi = std::numbers::pi;
    EXPECT_FLOAT_EQ(f.use_stage(0)._sa[1], float(2 * std::cos(pi / 12)));
    EXPECT_FLOAT_EQ(f.use_stage(1)._sa[1], float(2 * std::cos(pi / 4)));
    // Resonance lowers the damping of the sharpest pole pair: 2 cos(75 degrees) = 0.5176 times
    // 100^-0.3 = 0.2512 gives about 0.130. The two flatter sections keep their Butterworth values.
    EXPECT_FLOAT_EQ(f.use_stage(2)._sa[1],
                    float(2 * std::cos(5 * pi / 12) * std::pow(100.0, -reso)));
    // The prototype itself stays Butterworth.
    EXPECT_FLOAT_EQ(f.get_proto_a(2)[1], float(2 * std::cos(5 * pi / 12)));
}

TEST_F(FilterBreedBiquadDesign, HighPassNumerator)
{
    setup(zd_lib::FilterShape_HP, 2, 1000.f, 0.f);
    for (int k = 0; k < 2; ++k)
    {
        // Only the s^2 term remains, so the section blocks DC and passes the top of the band at
        // unit gain.
        EXPECT_EQ(f.use_stage(k)._sb[0], 0.f);
        EXPECT_EQ(f.use_stage(k)._sb[1], 0.f);
        EXPECT_EQ(f.use_stage(k)._sb[2], 1.f);
    }
}

// One parameter set with the output gain it must yield. The name becomes part of the test name, so
// it has to be unique in the list and made of letters and digits.
struct GainRow
{
    const char*         name;
    zd_lib::FilterShape shape;
    int                 nbr;
    float               reso;
    float               aux;
    double              gain;
};

class FilterBreedBiquadGain : public ::testing::TestWithParam<GainRow>
{
};

TEST_P(FilterBreedBiquadGain, LawOfTheShape)
{
    const GainRow&    r = GetParam();
    FilterBreedBiquad f;
    f.set_shape(r.shape);
    f.set_nbr_stages(r.nbr);
    f.set_freq(1000.f);
    f.set_reso(r.reso);
    f.set_aux(r.aux);
    f.update_filter();
    // The tolerance is relative, so a gain of 10 and one of 0.1 are checked equally tightly. The
    // target is read because the running value has not moved yet.
    EXPECT_NEAR(f.use_gain().get_target(), r.gain, 1e-5 * r.gain);
}

// Low-pass and high-pass rows fit 100^(-reso (1 - aux) / 4): reso 0.5 with aux 0.5 gives the
// exponent -0.0625. For the peak, aux 0 at reso 0.5 gives 100^-0.5 = 0.1. The band-pass rows
// exceed 1, as with 100^0.375, about 5.62.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FilterBreedBiquadGain,
    ::testing::Values(
        GainRow{"LpFat1", zd_lib::FilterShape_LP, 2, 0.8f, 1.f, 1.0},
        GainRow{"LpFat0", zd_lib::FilterShape_LP, 2, 0.8f, 0.f, std::pow(100.0, -0.2)},
        GainRow{"HpFatHalf", zd_lib::FilterShape_HP, 1, 0.5f, 0.5f, std::pow(100.0, -0.0625)},
        GainRow{"PeakFat1", zd_lib::FilterShape_PEAK, 1, 0.7f, 1.f, 1.0},
        GainRow{"PeakFat0", zd_lib::FilterShape_PEAK, 2, 0.5f, 0.f, 0.1},
        GainRow{"BpFat1", zd_lib::FilterShape_BP, 1, 0.5f, 1.f, std::pow(100.0, 0.375)},
        GainRow{"BpFat0", zd_lib::FilterShape_BP, 3, 1.f, 0.f, 10.0},
        GainRow{"Notch", zd_lib::FilterShape_NOTCH, 1, 0.9f, 0.f, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterBreedBiquadDesign, PeakAndNotchLimitTheirSections)
{
    setup(zd_lib::FilterShape_PEAK, 3, 1000.f, 0.6f);
    // Three sections are requested, but a peak runs two at most and a notch one.
    EXPECT_EQ(f.get_nbr_stages(), 2);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(f.use_stage(k)._sb[1], 1.f);
        // The two peak sections share the resonance, so each gets the exponent -0.6 / 2 = -0.3.
        EXPECT_FLOAT_EQ(f.use_stage(k)._sa[1], float(std::pow(100.0, -0.3)));
    }
    setup(zd_lib::FilterShape_NOTCH, 3, 1000.f, 0.6f);
    EXPECT_EQ(f.get_nbr_stages(), 1);
    EXPECT_EQ(f.use_stage(0)._sb[1], 0.f);
    EXPECT_EQ(f.use_stage(0)._sb[2], 1.f);
    // The notch uses three quarters of the resonance: 0.75 * 0.6 = 0.45.
    EXPECT_FLOAT_EQ(f.use_stage(0)._sa[1], float(std::pow(100.0, -0.45)));
}

// One odd section, centre c and bandwidth b relative to the cutoff: b1 = a1 = b / c^2, a2 = 1 /
// c^2.
TEST_F(FilterBreedBiquadDesign, BandPassLowerEdgeStaysAboveTenHertz)
{
    setup(zd_lib::FilterShape_BP, 1, 50.f, 0.25f);
    const auto& s = f.use_stage(0);
    double      c = 1 / std::sqrt(double(s._sa[2]));
    // Resonance 0.25 gives a relative width of 10, so centred edges would be u = 10.099 and 1 / u
    // = 0.099, or 4.95 Hz at this cutoff. The lower edge is raised to 10 / 50 = 0.2 while u stays,
    // hence c = sqrt(0.2 * 10.099) = 1.421 and b = 10.099 - 0.2 = 9.899.
    EXPECT_NEAR(c, std::sqrt(0.2 * (10 + std::sqrt(104.0)) / 2), 1e-5);
    EXPECT_NEAR(c, 1.421, 1e-3);
    EXPECT_NEAR(double(s._sa[1]) * c * c, 9.899, 1e-3);
    EXPECT_EQ(s._sb[1], s._sa[1]);
    // The band edges, half power, lie at l = 10 Hz and u = 50 u Hz.
    const double u    = (10 + std::sqrt(104.0)) / 2;
    const double peak = tvx::test::gain_at(s, 50 * c, 44100);
    EXPECT_NEAR(peak, 1.0, 1e-3);
    EXPECT_NEAR(tvx::test::gain_at(s, 10.0, 44100), std::sqrt(0.5), 2e-3);
    EXPECT_NEAR(tvx::test::gain_at(s, 50 * u, 44100), std::sqrt(0.5), 2e-2);

    // At 500 Hz the lower edge falls at 49.5 Hz, above the limit, so the band is centred on the
    // cutoff again with its full width of 10. Here a cutoff change does alter the coefficients.
    f.set_freq(500.f);
    f.update_filter();
    c = 1 / std::sqrt(double(f.use_stage(0)._sa[2]));
    EXPECT_NEAR(c, 1.0, 1e-6);
    EXPECT_NEAR(double(f.use_stage(0)._sa[1]), 10.0, 1e-4);
}

// The pair of sections carries the two band-pass images of the Butterworth pole.
TEST_F(FilterBreedBiquadDesign, BandPassPairCentresOnTheCutoff)
{
    setup(zd_lib::FilterShape_BP, 2, 1000.f, 0.75f);
    const auto& s0 = f.use_stage(0);
    const auto& s1 = f.use_stage(1);
    // Pole radii are reciprocal around the centre: a2 of the two sections multiply to 1.
    EXPECT_NEAR(double(s0._sa[2]) * s1._sa[2], 1.0, 1e-5);
    // This width and the 10 found at resonance 0.25 both fit 100^(1 - 2 reso): 100^-0.5 = 0.1.
    EXPECT_NEAR(s0._sb[1], 0.1f, 1e-6);
    EXPECT_GT(s0._sa[1], 0.f);
    EXPECT_GT(s1._sa[1], 0.f);
}

TEST_F(FilterBreedBiquadDesign, CutoffSweepNeverRedesigns)
{
    setup(zd_lib::FilterShape_LP, 3, 1000.f, 0.4f);
    // Mark the s-plane numerators: a redesign would copy the prototypes back over them.
    for (int k = 0; k < 3; ++k) { f.use_stage(k)._sb[0] = 0.5f; }
    for (float freq = 20.f; freq < 20000.f; freq *= 1.1f)
    {
        f.set_freq(freq);
        f.update_filter();
        EXPECT_EQ(f.use_stage(2)._f0, freq);
    }
    for (int k = 0; k < 3; ++k) { EXPECT_EQ(f.use_stage(k)._sb[0], 0.5f); }
    // A resonance change re-copies the last section only.
    f.set_reso(0.5f);
    f.update_filter();
    EXPECT_EQ(f.use_stage(0)._sb[0], 0.5f);
    EXPECT_EQ(f.use_stage(2)._sb[0], 1.f);
}

TEST_F(FilterBreedBiquadDesign, ClearEndsTheGainRamp)
{
    setup(zd_lib::FilterShape_PEAK, 1, 1000.f, 0.5f, 0.f);
    // No block has run since the design, so the gain still sits at its starting value while the
    // target is 0.1.
    EXPECT_NE(f.use_gain().get_val(), f.use_gain().get_target());
    f.clear_buffers();
    EXPECT_EQ(f.use_gain().get_val(), f.use_gain().get_target());
}

// The gain glides over 0.005 * 44100 samples whatever the sample rate.
TEST_F(FilterBreedBiquadDesign, GainGlidesAt44100)
{
    f.set_sample_freq(96000.f);
    f.set_shape(zd_lib::FilterShape_PEAK);
    f.set_reso(0.5f);
    f.set_aux(0.f);
    f.update_filter();
    float buf[64] = {};
    // The ramp takes 220.5 samples: three blocks make 192 and leave it unfinished, the fourth
    // reaches 256. A ramp scaled to 96 kHz would need 480 samples and fail the last check.
    for (int i = 0; i < 3; ++i) { f.process_block(buf, buf, 64); }
    EXPECT_NE(f.use_gain().get_val(), f.use_gain().get_target());
    f.process_block(buf, buf, 64);
    EXPECT_EQ(f.use_gain().get_val(), f.use_gain().get_target());
}

// Sections keep their memory within +-100 even when driven hard at full resonance.
TEST_F(FilterBreedBiquadDesign, SectionMemoryIsClipped)
{
    // At resonance 1 the damping is 0.01414, a gain of about 70 at the cutoff. The sine of
    // amplitude 50 sits right there and would drive the memory into the thousands without the
    // clipping.
    setup(zd_lib::FilterShape_LP, 1, 1000.f, 1.f);
    std::vector<float> buf(4096);
    for (size_t i = 0; i < buf.size(); ++i)
    {
        buf[i] = 50.f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100.0));
    }
    f.process_block(buf.data(), buf.data(), long(buf.size()));
    EXPECT_LE(std::fabs(f.use_stage(0)._mem_y[0]), 100.f);
    EXPECT_LE(std::fabs(f.use_stage(0)._mem_y[1]), 100.f);
}

}  // namespace
