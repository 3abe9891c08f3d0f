/*
 * Checks the two low-passed noise oscillators against values worked out from the formulas. A
 * random generator is expected to draw once per 256 ticked samples; the brown form passes the draw
 * through one filter stage, the red form through two with the same coefficient. Clearing restarts
 * the random sequence and zeroes the filters, so tests that compare instances clear both first and
 * then tick them alike.
 */
#include "dsp/lfo/LfoOscNoiseLp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

template <typename T> std::vector<float> render(T& osc, const std::vector<long>& ticks)
{
    std::vector<float> res;
    for (long n : ticks)
    {
        osc.tick(n);
        res.push_back(osc.get_val());
    }
    return res;
}

// First filter input after a clear (seed 1), computed from the documented formulas.
struct FirstDraw
{
    double coef;
    double x;
};

// The filter state is zero after a clear, so one stage yields x * coef and a second one x * coef *
// coef. At 44100 Hz and a period of 1 s, fr is 172.27 draws per second, coef about 0.0358 and x
// about 0.257.
FirstDraw first_draw(float fs, float period)
{
    const float  fr    = fs / 256;
    const float  fe    = std::min(1.f / period, 0.4375f * fr);
    const double b     = 2 - std::cos(2 * std::numbers::pi * (fe / fr));
    const double coef  = std::sqrt(b * b - 1) + 1 - b;
    const double scale = std::sqrt(fr / (2 * fe)) / 1073741824.0;
    // One generator step from seed 1, recentred around zero; the division by 2^30 in scale makes
    // it about 0.0277 before the level gain.
    const double r     = 1103527590.0 - 1073741823.0;
    return {coef, r * scale};
}

}  // namespace

TEST(LfoOscNoiseBrown, DrawsOnceEvery256TickedSamples)
{
    dsp::LfoOscNoiseBrown osc;
    osc.clear_buffers();
    osc.tick(255);
    EXPECT_EQ(osc.get_val(), 0.f);
    osc.tick(1);
    const FirstDraw d = first_draw(44100.f, 1.f);
    EXPECT_NEAR(osc.get_val(), d.x * d.coef, 1e-6 * std::abs(d.x * d.coef));
    EXPECT_EQ(osc.get_spl_count(), 0);

    dsp::LfoOscNoiseBrown big;
    big.clear_buffers();
    big.tick(1000);  // three draws, 232 samples left over
    EXPECT_EQ(big.get_spl_count(), 232);
    dsp::LfoOscNoiseBrown steps;
    steps.clear_buffers();
    for (int i = 0; i < 3; ++i) steps.tick(256);
    EXPECT_EQ(big.get_val(), steps.get_val());
}

TEST(LfoOscNoiseRed, TwoStagesWithTheSameCoefficientStartingFromSeedOne)
{
    dsp::LfoOscNoiseRed osc;  // cleared by its constructor
    osc.tick(256);
    const FirstDraw d  = first_draw(44100.f, 1.f);
    const double    s1 = d.x * d.coef;
    EXPECT_NEAR(osc.get_val(), s1 * d.coef, 1e-6 * std::abs(s1 * d.coef));
}

template <typename T> class LfoOscNoiseLpAny : public ::testing::Test
{
};
using NoiseTypes = ::testing::Types<dsp::LfoOscNoiseBrown, dsp::LfoOscNoiseRed>;
TYPED_TEST_SUITE(LfoOscNoiseLpAny, NoiseTypes);

TYPED_TEST(LfoOscNoiseLpAny, ClearedInstancesRepeatTheSameSequence)
{
    // 300 samples are 44 more than one draw needs, and the surplus has to carry over between
    // ticks: the sixth tick ends at sample 1800 and draws twice.
    const std::vector<long> ticks(200, 300);
    TypeParam               a;
    TypeParam               b;
    a.tick(777);  // some history that the clear must remove
    a.clear_buffers();
    b.clear_buffers();
    EXPECT_EQ(render(a, ticks), render(b, ticks));
}

// Above 0.4375 x the draw rate the cut-off stops rising: shorter periods sound the same.
TYPED_TEST(LfoOscNoiseLpAny, PeriodsShorterThanTheLimitAreClamped)
{
    // 172.27 draws per second put the limit at 75.37 Hz, a period of about 0.0133 s.
    const float             limit_period = 1.f / (0.4375f * 44100.f / 256.f);
    const std::vector<long> ticks(50, 256);
    TypeParam               at_limit;
    TypeParam               shorter;
    at_limit.set_period(limit_period);
    shorter.set_period(limit_period / 3);
    at_limit.clear_buffers();
    shorter.clear_buffers();
    EXPECT_EQ(render(at_limit, ticks), render(shorter, ticks));

    TypeParam longer;
    longer.set_period(limit_period * 3);
    longer.clear_buffers();
    EXPECT_NE(render(longer, ticks), render(at_limit, ticks));
}

TYPED_TEST(LfoOscNoiseLpAny, PhaseRunsButVariationsAreIgnored)
{
    TypeParam osc;
    osc.set_sample_freq(1000.f);
    osc.tick(250);
    EXPECT_EQ(osc.get_phase(), 0.25);
    EXPECT_FALSE(osc.is_using_variation(0));
    EXPECT_FALSE(osc.is_using_variation(1));
}

// The level stays in the same range whatever the period.
TYPED_TEST(LfoOscNoiseLpAny, LevelRoughlyIndependentOfThePeriod)
{
    // Corners of 20, 2 and 0.2 Hz all stay under the clamp; the gain sqrt(fr / (2 fe)) grows from
    // about 2.1 to 20.8 to make up for the narrower band.
    for (float period : {0.05f, 0.5f, 5.f})
    {
        TypeParam osc;
        osc.set_period(period);
        osc.clear_buffers();
        double    sum2 = 0;
        const int n    = 20000;
        for (int i = 0; i < n; ++i)
        {
            osc.tick(256);
            sum2 += osc.get_val() * osc.get_val();
        }
        const double rms = std::sqrt(sum2 / n);
        EXPECT_GT(rms, 0.1) << period;
        EXPECT_LT(rms, 1.5) << period;
    }
}
