#pragma once

namespace basic
{

// x + d, m times in a row and in that order (none for m <= 0), eight additions a round: the
// sum that state stepping by a constant reaches, bit for bit.
inline double add_in_row(double x, double d, long m) noexcept
{
    long i = 0;
    for (; i + 8 <= m; i += 8)
    {
        for (int k = 0; k < 8; ++k) { x += d; }
    }
    // The rest written out: one jump instead of a test per addition.
    switch (m - i)
    {
    case 7: x += d; [[fallthrough]];
    case 6: x += d; [[fallthrough]];
    case 5: x += d; [[fallthrough]];
    case 4: x += d; [[fallthrough]];
    case 3: x += d; [[fallthrough]];
    case 2: x += d; [[fallthrough]];
    case 1: x += d; [[fallthrough]];
    default: break;
    }
    return x;
}

}  // namespace basic
