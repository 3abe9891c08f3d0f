/*
 * Gives one matrix cell its name, its gain curve and its text in decibels. Printing turns the
 * position into a gain and then into text; scanning goes the opposite way, so the two conversions
 * must stay inverses of each other.
 */
#include "engine/fx/ParamMatrixMixGain.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"

#include <cmath>

namespace
{

const char* const src_name_arr[4] = {"Bus1", "Bus2", "Sub", "RM"};
const char* const dst_name_arr[4] = {"B1", "B2", "B3", "B4"};

// Before init the row and column are -1: no name part yet.
const char* name_of(const char* const name_arr[4], int index)
{
    return (index >= 0 && index < 4) ? name_arr[index] : "";
}

}  // namespace

void ParamMatrixMixGain::init(double val_nat, int category, int row, int column)
{
    _row    = row;
    _column = column;
    mppi::MidiModParam::init(val_nat, category);
}

void ParamMatrixMixGain::get_name(char* txt_0, long max_len) const
{
    char tmp_0[64];
    // Row 2 and column 0 give "Mix Sub-B1".
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "Mix %s-%s", name_of(src_name_arr, _row),
                      name_of(dst_name_arr, _column));
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

void ParamMatrixMixGain::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "dB", max_len);
}

double ParamMatrixMixGain::conv_pos_to_gain(double pos) noexcept
{
    // Position 0 gives exact silence, 1 gives unity, and 0.5 gives 9 / 99, about 0.091 or -20.8
    // dB.
    return (std::pow(100.0, pos) - 1) / 99;
}

double ParamMatrixMixGain::conv_gain_to_pos(double gain) noexcept
{
    return std::log(1 + 99 * gain) / std::log(100.0);
}

void ParamMatrixMixGain::do_print_val(char* txt_0, long max_len, double val) const
{
    print_gain_db(txt_0, max_len, conv_pos_to_gain(val));
}

double ParamMatrixMixGain::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    bool         read_flag = false;
    const double gain      = scan_gain_db(txt_0, read_flag, 1.0);
    // Unreadable text leaves ok_flag as the caller set it.
    if (!read_flag) { return 0; }
    ok_flag = true;
    return conv_gain_to_pos(gain);
}
