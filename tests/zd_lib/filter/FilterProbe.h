#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tvx::test
{

inline std::vector<float> make_sine(long n, double freq, double fs, float amp)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        v[size_t(i)] = amp * float(std::sin(2 * std::numbers::pi * freq * double(i) / fs));
    }
    return v;
}

// Amplitude of the component at freq in sig[beg, end), by correlation with a complex tone.
inline double tone_amp(const std::vector<float>& sig, long beg, double freq, double fs)
{
    std::complex<double> acc = 0;
    const long           end = long(sig.size());
    for (long i = beg; i < end; ++i)
    {
        acc +=
            double(sig[size_t(i)]) * std::polar(1.0, -2 * std::numbers::pi * freq * double(i) / fs);
    }
    return 2 * std::abs(acc) / double(end - beg);
}

// Runs a filter object over src in blocks of blk samples, in place on a copy.
template <class F> std::vector<float> run_blocks(F& f, std::vector<float> buf, long blk = 64)
{
    const long n = long(buf.size());
    for (long pos = 0; pos < n; pos += blk)
    {
        const long len = std::min(blk, n - pos);
        f.process_block(buf.data() + pos, buf.data() + pos, len);
    }
    return buf;
}

}  // namespace tvx::test
