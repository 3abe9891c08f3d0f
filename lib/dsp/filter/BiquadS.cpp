/*
 * Substitutes s = k (1 - z^-1) / (1 + z^-1) into the s-plane fraction, with k chosen so that s = j
 * falls on _f0. Both transforms read _sb, _sa, _f0 and _sample_freq and overwrite _b and _a, so a
 * change to those inputs takes effect only at the next call. The fast variants follow the same
 * steps with a polynomial tangent.
 */
#include "dsp/filter/BiquadS.h"

#include <cmath>
#include <numbers>

namespace dsp
{

namespace
{

// tan(x) ~ x (1 + x^2 (1/3 + x^2 2/15)), single precision.
inline float tan_poly(float x) noexcept
{
    const float x2 = x * x;
    return x * (1.f + x2 * (0.33333334f + x2 * 0.13333334f));
}

}  // namespace

void BiquadS::transform_s_to_z() noexcept
{
    // _f0 = 0 would make k infinite. At a quarter of the rate k is 1, and the default 1, 2, 1 over
    // 1, 2, 1 becomes b = 1, 0, 0.
    const double k  = 1.0 / std::tan(std::numbers::pi * _f0 / _sample_freq);
    const double kk = k * k;
    const double b1 = _sb[1] * k;
    const double a1 = _sa[1] * k;
    const double b2 = _sb[2] * kk;
    const double a2 = _sa[2] * kk;
    const double n  = 1.0 / (_sa[0] + a1 + a2);
    // Both polynomials are multiplied by (1 + z^-1)^2, where the b1 and a1 terms cancel at z^-1; n
    // then scales _a[0] to 1.
    _b[0]           = float((_sb[0] + b1 + b2) * n);
    _b[1]           = float(2 * (_sb[0] - b2) * n);
    _b[2]           = float((_sb[0] - b1 + b2) * n);
    _a[0]           = 1.f;
    _a[1]           = float(2 * (_sa[0] - a2) * n);
    _a[2]           = float((_sa[0] - a1 + a2) * n);
}

void BiquadS::transform_s_to_z_fast() noexcept
{
    const float k  = 1.f / tan_poly(std::numbers::pi_v<float> * _f0 / _sample_freq);
    const float kk = k * k;
    const float b1 = _sb[1] * k;
    const float a1 = _sa[1] * k;
    const float b2 = _sb[2] * kk;
    const float a2 = _sa[2] * kk;
    const float n  = 1.f / (_sa[0] + a1 + a2);
    _b[0]          = (_sb[0] + b1 + b2) * n;
    _b[1]          = 2 * (_sb[0] - b2) * n;
    _b[2]          = (_sb[0] - b1 + b2) * n;
    _a[0]          = 1.f;
    _a[1]          = 2 * (_sa[0] - a2) * n;
    _a[2]          = (_sa[0] - a1 + a2) * n;
}

float BiquadS::wrap_freq_blt(float f) const noexcept
{
    const double pi = std::numbers::pi;
    return float(std::tan(pi * f / _sample_freq) / std::tan(pi * _f0 / _sample_freq));
}

float BiquadS::wrap_freq_blt_fast(float f) const noexcept
{
    const float pi = std::numbers::pi_v<float>;
    // The same polynomial as in the fast transform, so both share its error: at a quarter of the
    // rate it gives 0.987 instead of 1.
    return tan_poly(pi * f / _sample_freq) / tan_poly(pi * _f0 / _sample_freq);
}

}  // namespace dsp
