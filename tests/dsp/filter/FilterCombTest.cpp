/*
 * Tests a feedback comb filter with a fractional delay, and the delay lines beneath it. Four
 * Lagrange weights interpolate between samples and both inner filters are bypasses, so echoes can
 * be worked out by hand. Each setting is a plain field followed by its own update call:
 * update_buffer() after _min_freq, update_interpolator() after _freq and update_feedback() after
 * _feedback. The last tests check buffer lengths and the three guard samples directly on the delay
 * line classes.
 */
#include "dsp/filter/FilterComb.h"

#include "dsp/delay/InterpFirMakerLagrange4.h"
#include "dsp/filter/FilterBypass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using Comb =
    dsp::FilterComb<dsp::InterpFirMakerLagrange4<float>, dsp::FilterBypass, dsp::FilterBypass>;

TEST(FilterComb, DefaultsDelayExactlyHundredSamples)
{
    Comb c;
    // _per is the echo period plus 1. Tap i reads _delay_int - i samples back, so with 101 and the
    // whole weight on tap 1 the echo comes after exactly 100 samples.
    EXPECT_EQ(c._per, 101.f);
    EXPECT_EQ(c._delay_int, 101);
    EXPECT_EQ(c._dly._delay_int, 101);
    EXPECT_EQ(c._h_arr[0], 0.f);
    EXPECT_EQ(c._h_arr[1], 1.f);
    EXPECT_EQ(c._h_arr[2], 0.f);
    EXPECT_EQ(c._h_arr[3], 0.f);
    // 884 is what 2 + ceil(44100 / minimum) gives for a minimum of 50, and 1024 is the next power
    // of two.
    EXPECT_EQ(c._dly._max_delay_int, 884);
    EXPECT_EQ(c._dly.get_len(), 1024);

    // Impulse: echoes every 100 samples, each scaled by the feedback.
    std::vector<float> out(301);
    for (size_t i = 0; i < out.size(); ++i) { out[i] = c.process_sample(i == 0 ? 1.f : 0.f); }
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Powers of 0.5 are exact in float, so the echoes 0.5, 0.25 and 0.125 at samples 100, 200
        // and 300 can be compared without a tolerance.
        const float exp = (i % 100 == 0) ? std::pow(0.5f, float(i / 100)) : 0.f;
        EXPECT_EQ(out[i], exp) << i;
    }
}

TEST(FilterComb, FractionalDelayAt440Hz)
{
    Comb c;
    c._freq = 440.f;
    c.update_interpolator();
    EXPECT_NEAR(c._per, 44100.0 / 440.0 + 1, 1e-4);
    EXPECT_EQ(c._delay_int, 102);
    // The fraction handed to the interpolator: 44100 / 440 + 1 = 101.2273, and 102 - 101.2273 =
    // 0.7727.
    const float x = 102.f - c._per;
    EXPECT_NEAR(x, 0.7727, 1e-3);
    double sum    = 0;
    double moment = 0;  // weighted tap delay: the effective delay of a smooth signal
    for (int i = 0; i < 4; ++i)
    {
        sum += c._h_arr[i];
        moment += c._h_arr[i] * (102 - i);
        // The feedback weights are the taps already multiplied by the feedback of 0.5, so a change
        // of either has to refresh them.
        EXPECT_FLOAT_EQ(c._fb_arr[i], c._h_arr[i] * 0.5f);
    }
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_NEAR(moment, 44100.0 / 440.0, 1e-4);
}

TEST(FilterComb, LagrangeWeightsAtGridPoints)
{
    float h[4];
    dsp::InterpFirMakerLagrange4<float>::make_interpolator(h, 0.f);
    EXPECT_EQ(h[1], 1.f);
    EXPECT_EQ(h[0] + h[2] + h[3], 0.f);
    dsp::InterpFirMakerLagrange4<float>::make_interpolator(h, 0.5f);
    // Halfway between the two middle taps the cubic weights are symmetric, -1/16 and 9/16, and add
    // up to 1.
    EXPECT_FLOAT_EQ(h[0], -0.0625f);
    EXPECT_FLOAT_EQ(h[1], 0.5625f);
    EXPECT_FLOAT_EQ(h[2], 0.5625f);
    EXPECT_FLOAT_EQ(h[3], -0.0625f);
}

TEST(FilterComb, MinimumFrequencySizesBuffer)
{
    Comb c;
    c._min_freq = 20.f;
    c.update_buffer();
    // 44100 / 20 = 2205 plus 2 gives 2207. The length goes up to the power of two 4096, which lets
    // a mask of 4095 wrap positions.
    EXPECT_EQ(c._dly._max_delay_int, 2207);
    EXPECT_EQ(c._dly.get_len(), 4096);
    EXPECT_EQ(c._dly.get_mask(), 4095);
    EXPECT_EQ(long(c._dly._buf.size()), 4096 + 3);

    c._freq = 20.f;  // the longest delay still fits
    c.update_interpolator();
    EXPECT_LE(c._delay_int, c._dly.get_len());
}

