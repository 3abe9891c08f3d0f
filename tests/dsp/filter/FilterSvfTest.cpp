/*
 * Tests a state-variable filter that takes two internal steps per input sample and bends its
 * band-pass state with a level-dependent gain. The tests recompute the coefficients from frequency
 * and resonance, check the low-pass output at DC and at half the sample rate, and trace one sample
 * through both steps.
 */
#include "dsp/filter/FilterSvf.h"

#include "dsp/filter/WaveshaperPreGainPoly2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

using Svf = dsp::FilterSvf<dsp::WaveshaperPreGainPoly2<1, 64>>;

TEST(FilterSvf, CoefficientsWithoutResonance)
{
    Svf f;
    f._freq = 2000.f;
    f.update_filter();
    const float fc = 2 * std::sin(std::numbers::pi_v<float> * 2000.f / (2 * 44100.f));
    EXPECT_FLOAT_EQ(f._coef_f, fc);
    // At 2000 Hz fc is about 0.142 and the expression about 10.9, so the bound of 2 wins.
    EXPECT_FLOAT_EQ(f._coef_q, std::min(2.f, 1.5f / fc - 0.625f * fc + 0.5f));
    EXPECT_EQ(f._coef_g, 1.f);
}

TEST(FilterSvf, ResonanceLowersDampingAndRaisesDrive)
{
    Svf f;
    f._reso = 1.f;
    f.update_filter();
    EXPECT_NEAR(f._coef_q, 0.f, 1e-6);  // sin(pi/2)^0.333 = 1
    EXPECT_FLOAT_EQ(f._coef_g, 1.0078125f);
    f._reso = 0.5f;
    f.update_filter();
    const float t = std::exp(0.333f * std::log(std::sin(0.25f * std::numbers::pi_v<float>)));
    EXPECT_FLOAT_EQ(f._coef_q, 2 * (1 - t));
    // Here t is about 0.89 and the sum about 0.95, so the lower limit of 1 applies.
    EXPECT_FLOAT_EQ(f._coef_g, std::max(t / 2 + 0.5078125f, 1.f));
}

TEST(FilterSvf, HighCutoffKeepsDampingBound)
{
    Svf f;
    f._freq = 20000.f;
    f.update_filter();
    const float fc = f._coef_f;
    EXPECT_LT(f._coef_q, 2.f);
    // fc is about 1.31 here, which brings the expression to about 0.83, below the bound of 2.
    EXPECT_FLOAT_EQ(f._coef_q, 1.5f / fc - 0.625f * fc + 0.5f);
}

TEST(FilterSvf, LowPassPassesDcAndStopsNyquist)
{
    Svf   f;
    float y = 0;
    for (int i = 0; i < 20000; ++i) { y = f.process_sample_lp(0.5f); }
    EXPECT_NEAR(y, 0.5f, 1e-4);

    f.clear_buffers();
    float peak = 0;
    for (int i = 0; i < 20000; ++i)
    {
        y = f.process_sample_lp((i & 1) ? 0.5f : -0.5f);
        if (i > 10000) { peak = std::max(peak, std::fabs(y)); }
    }
    EXPECT_LT(peak, 0.5f * 0.01f);
}

TEST(FilterSvf, StepFormulas)
{
    Svf f;
    f._lo              = 0.25f;
    f._bp              = -0.5f;
    const float     fc = f._coef_f, q = f._coef_q, g = f._coef_g;
    const auto      w  = [g](float b) { return (g - std::fabs(b) / 64) * b; };
    const float     l1 = 0.25f + fc * -0.5f;
    const float     b1 = w(-0.5f) + fc * (0.3f - q * -0.5f - l1);
    const float     l2 = l1 + fc * b1;
    const float     h2 = 0.3f - q * b1 - l2;
    const float     b2 = w(b1) + fc * h2;
    const Svf::Step s  = f.process_sample(0.3f);
    // Exact equality holds only while the order of float operations above matches the filter's.
    EXPECT_EQ(s._lo_1, l1);
    EXPECT_EQ(s._bp_1, b1);
    EXPECT_EQ(s._lo_2, l2);
    EXPECT_EQ(s._hp_2, h2);
    EXPECT_EQ(s._bp_2, b2);
    EXPECT_EQ(f._lo, l2);
    EXPECT_EQ(f._bp, b2);
}

}  // namespace
