#pragma once

#include "basic/fnc.h"

#include <bit>
#include <cstdint>
#include <limits>

// 2^x for the engine's gains, drives and filter corners: a quadratic on the fraction, the
// integer part added straight into the exponent field. Exact at whole x, continuous between
// (the quadratic runs from 1 to 2), at most 0.35 % off in between: the product is voiced with it.
// Single precision throughout; below -126 the result is 0, from 128 on it is +inf (the
// exponent field would otherwise wrap into the sign), NaN passes through.
inline float fast_exp2(float x) noexcept
{
    if (!(x >= -126.f)) { return (x != x) ? x : 0.f; }
    if (x >= 128.f) { return std::numeric_limits<float>::infinity(); }
    const int   n = basic::floor_int(x);
    const float f = x - float(n);
    const float m = 1.f + f * (0.6666667f + 0.33333334f * f);
    return std::bit_cast<float>(std::bit_cast<uint32_t>(m) + (uint32_t(n) << 23));
}
