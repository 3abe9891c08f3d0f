#pragma once

#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

// Shared text handling of the stepped Malvarin keyboard parameters, whose values are shown with
// a table of names.
class MalvKbdParamBase : public NormalizedParamInterface
{
public:
    int get_range_type() const override { return RangeType_STEPPED; }

protected:
    // Index of the first entry that contains txt_0 (case ignored), or -1.
    static int find_entry_containing(const char* const name_arr[], int nbr, const char* txt_0);
    // Writes entry round(val) + offset, the index kept inside the table.
    static void print_entry(char* txt_0, long max_len, const char* const name_arr[], int nbr,
                            double val, int offset);
};

}  // namespace mppi
