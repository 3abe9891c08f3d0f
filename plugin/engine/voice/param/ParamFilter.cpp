/*
 * Converts the voice filter's settings between normalised positions, natural values and text. For
 * cutoff and resonance, denormalize_val() is an exponential and normalize_val() its logarithm, so
 * a change to one constant needs the matching change in the other and in the scanner's clamp. The
 * type goes through three-step helpers instead. The cutoff and resonance scanners raise ok_flag on
 * success and otherwise leave it as the caller set it.
 */
#include "engine/voice/param/ParamFilter.h"

#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"
#include "mppi/units/FreqUnit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Printing and scanning share this table, so they agree on the names; the 3 passed along with it
// has to match its length.
const char* const filter_type_arr[3] = {"Low Pass", "High Pass", "Band Pass"};
}  // namespace

void ParamFilterCutoff::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Voice Filter Cutoff", max_len);
}

void ParamFilterCutoff::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _unit_ptr->get_unit_txt_0(), max_len);
}

double ParamFilterCutoff::denormalize_val(float val) const
{
    // Equal moves give equal frequency ratios, ten octaves in all: 0 gives 20, 0.5 gives 20 * 32 =
    // 640, 1 gives 20480.
    return 20 * std::pow(1024.0, double(val));
}

float ParamFilterCutoff::normalize_val(double val) const
{
    // 0.05 is 1/20, so 640 gives log(32) / log(1024) = 0.5. val has to be positive for a finite
    // result.
    return float(std::log(0.05 * val) / std::log(1024.0));
}

void ParamFilterCutoff::do_print_val(char* txt_0, long max_len, double val) const
{
    // The min() below limits the size from above only, so zero and negative sizes have to leave
    // here.
    if (max_len < 1) { return; }
    // The unit's printers take an int size; a longer buffer only needs its first bytes.
    _unit_ptr->print_freq(txt_0, val, int(std::min(max_len, 1024L)));
}

double ParamFilterCutoff::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    bool         read_flag = false;
    const double freq      = _unit_ptr->scan_freq(txt_0, read_flag);
    if (!read_flag) { return 0; }
    ok_flag = true;
    // The bounds are the curve's ends: a typed 30000 Hz becomes 20480, which normalises to 1.
    return std::clamp(freq, 20.0, 20480.0);
}

void ParamFilterReso::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Voice Filter Reso", max_len);
}

void ParamFilterReso::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "dB", max_len);
}

double ParamFilterReso::denormalize_val(float val) const
{
    return 0.25 * std::pow(256.0, double(val));
}

float ParamFilterReso::normalize_val(double val) const
{
    return float(std::log(4 * val) / std::log(256.0));
}

void ParamFilterReso::do_print_val(char* txt_0, long max_len, double val) const
{
    // The value is a linear factor, shown in decibels: position 0.5 is 0.25 * 16 = 4 and prints as
    // 12.0.
    print_num_cut(txt_0, max_len, "%.1f", 20 * std::log10(val), 5);
}

double ParamFilterReso::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    double db = 0;
    if (!scan_num(txt_0, db)) { return 0; }
    ok_flag = true;
    // Inverse of the printed decibels: 6 gives about 1.995, while 40 gives 100 and is cut to 64.
    return std::clamp(std::pow(10.0, db / 20), 0.25, 64.0);
}

void ParamFilterType::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _name.c_str(), max_len);
}

void ParamFilterType::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamFilterType::denormalize_val(float val) const { return three_steps_n_to_d(val); }

float ParamFilterType::normalize_val(double val) const { return three_steps_d_to_n(val); }

void ParamFilterType::do_print_val(char* txt_0, long max_len, double val) const
{
    print_name_list(txt_0, max_len, val, filter_type_arr, 3);
}

double ParamFilterType::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_name_list(txt_0, ok_flag, filter_type_arr, 3);
}
