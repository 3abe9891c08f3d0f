#pragma once

#include <bit>
#include <cstdint>

namespace dsp
{

// Offset injected by the _nd block variants so that silence decaying through a recursion never
// reaches the denormal range, which is slow on the target processors.
inline constexpr float ANTI_DENORMAL = 1e-20f;

// True for a denormal number or negative zero: exponent bits all zero while sign or mantissa
// bits are not. Zero, normal numbers, infinities and NaN give false. Filter state that fails this
// test is what check_denormal() reports and kill_denormal() flushes.
inline bool is_denormal_or_neg_zero(float x) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return (bits & 0x7F800000u) == 0 && bits != 0;
}

// +0 for a value that fails the test above, the value itself otherwise.
inline float flush_denormal(float x) noexcept { return is_denormal_or_neg_zero(x) ? 0.f : x; }

// Clamps into [-lim, lim]; NaN passes through unchanged.
inline float clip_mem_val(float x, float lim) noexcept
{
    if (x > lim) { return lim; }
    if (x < -lim) { return -lim; }
    return x;
}

}  // namespace dsp