// Zero or NaN frequencies used to size the buffer from an infinite delay and convert an infinite
// float to int.
struct CombEdgeCase
{
    const char* name;
    float       min_freq;
    float       freq;
    // The clamped values are written back to the filter's own fields, so these are read from
    // there.
    float       exp_min_freq;
    float       exp_freq;
};

class FilterCombEdge : public ::testing::TestWithParam<CombEdgeCase>
{
};

TEST_P(FilterCombEdge, ClampsToAFiniteDelayThatFitsTheBuffer)
{
    const CombEdgeCase& r = GetParam();
    Comb                c;
    // The minimum goes first, because the later clamp of _freq uses it: with a minimum of 20, a
    // frequency of 5 becomes 20.
    c._min_freq = r.min_freq;
    c.update_buffer();
    c._freq = r.freq;
    c.update_interpolator();
    EXPECT_EQ(c._min_freq, r.exp_min_freq);
    EXPECT_EQ(c._freq, r.exp_freq);
    EXPECT_EQ(c._dly._max_delay_int, 2 + int(std::ceil(44100.f / r.exp_min_freq)));
    EXPECT_LE(c._delay_int, c._dly._max_delay_int);
    // The taps reach from _delay_int down to _delay_int - 3, so 4 keeps the nearest one at least
    // one sample back.
    EXPECT_GE(c._delay_int, 4);
    float y = 0.f;
    // 50000 samples exceed the longest delay, 44100 at a frequency of 1, so the impulse returns at
    // least once in every case.
    for (int i = 0; i < 50000; ++i) { y = c.process_sample(i == 0 ? 1.f : 0.f); }
    EXPECT_TRUE(std::isfinite(y));
}

INSTANTIATE_TEST_SUITE_P(Dsp, FilterCombEdge,
                         ::testing::Values(CombEdgeCase{"ZeroFreq", 20.f, 0.f, 20.f, 20.f},
                                           CombEdgeCase{"NaNFreq", 20.f, NAN, 20.f, 20.f},
                                           CombEdgeCase{"FreqBelowMinimum", 20.f, 5.f, 20.f, 20.f},
                                           CombEdgeCase{"ZeroMinimum", 0.f, 441.f, 1.f, 441.f},
                                           CombEdgeCase{"NegativeMinimum", -5.f, 441.f, 1.f, 441.f},
                                           CombEdgeCase{"BothZero", 0.f, 0.f, 1.f, 1.f},
                                           CombEdgeCase{"NaNMinimum", NAN, 441.f, 1.f, 441.f},
                                           CombEdgeCase{"ValidKept", 50.f, 441.f, 50.f, 441.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilterComb, ZeroFeedbackPassesInput)
{
    Comb c;
    c._feedback = 0.f;
    c.update_feedback();
    for (int i = 0; i < 500; ++i)
    {
        const float x = std::sin(0.1f * float(i));
        ASSERT_EQ(c.process_sample(x), x);
    }
}

TEST(FilterComb, FrequencyChangeKeepsContent)
{
    Comb c;
    // 50 samples are fewer than the default delay of 100, so no echo has mixed in and the line
    // holds plain ones.
    for (int i = 0; i < 50; ++i) { c.process_sample(1.f); }
    c._freq = 882.f;  // delay 50
    c.update_interpolator();
    // With a delay of 50 this reads the first of the stored ones, times the feedback of 0.5.
    EXPECT_EQ(c.process_sample(0.f), 0.5f);

    c.clear_buffers();
    EXPECT_EQ(c._dly._pos_w, 0);
    EXPECT_EQ(c.process_sample(0.f), 0.f);
}

TEST(DelayLineFracFir4Base, ConstructedForFourSamples)
{
    dsp::DelayLineFracFir4Base<float> d;
    EXPECT_EQ(d._max_delay_int, 4);
    EXPECT_EQ(d._delay_int, 1);
    EXPECT_EQ(d._pos_w, 0);
    EXPECT_EQ(d.get_len(), 8);
    EXPECT_EQ(d._buf.size(), 11u);
    for (float v : d._buf) { EXPECT_EQ(v, 0.f); }
}

TEST(DelayLineData, GuardRepeatsFirstSamples)
{
    dsp::DelayLineData<float> d;
    d._max_delay = 10.f;
    d.update_buffer_size();
    EXPECT_EQ(d.get_len(), 16);
    for (int i = 0; i < 16; ++i) { d.use_origin()[i] = float(i + 1); }
    // Indices 16 to 18 repeat 0 to 2, so a four-sample read starting at index 15 needs no wrap.
    d.copy_guard();
    EXPECT_EQ(d.use_origin()[16], 1.f);
    EXPECT_EQ(d.use_origin()[18], 3.f);
}

TEST(DelayLineData, UnrepresentableDelayKeepsBuffer)
{
    dsp::DelayLineData<float> d;
    d._max_delay = 10.f;
    d.update_buffer_size();
    d._max_delay = INFINITY;
    d.update_buffer_size();
    EXPECT_EQ(d.get_len(), 16);
    d._max_delay = 0.f;  // nothing to size
    d.update_buffer_size();
    EXPECT_EQ(d.get_len(), 16);
}

}  // namespace
