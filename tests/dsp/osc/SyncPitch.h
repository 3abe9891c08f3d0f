#pragma once

#include <cmath>

namespace tvx::test
{

// Base pitch as the voice engine sets it for an output rate, and the master pitch that gives a
// period of so many output samples, for the sync players' tests.
inline int base_pitch(double fs)
{
    return static_cast<int>(std::lround(65536 * std::log2(fs / 2 / 8.1758)));
}
inline int master_for_period(int base, double period)
{
    return base - static_cast<int>(std::lround(65536 * (std::log2(period) - 1)));
}

}  // namespace tvx::test
