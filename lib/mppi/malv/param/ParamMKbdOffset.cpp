/*
 * Converts the key-zone octave between normalized value, number and text, in a plain form that
 * starts at -1 (Off) and a looped form that starts at -2 (All). Both print and scan through one
 * table whose index is the value plus 2. They differ in their number of steps and in the entry
 * where scanning starts.
 */
#include "mppi/malv/param/ParamMKbdOffset.h"

#include "basic/fnc.h"
#include "mppi/malv/param/MalvKbdOffset.h"

#include <cmath>

namespace mppi
{

const char* const MalvKbdOffset::_type_name_short[12] = {"All", "Off", "1", "2", "3", "4",
                                                         "5",   "6",   "7", "8", "9", "10"};

namespace
{

// Scans the table from first_index on; a match gives index - 2.
double scan_offset(const char* txt_0, bool& ok_flag, int first_index)
{
    // Typed "1" stops at entry 2 and gives 0, while "10" fits only entry 11 and gives 9. Without a
    // match ok_flag is left as it was.
    for (int index = first_index; index < 12; ++index)
    {
        if (basic::search_str_ci(txt_0, MalvKbdOffset::_type_name_short[index]) >= 0)
        {
            ok_flag = true;
            return index - 2;
        }
    }
    return 0;
}

}  // namespace

double ParamMKbdOffset::conv_n_to_d(float val) noexcept
{
    const float scaled = 10.f * val;  // single precision on purpose
    // Eleven steps: 0 gives -1, 0.5 gives 5 - 1 = 4 (shown as "5") and 1 gives 9.
    return std::floor(double(scaled) + 0.5) - 1;
}

float ParamMKbdOffset::conv_d_to_n(double val) noexcept { return float((1 + val) / 10); }

void ParamMKbdOffset::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Malvarin Kbd Offset", max_len);
}

void ParamMKbdOffset::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Octave", max_len);
}

void ParamMKbdOffset::do_print_val(char* txt_0, long max_len, double val) const
{
    print_entry(txt_0, max_len, MalvKbdOffset::_type_name_short, 12, val, 2);
}

double ParamMKbdOffset::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_offset(txt_0, ok_flag, 1);  // from "Off"
}

double ParamMKbdOffsetLoop::conv_n_to_d(float val) noexcept
{
    const float scaled = 11.f * val;  // single precision on purpose
    // Twelve steps: 0 gives -2 and 1 gives 11 - 2 = 9.
    return std::floor(double(scaled) + 0.5) - 2;
}

float ParamMKbdOffsetLoop::conv_d_to_n(double val) noexcept { return float((2 + val) / 11); }

double ParamMKbdOffsetLoop::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_offset(txt_0, ok_flag, 0);  // from "All"
}

}  // namespace mppi
