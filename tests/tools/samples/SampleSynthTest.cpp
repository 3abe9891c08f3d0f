/*
 * Rendered samples are judged by measurement: single frequency bins for the voices of a loop, then
 * peak, mean and wrap step for a finished 16-bit sample. The first test works on the doubles from
 * render_channel, before any rounding to 16 bits, which allows limits of 1e-9. measure_steps is
 * used on a rendered sample and also checked against a short array worked out by hand.
 */
#include "samples/SampleSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using samplegen::Change;
using samplegen::Kind;
using samplegen::SampleDesc;
using samplegen::Spectrum;

double bin_magnitude(const std::vector<double>& x, std::int64_t b)
{
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double ph = 2.0 * std::numbers::pi * double(b) * double(i) / double(x.size());
        re += x[i] * std::cos(ph);
        im -= x[i] * std::sin(ph);
    }
    // The factor 2 / N makes a sine of amplitude 1 with whole periods read as 1. It does not suit
    // bin 0 or the bin at half the rate, where the result would be doubled.
    return std::hypot(re, im) * 2.0 / double(x.size());
}

// One second at 8192 Hz: bins are 1 Hz apart and the fundamental is bin 262.
SampleDesc small_loop(Spectrum::Type sp, Change ch)
{
    SampleDesc d;
    d.name                 = "T";
    d.kind                 = Kind::LOOP;
    d.frames               = 8192;
    d.rate                 = 8192;
    d.channels             = 1;
    d.seed                 = 5;
    d.spectrum_arr[0].type = sp;
    d.change_arr[0]        = ch;
    return d;
}

}  // namespace

TEST(SampleSynth, DetunedVoicesSitOnTheirOwnBins)
{
    Change ch;
    ch.type       = Change::Type::DETUNE;
    // Offsets count in bins from the fundamental: 262 - 2 = 260 and 262 + 2 = 264.
    ch.offset_arr = {-2, 0, 2};
    const auto x  = samplegen::render_channel(small_loop(Spectrum::Type::SINE, ch), 0);
    EXPECT_NEAR(0.7, bin_magnitude(x, 260), 1e-9);
    EXPECT_NEAR(1.0, bin_magnitude(x, 262), 1e-9);
    EXPECT_NEAR(0.7, bin_magnitude(x, 264), 1e-9);
    // The bins beside the voices must be silent, and so must 524, the second harmonic of 262.
    for (const std::int64_t b : {259, 261, 263, 265, 524})
    {
        EXPECT_NEAR(0.0, bin_magnitude(x, b), 1e-9);
    }
}

TEST(SampleSynth, SampleHasItsPeakAtMinusOneDbfsWithoutDc)
{
    SampleDesc d;
    d.name                  = "P";
    d.kind                  = Kind::CYCLE;
    d.frames                = 512;
    d.rate                  = 133952;
    d.channels              = 2;
    d.spectrum_arr[0].type  = Spectrum::Type::PULSE;  // 10 %: a large DC before removal
    d.spectrum_arr[0].value = 0.1;
    d.spectrum_arr[1].type  = Spectrum::Type::SINE;
    std::vector<std::int16_t> frame_arr;
    std::string               err;
    ASSERT_TRUE(samplegen::render_sample(d, frame_arr, err)) << err;
    ASSERT_EQ(1024u, frame_arr.size());
    for (int c = 0; c < 2; ++c)
    {
        int    peak = 0;
        double sum  = 0.0;
        // Channels are interleaved, so channel c begins at index c and takes every second value.
        for (std::size_t i = std::size_t(c); i < frame_arr.size(); i += 2)
        {
            peak = std::max(peak, std::abs(int(frame_arr[i])));
            sum += frame_arr[i];
        }
        EXPECT_EQ(29205, peak);  // 10^(-1/20) x 32768 rounded
        // The mean as a part of full scale; 1e-4 is about 3 steps of 16 bits.
        EXPECT_LT(std::fabs(sum / 512.0 / 32768.0), 1e-4);
        const auto st = samplegen::measure_steps(frame_arr, 2, c);
        // The jump from the last frame back to the first may not exceed the largest one inside, or
        // the repeat point would stand out.
        EXPECT_LE(st.wrap, st.max_inside);
    }
}

TEST(SampleSynth, StepsAreMeasuredPerChannel)
{
    // Left is 0, 10, 20: steps of 10, and 20 back to the start. Right is 0, -5, 40: steps of 5 and
    // 45, and 40 back. Mixing the channels would give other numbers.
    const std::vector<std::int16_t> frame_arr = {0, 0, 10, -5, 20, 40};
    const auto                      left      = samplegen::measure_steps(frame_arr, 2, 0);
    const auto                      right     = samplegen::measure_steps(frame_arr, 2, 1);
    EXPECT_EQ(10, left.max_inside);
    EXPECT_EQ(20, left.wrap);
    EXPECT_EQ(45, right.max_inside);
    EXPECT_EQ(40, right.wrap);
}
