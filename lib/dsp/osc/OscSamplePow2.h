#pragma once

#include "basic/FixedPoint.h"

#include <cstdint>

namespace dsp
{

// 2^31 x 2^(frac / 65536) for the 16 fractional bits of a 16.16 octave value, by a quartic in
// integer arithmetic (exact at 0 and 1). Used for the steps and periods of the sample players.
inline std::uint32_t osc_pow2_frac(int octaves_16_16) noexcept
{
    const std::uint64_t u = static_cast<std::uint64_t>(octaves_16_16 & 0xFFFF) << 16;
    std::uint64_t       e = (u * 28633115u) >> 32;
    e                     = ((e + 114532461u) * u) >> 32;
    e                     = ((e + 515396075u) * u) >> 32;
    e                     = ((e + 1488921996u) * u) >> 32;
    return static_cast<std::uint32_t>(e + 2147483648u);
}

// 2^(frac / 65536) / 2, as a 32.32 value, shifted left by s (right when s is negative).
inline basic::FixedPoint osc_pow2_shifted(int octaves_16_16, int s) noexcept
{
    const basic::FixedPoint e = basic::FixedPoint::from_raw(osc_pow2_frac(octaves_16_16));
    if (s > 0) { return e << s; }
    if (s < 0) { return e >> -s; }
    return e;
}

}  // namespace dsp
