/*
 * Tests a 2:1 decimating filter with eight coefficients in two independent ways: by running sines
 * through the block code in float and measuring the output level, and by evaluating the transfer
 * function of the same coefficients in double precision. make_ds() hands out filters loaded with
 * COEF_ARR for the tests that run real signals. The remaining tests compare in-place with
 * separate-buffer processing, check that a cleared filter repeats its first result, and pin down
 * partial coefficient lists and the scope of the denormal check.
 */
#include "dsp/filter/Downsampler2x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// The coefficients the synth core uses.
constexpr float COEF_ARR[8] = {0.0465053543f, 0.170184255f, 0.334187388f, 0.501777649f,
                               0.650221646f,  0.772369027f, 0.871810198f, 0.957973897f};

dsp::Downsampler2x<8> make_ds()
{
    dsp::Downsampler2x<8> ds;
    ds.set_coefs(COEF_ARR);
    return ds;
}

// Output RMS of a unit sine at f (fraction of the input rate), after the filter settled.
double measure_gain(double f_rel)
{
    dsp::Downsampler2x<8> ds    = make_ds();
    const long            n_out = 16384;
    // Each output sample consumes two input samples, so the source is twice as long as n_out.
    std::vector<float>    src(size_t(2 * n_out));
    for (size_t i = 0; i < src.size(); ++i)
    {
        src[i] = float(std::sin(2 * std::numbers::pi * f_rel * double(i)));
    }
    std::vector<float> dst(static_cast<size_t>(n_out));
    ds.process_block(dst.data(), src.data(), n_out);
    double sum = 0;
    // Only the second half, 8192 samples, is summed, which keeps the start-up transient out. The
    // factor sqrt(2) then turns the RMS of a sine into its amplitude, so a gain of 1 is returned
    // as 1.
    for (long i = n_out / 2; i < n_out; ++i) { sum += double(dst[size_t(i)]) * dst[size_t(i)]; }
    return std::sqrt(sum / double(n_out / 2)) * std::sqrt(2.0);
}

double to_db(double g) { return 20 * std::log10(g); }

TEST(Downsampler2x, ConstantSettlesAtOne)
{
    dsp::Downsampler2x<8> ds = make_ds();
    std::vector<float>    src(2000, 1.f);
    std::vector<float>    dst(1000);
    ds.process_block(dst.data(), src.data(), 1000);
    EXPECT_NEAR(dst.back(), 1.f, 1e-6);
}

struct BandCase
{
    const char* name;
    double      f_rel;  // of the input sample rate
    // A gain of exactly zero is minus infinity in dB and would fail even a bound of -200.
    double      db_min;
    double      db_max;
};

class Downsampler2xBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(Downsampler2xBand, MeasuredGain)
{
    const double db = to_db(measure_gain(GetParam().f_rel));
    EXPECT_GE(db, GetParam().db_min);
    EXPECT_LE(db, GetParam().db_max);
}

