#pragma once

#include "dsp/filter/Biquad.h"
#include "dsp/filter/OnePole.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tvx::test
{

// Magnitude of the z-plane transfer function at f (Hz) for sample rate fs, from the
// coefficients the filter holds (a0 taken as 1, as the filters do).
inline double gain_at(const dsp::Biquad& f, double freq, double fs)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * freq / fs);
    const std::complex<double> num =
        double(f._b[0]) + z1 * (double(f._b[1]) + z1 * double(f._b[2]));
    const std::complex<double> den = 1.0 + z1 * (double(f._a[1]) + z1 * double(f._a[2]));
    return std::abs(num / den);
}

inline double gain_at(const dsp::OnePole& f, double freq, double fs)
{
    const std::complex<double> z1  = std::polar(1.0, -2 * std::numbers::pi * freq / fs);
    const std::complex<double> num = double(f._b[0]) + z1 * double(f._b[1]);
    const std::complex<double> den = 1.0 + z1 * double(f._a[1]);
    return std::abs(num / den);
}

}  // namespace tvx::test
