/*
 * Scans samples in order and stops at the first one out of range.
 */
#include "engine/BufChecker.h"

#include <cmath>

bool BufChecker::check_big_numbers(const float buf_ptr[], long nbr_spl, float lim) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        // Negated because a NaN fails every ordered comparison.
        if (!(std::fabs(buf_ptr[i]) < lim)) { return false; }
    }
    return true;
}
