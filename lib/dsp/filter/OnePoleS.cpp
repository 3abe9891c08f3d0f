/*
 * Turns the s-plane design into normalised z-plane coefficients by substituting s = k (1 - z^-1) /
 * (1 + z^-1).
 */
#include "dsp/filter/OnePoleS.h"

#include <cmath>
#include <numbers>

namespace dsp
{

void OnePoleS::transform_s_to_z() noexcept
{
    // At _f0 = _sample_freq / 4, k is 1. _f0 must lie strictly between 0 and half the sample rate.
    const double k  = 1.0 / std::tan(std::numbers::pi * _f0 / _sample_freq);
    const double b1 = _sb[1] * k;
    const double a1 = _sa[1] * k;
    const double n  = 1.0 / (a1 + _sa[0]);
    _b[0]           = float((b1 + _sb[0]) * n);
    _b[1]           = float((_sb[0] - b1) * n);
    _a[0]           = 1.f;
    _a[1]           = float((_sa[0] - a1) * n);
}

}  // namespace dsp
