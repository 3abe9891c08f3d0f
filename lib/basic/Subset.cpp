/*
 * Keeps a set of indices as packed bits and finds the next set bit for the cursor. Element idx
 * lives in byte idx >> 3 at bit idx & 7, and partial bytes are changed through masks so that
 * neighbours keep their values. The search reads the live bits, so a change ahead of the cursor
 * shows up during a walk.
 */
#include "basic/Subset.h"

#include <algorithm>

namespace basic
{

void Subset::set_nbr_elt(long n)
{
    // Rounds up to whole bytes: 9 elements take 2.
    _bit_arr.assign(size_t((n + 7) / 8), 0);
    _nbr_elt = n;
}

void Subset::set_elt(long idx, bool active_flag) noexcept
{
    const unsigned char mask = (unsigned char)(1u << (idx & 7));
    unsigned char&      byte = _bit_arr[size_t(idx >> 3)];
    byte = active_flag ? (unsigned char)(byte | mask) : (unsigned char)(byte & ~mask);
}

void Subset::set_range(long first, long nbr, bool active_flag) noexcept
{
    const long last       = first + nbr - 1;
    const long first_byte = first >> 3;
    const long last_byte  = last >> 3;
    auto       apply      = [&](long b, unsigned mask)
    {
        unsigned char& byte = _bit_arr[size_t(b)];
        byte = active_flag ? (unsigned char)(byte | mask) : (unsigned char)(byte & ~mask);
    };
    if (first_byte == last_byte)
    {
        // Bits first to last inclusive: for 2 to 4, 32 - 4 = 28, binary 11100.
        apply(first_byte, (2u << (last & 7)) - (1u << (first & 7)));
        return;
    }
    apply(first_byte, (0xFFu << (first & 7)) & 0xFFu);
    for (long b = first_byte + 1; b < last_byte; ++b)
    {
        _bit_arr[size_t(b)] = active_flag ? 0xFF : 0x00;
    }
    apply(last_byte, (2u << (last & 7)) - 1u);
}

void Subset::set_all(bool active_flag) noexcept
{
    std::fill(_bit_arr.begin(), _bit_arr.end(), active_flag ? 0xFF : 0x00);
}

void Subset::search_from(long pos) noexcept
{
    _cur_pos         = -1;
    const long nbr_b = long(_bit_arr.size());
    for (long b = pos >> 3; b < nbr_b; ++b)
    {
        unsigned byte = _bit_arr[size_t(b)];
        if (b == (pos >> 3))
        {
            byte &= (0xFFu << (pos & 7)) & 0xFFu;  // bits below the start position
        }
        if (byte != 0)
        {
            const long found = b * 8 + __builtin_ctz(byte);
            // With 10 elements all set, a search from 10 meets spare bit 10 and ends the walk.
            _cur_pos         = (found < _nbr_elt) ? found : -1;
            return;
        }
    }
}

}  // namespace basic
