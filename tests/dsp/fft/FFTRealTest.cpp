#include "dsp/fft/FFTReal.h"

#include "TestSignal.h"
#include "support/DftBins.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fft_real_test
{
namespace
{

std::vector<float> noise(long n, unsigned seed) { return tvx::test::make_noise(size_t(n), seed); }

// Naive DFT in double, written in the packed layout: re(k) at k, -im(k) at N/2 + k. The inner
// loop reads plain arrays: this code compiles unoptimised in the sanitizer tree, where each
// vector access and modulo was a call or a division of its own (N = 16384 took 16 s there).
std::vector<double> naive_dft(const std::vector<float>& x)
{
    const size_t        n = x.size();
    std::vector<double> cos_lut(n);
    for (size_t i = 0; i < n; ++i)
    {
        cos_lut[i] = std::cos(2 * std::numbers::pi * double(i) / double(n));
    }
    std::vector<double> sin_lut(n);
    for (size_t i = 0; i < n; ++i) { sin_lut[i] = cos_lut[(i + 3 * n / 4) % n]; }
    const float* const  x_ptr   = x.data();
    const double* const cos_ptr = cos_lut.data();
    const double* const sin_ptr = sin_lut.data();
    std::vector<double> out(n);
    const size_t        top = n / 2;
    tvx::test::dft_bins(x_ptr, std::int64_t(n), cos_ptr, sin_ptr, 0, std::int64_t(top),
                        [&](std::int64_t k, double re, double im)
                        {
                            out[size_t(k)] = re;
                            if (k > 0 && size_t(k) < top) { out[top + size_t(k)] = -im; }
                        });
    return out;
}

template <class A, class B> double rel_err(const A& got, const B& ref)
{
    double e = 0;
    double r = 0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        e += (double(got[i]) - double(ref[i])) * (double(got[i]) - double(ref[i]));
        r += double(ref[i]) * double(ref[i]);
    }
    return std::sqrt(e / r);
}

class FFTRealLen : public ::testing::TestWithParam<long>
{
};

TEST_P(FFTRealLen, MatchesNaiveDft)
{
    const long                len = GetParam();
    const dsp::FFTReal<float> fft(len);
    const std::vector<float>  x = noise(len, unsigned(len));
    std::vector<float>        spectrum(static_cast<size_t>(len));
    fft.do_fft(spectrum.data(), x.data());
    // Lengths above 8192 take their twiddles from a rotating oscillator: a little less exact.
    EXPECT_LT(rel_err(spectrum, naive_dft(x)), (len > 8192) ? 2e-5 : 1e-6);
}

TEST_P(FFTRealLen, InverseGivesLengthTimesSignal)
{
    const long                len = GetParam();
    const dsp::FFTReal<float> fft(len);
    const std::vector<float>  x = noise(len, unsigned(len) + 1);
    std::vector<float>        spectrum(static_cast<size_t>(len));
    std::vector<float>        back(static_cast<size_t>(len));
    fft.do_fft(spectrum.data(), x.data());
    fft.do_ifft(spectrum.data(), back.data());
    std::vector<float> scaled(x);
    for (auto& v : scaled) { v *= float(len); }
    EXPECT_LT(rel_err(back, scaled), (len > 8192) ? 4e-5 : 1e-6);
}

TEST_P(FFTRealLen, UnitImpulseIsFlat)
{
    const long                len = GetParam();
    const dsp::FFTReal<float> fft(len);
    std::vector<float>        x(static_cast<size_t>(len), 0.f);
    x[0] = 1.f;
    std::vector<float> spectrum(static_cast<size_t>(len), 42.f);
    fft.do_fft(spectrum.data(), x.data());
    for (long k = 0; k <= len / 2; ++k) { ASSERT_EQ(spectrum[size_t(k)], 1.f) << k; }
    for (long k = len / 2 + 1; k < len; ++k) { ASSERT_EQ(spectrum[size_t(k)], 0.f) << k; }
}

// The partial inverse computes the odd upper samples with the same operations as the whole one.
TEST_P(FFTRealLen, UpperOddInverseIsTheWholeOnesBits)
{
    const long len = GetParam();
    if (len < 16) { GTEST_SKIP() << "the partial inverse needs N >= 16"; }
    const dsp::FFTReal<float> fft(len);
    const std::vector<float>  spectrum = noise(len, unsigned(len) + 2);
    std::vector<float>        whole(static_cast<size_t>(len));
    std::vector<float>        part(static_cast<size_t>(len / 4) + 1, 42.f);
    fft.do_ifft(spectrum.data(), whole.data());
    fft.do_ifft_upper_odd(spectrum.data(), part.data());
    for (long j = 0; j < len / 4; ++j)
    {
        ASSERT_EQ(std::bit_cast<uint32_t>(part[size_t(j)]),
                  std::bit_cast<uint32_t>(whole[size_t(len / 2 + 2 * j + 1)]))
            << j;
    }
    EXPECT_EQ(part[size_t(len / 4)], 42.f);  // nothing written past the end
}

INSTANTIATE_TEST_SUITE_P(Dsp, FFTRealLen,
                         ::testing::Values(1L, 2L, 4L, 8L, 16L, 32L, 64L, 256L, 1024L, 4096L, 8192L,
                                           16384L),
                         [](const auto& info)
                         { return std::string("N").append(std::to_string(info.param)); });

TEST(FFTReal, SineLandsInItsBin)
{
    const long                len = 64;
    const dsp::FFTReal<float> fft(len);
    std::vector<float>        x(len);
    for (long i = 0; i < len; ++i)
    {
        x[size_t(i)] = float(std::sin(2 * std::numbers::pi * 5 * double(i) / len));
    }
    std::vector<float> spectrum(len);
    fft.do_fft(spectrum.data(), x.data());
    // sin gives im(5) = -N/2, stored negated at N/2 + 5.
    EXPECT_NEAR(spectrum[32 + 5], 32.f, 1e-4);
    EXPECT_NEAR(spectrum[5], 0.f, 1e-4);
}

// The transforms keep the bits of their first, scalar form: FNV-1a hashes of the outputs for a
// fixed integer-made signal, taken from that form (with gcc and clang alike). Covers the table
// passes by four and the oscillator passes above 4096.
TEST(FFTReal, TransformsKeepTheirFirstFormsBits)
{
    const auto fnv = [](const std::vector<float>& v)
    { return tvx::test::fnv1a(v.data(), v.size() * sizeof(float)); };
    struct Case
    {
        long     len;
        uint64_t fwd;
        uint64_t inv;
    };
    const Case cases[] = {
        {16L, 0x0c6ed2b26548d302ull, 0xf505080631418680ull},
        {32L, 0xa43c6c0d65d51111ull, 0x9914d066044be2adull},
        {256L, 0xfef42d1b27eb5c52ull, 0x3e3569293c9fc9adull},
        {1024L, 0xbaa8603f03f1fc9aull, 0x3bef632fa6d447b4ull},
        {8192L, 0xe1c6c7c344e87a4bull, 0x49d80e8e035403b3ull},
        {16384L, 0xdcc179a9ad3c8984ull, 0x5ed705818eb7ec1bull},
        {32768L, 0xa6dc8c37a042ecedull, 0xe2edd5fcde7d019dull},
    };
    for (const Case& c : cases)
    {
        const std::vector<float>  x = tvx::test::make_lcg_signal(size_t(c.len), uint32_t(c.len));
        const dsp::FFTReal<float> fft(c.len);
        std::vector<float>        spectrum(x.size());
        std::vector<float>        back(x.size());
        fft.do_fft(spectrum.data(), x.data());
        fft.do_ifft(spectrum.data(), back.data());
        EXPECT_EQ(fnv(spectrum), c.fwd) << c.len;
        EXPECT_EQ(fnv(back), c.inv) << c.len;
    }
}

TEST(FFTReal, RefusesLengthsThatAreNoPowerOfTwo)
{
    for (long len : {0L, -8L, 6L, 1000L})
    {
        EXPECT_THROW(dsp::FFTReal<float>{len}, std::runtime_error) << len;
    }
}

}  // namespace
}  // namespace fft_real_test
