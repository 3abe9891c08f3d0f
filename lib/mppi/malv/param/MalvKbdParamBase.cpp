/*
 * Matches typed text to an entry of a name table and prints a stepped value as its entry, for
 * parameters that bring their own table and index offset.
 */
#include "mppi/malv/param/MalvKbdParamBase.h"

#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

int MalvKbdParamBase::find_entry_containing(const char* const name_arr[], int nbr,
                                            const char* txt_0)
{
    for (int index = 0; index < nbr; ++index)
    {
        if (basic::search_str_ci(txt_0, name_arr[index]) >= 0) { return index; }
    }
    return -1;
}

void MalvKbdParamBase::print_entry(char* txt_0, long max_len, const char* const name_arr[], int nbr,
                                   double val, int offset)
{
    // Natural values restored from outside may lie beyond the table.
    const double idx_f = std::isfinite(val) ? std::clamp(val, -1e6, 1e6) : 0.0;
    // The bound of a million keeps the sum within an int. Value 40 with offset 2 and 12 entries
    // gives 42, then 11; nbr must be at least 1.
    const int    index = std::clamp(basic::round_int(idx_f) + offset, 0, nbr - 1);
    basic::strncpy_0(txt_0, name_arr[index], max_len);
}

}  // namespace mppi