// HalfBand follows from the sections: at 0.25, z^-2 is -1 and each section equals -1. Four of them
// give 1 on path A and -j on path B, and |1 - j| / 2 = 0.7071 is -3.01 dB, the middle of its
// window.
INSTANTIATE_TEST_SUITE_P(Dsp, Downsampler2xBand,
                         ::testing::Values(BandCase{"Low", 0.01, -0.01, 0.01},
                                           BandCase{"Mid", 0.15, -0.01, 0.01},
                                           BandCase{"PassEdge", 0.24, -0.01, 0.01},
                                           BandCase{"HalfBand", 0.25, -3.06, -2.96},
                                           BandCase{"StopEdge", 0.27, -200, -90},
                                           BandCase{"Stop", 0.35, -200, -90},
                                           BandCase{"NearNyquist", 0.49, -200, -90}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole band from the transfer function of the coefficients as stored: each all-pass
// section is (c + z^-2) / (1 + c z^-2) at the input rate, path B one input sample late.
TEST(Downsampler2x, ResponseSweep)
{
    double pass_dev = 0;
    double stop_max = -1000;
    // The grid step is 0.0001 and both ends are left out. At half the input rate a is 1 and b is
    // -1, so the sum vanishes and has no finite level in dB.
    for (int i = 1; i < 5000; ++i)
    {
        const double               f  = 0.5 * i / 5000;
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f);
        const std::complex<double> z2 = z1 * z1;
        std::complex<double>       a  = 1;
        std::complex<double>       b  = z1;
        for (int k = 0; k < 8; k += 2)
        {
            // Even-indexed coefficients belong to path A and odd-indexed ones to path B, four
            // sections each.
            a *= (double(COEF_ARR[k]) + z2) / (1.0 + double(COEF_ARR[k]) * z2);
            b *= (double(COEF_ARR[k + 1]) + z2) / (1.0 + double(COEF_ARR[k + 1]) * z2);
        }
        const double db = to_db(std::abs((a + b) * 0.5));
        // Frequencies between 0.24 and 0.27 count for neither limit: that is the transition band.
        if (f <= 0.24) { pass_dev = std::max(pass_dev, std::fabs(db)); }
        if (f >= 0.27) { stop_max = std::max(stop_max, db); }
    }
    EXPECT_LT(pass_dev, 0.01);
    EXPECT_LT(stop_max, -90);
}

TEST(Downsampler2x, InPlaceEqualsSeparateBuffers)
{
    dsp::Downsampler2x<8> d1 = make_ds();
    dsp::Downsampler2x<8> d2 = make_ds();
    std::vector<float>    buf(64);
    for (size_t i = 0; i < buf.size(); ++i) { buf[i] = std::sin(0.3f * float(i)); }
    std::vector<float> dst(32);
    d1.process_block(dst.data(), buf.data(), 32);
    // The 32 results land on the first half of their own input, so overwriting an input before it
    // is used would make this differ from d1.
    d2.process_block(buf.data(), buf.data(), 32);
    for (int i = 0; i < 32; ++i) { EXPECT_EQ(buf[size_t(i)], dst[size_t(i)]); }
}

TEST(Downsampler2x, ClearAndCoefficientForms)
{
    dsp::Downsampler2x<8> ds    = make_ds();
    const float           in[2] = {1.f, -0.5f};
    const float           first = ds.process_sample(in);
    // The result is dropped on purpose: the call moves the state on, so the equality below depends
    // on clear_buffers().
    ds.process_sample(in);
    ds.clear_buffers();
    EXPECT_EQ(ds.process_sample(in), first);

    dsp::Downsampler2x<8> dd;
    // The doubles are widened floats, so narrowing them again is exact and EXPECT_EQ is justified.
    dd.set_coefs(std::vector<double>(COEF_ARR, COEF_ARR + 8));
    for (int i = 0; i < 8; ++i) { EXPECT_EQ(dd._coef_arr[i], COEF_ARR[i]); }

    dsp::Downsampler2xInterface& itf = dd;
    itf.set_coefs(std::vector<double>{0.5});  // a short list changes only what it holds
    EXPECT_EQ(dd._coef_arr[0], 0.5f);
    EXPECT_EQ(dd._coef_arr[1], COEF_ARR[1]);
}

TEST(Downsampler2x, CheckDenormal)
{
    dsp::Downsampler2x<8> ds;
    EXPECT_TRUE(ds.check_denormal());
    // 1e-40 lies below the smallest normal float, about 1.18e-38, so it is stored as a subnormal.
    // The check returns false when it finds one.
    ds._y_arr[5] = 1e-40f;
    EXPECT_FALSE(ds.check_denormal());
    ds._y_arr[5] = 0.f;
    ds._x_arr[2] = 1e-40f;  // input memories are not checked
    EXPECT_TRUE(ds.check_denormal());
}

}  // namespace
