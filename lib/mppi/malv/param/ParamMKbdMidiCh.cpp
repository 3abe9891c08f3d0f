/*
 * Handles the keyboard's MIDI channel as a number from -1 (Omni) to 15, one below the channel
 * shown, and tries typed text as a table name before reading it as a number.
 */
#include "mppi/malv/param/ParamMKbdMidiCh.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

const char* const ParamMKbdMidiCh::CH_NAME[17] = {
    "Omni", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};

double ParamMKbdMidiCh::conv_n_to_d(float val) noexcept
{
    const float scaled = 16.f * val;  // single precision on purpose
    // Rounds to the nearest of 17 steps: 0 gives -1, 0.5 gives 8 - 1 = 7 (shown as "8") and 1
    // gives 15.
    return std::floor(double(scaled) + 0.5) - 1;
}

float ParamMKbdMidiCh::conv_d_to_n(double val) noexcept { return float((1 + val) * 0.0625); }

void ParamMKbdMidiCh::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Malvarin Kbd Channel", max_len);
}

void ParamMKbdMidiCh::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

void ParamMKbdMidiCh::do_print_val(char* txt_0, long max_len, double val) const
{
    print_entry(txt_0, max_len, CH_NAME, 17, val, 1);
}

double ParamMKbdMidiCh::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    const int index = find_entry_containing(CH_NAME, 17, txt_0);
    if (index >= 0)
    {
        ok_flag = true;
        return index - 1;
    }
    long nbr = 0;
    // Text found in no name, such as "20", is read as a number: 20 is clamped to 16 and gives 15.
    // If no number can be read, ok_flag stays untouched.
    if (basic::sscanf_c(txt_0, "%ld", &nbr) != 1) { return 0; }
    ok_flag = true;
    return double(std::clamp(nbr, 0L, 16L) - 1);  // clamped first: no overflow
}

}  // namespace mppi
