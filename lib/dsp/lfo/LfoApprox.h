#pragma once

#include "basic/fnc.h"

#include <bit>
#include <cstdint>

namespace dsp
{

// Cubic through 0 with slope 2 pi at q = 0, reaching 1 with slope 0 at q = 1/4: a quarter of a
// sine period without a library call. Off the true sine by at most 0.0108 (1.1 % of full
// scale), which an LFO shape tolerates.
inline double lfo_sin_quarter(double q) noexcept
{
    constexpr double a = -27.46903508512662;  // 32 pi - 128
    constexpr double b = -2.26548245743669;   // 48 - 16 pi
    return ((a * q + b) * q + 6.283185307179586) * q;
}

// sin(2 pi p) for p in [0, 1), assembled from four mirrored quarters.
inline float lfo_sin(double p) noexcept
{
    double v;
    if (p >= 0.5) { v = (p >= 0.75) ? -lfo_sin_quarter(1.0 - p) : -lfo_sin_quarter(p - 0.5); }
    else { v = (p >= 0.25) ? lfo_sin_quarter(0.5 - p) : lfo_sin_quarter(p); }
    return static_cast<float>(v);
}

// -cos(pi p) for p in [0, 1): the half-period cubic passes through 0 with slope pi and reaches 1
// with slope 0 at q = 1/2; the same curve stretched, so the same error of at most 0.0108.
inline float lfo_neg_cos_half(double p) noexcept
{
    constexpr double c    = -3.4336293856408275;  // 4 pi - 16
    constexpr double e    = -0.5663706143591725;  // 12 - 4 pi
    const auto       half = [](double q) { return ((c * q + e) * q + 3.141592653589793) * q; };
    return static_cast<float>((p >= 0.5) ? half(p - 0.5) : -half(0.5 - p));
}

// 2^x within 0.4 %: a quadratic for the mantissa, the integer part added to the exponent field.
// Valid while the result stays a normal float.
inline float fast_pow2(float x) noexcept
{
    const int   i = basic::floor_int(x);
    const float f = x - static_cast<float>(i);
    const float m = (f * 0.33333334f + 0.6666667f) * f + 1.0f;
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(m) +
                                (static_cast<std::uint32_t>(i) << 23));
}

// The generator of every LFO shape: state = (state x 1103515245 + 12345) mod 2^31.
inline std::uint32_t lfo_rand_next(std::uint32_t state) noexcept
{
    return (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
}

}  // namespace dsp
