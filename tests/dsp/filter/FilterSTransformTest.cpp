/*
 * Tests static helpers that build s-plane polynomials from their roots, split a low-pass pole into
 * two band-pass poles, and prewarp frequencies for the bilinear transform. Expected values come
 * from the algebra, and the results are also checked as settings of Filter2p sections and as the
 * measured response of a BiquadS.
 */
#include "dsp/filter/FilterSTransform.h"

#include "dsp/filter/Filter2p.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{

using dsp::FilterSTransform;
using tvx::test::gain_at;

TEST(FilterSTransform, PolynomialsFromRoots)
{
    double eq1[2];
    // The constant term comes first: 3 (s + 2) = 6 + 3s.
    FilterSTransform::real_roots_2_eq1(eq1, -2, 3);
    EXPECT_EQ(eq1[0], 6);
    EXPECT_EQ(eq1[1], 3);

    double eq2[3];
    FilterSTransform::real_roots_2_eq2(eq2, -1, -4, 2);
    EXPECT_EQ(eq2[0], 8);
    EXPECT_EQ(eq2[1], 10);
    EXPECT_EQ(eq2[2], 2);

    // The conjugate root is implied: 0.5 ((s + 1)^2 + 4) = 2.5 + s + 0.5 s^2.
    FilterSTransform::cplx_roots_2_eq2(eq2, {-1, 2}, 0.5);
    EXPECT_DOUBLE_EQ(eq2[0], 2.5);
    EXPECT_DOUBLE_EQ(eq2[1], 1);
    EXPECT_DOUBLE_EQ(eq2[2], 0.5);
}

TEST(FilterSTransform, BandPassImageOfMinusOne)
{
    std::complex<double> r1;
    std::complex<double> r2;
    FilterSTransform::lp_2_pb_polezero(r1, r2, {-1, 0}, 1.f);
    EXPECT_NEAR(r1.real(), -0.5, 1e-12);
    EXPECT_NEAR(r2.real(), -0.5, 1e-12);
    EXPECT_NEAR(std::fabs(r1.imag()), std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(r1.imag(), -r2.imag(), 1e-12);
    EXPECT_NEAR(std::abs(r1), 1, 1e-12);
}

TEST(FilterSTransform, BandPassRootsAreReciprocalWithEqualQ)
{
    const std::complex<double> p(-0.3, 0.9);
    std::complex<double>       r1;
    std::complex<double>       r2;
    FilterSTransform::lp_2_pb_polezero(r1, r2, p, 0.4f);
    // Both roots solve r^2 - bw p r + 1 = 0.
    for (const auto& r : {r1, r2})
    {
        // double(0.4f) and not 0.4, because the helper was given the float, and the two differ by
        // far more than 1e-12.
        EXPECT_LT(std::abs(r * r - double(0.4f) * p * r + 1.0), 1e-12);
    }
    EXPECT_NEAR(std::abs(r1) * std::abs(r2), 1, 1e-12);

    dsp::Filter2p f1;
    dsp::Filter2p f2;
    FilterSTransform::lp_2_pb_all_pole_biq(f1, f2, p, 0.4f, 1000.f);
    EXPECT_EQ(f1._type, dsp::Filter2p::Type_BAND_PASS);
    EXPECT_EQ(f2._type, dsp::Filter2p::Type_BAND_PASS);
    EXPECT_NEAR(f1._val_2, f2._val_2, 1e-5);
    // The frequencies are 1000 times the root magnitudes, whose product is 1, hence 1e6.
    EXPECT_NEAR(double(f1._f0) * f2._f0, 1e6, 1);
    EXPECT_NEAR(f1._val_2, std::abs(r1) / (-2 * r1.real()), 1e-5);
    // Q is the same for both roots, but this value depends on |r1|, so it also ties f1 to the
    // first root.
    EXPECT_NEAR(f1._val_1, f1._val_2 * 0.4 / std::abs(r1), 1e-5);
}

TEST(FilterSTransform, PrewarpFactors)
{
    EXPECT_DOUBLE_EQ(FilterSTransform::bilinear_prewarp_freq(44100, 11025), std::tan(M_PI / 4));
    EXPECT_NEAR(FilterSTransform::bilinear_prewarp_mul(44100, 1000, 1000.0), 1, 1e-12);
    // The factor is 1 at the reference and grows above it, to about 1.21 at 10 kHz.
    EXPECT_GT(FilterSTransform::bilinear_prewarp_mul(44100, 1000, 10000.0), 1.1);
}

// Coefficient arrays go highest power first here (s^2, s, 1), the order in which
// sqrt(a[2] / a[0]) is the natural frequency. A resonant section tuned to 8 kHz but transformed
// at a 1 kHz reference keeps its peak at 8 kHz once prewarped.
TEST(FilterSTransform, PrewarpBiquadKeepsNaturalFrequency)
{
    const double w    = 8.0;  // natural frequency relative to the reference
    double       b[3] = {0, 0, w * w};
    double       a[3] = {1, w / 10, w * w};  // Q 10
    FilterSTransform::bilinear_prewarp_biquad(44100, 1000, b, a);
    dsp::BiquadS f;
    for (int i = 0; i < 3; ++i)
    {
        // The indices are reversed because BiquadS takes the constant term first.
        f._sb[i] = float(b[2 - i]);
        f._sa[i] = float(a[2 - i]);
    }
    f._f0 = 1000.f;
    f.transform_s_to_z();
    double best_f = 0;
    double best_g = 0;
    for (double fr = 7000; fr <= 9000; fr += 5)
    {
        const double g = gain_at(f, fr, 44100);
        if (g > best_g)
        {
            best_g = g;
            best_f = fr;
        }
    }
    // At Q 10 the peak of a low-pass lies at sqrt(1 - 1/200) = 0.9975 of its natural frequency,
    // which the 40 Hz allow for.
    EXPECT_NEAR(best_f, 8000, 40);  // unwarped, the peak would sit near 7.3 kHz
}

}  // namespace
