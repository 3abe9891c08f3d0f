/*
 * Maps a normalised value to beats on an exponential curve and leaves the text form to a time
 * unit, which converts between beats and time. The init that takes the unit has to run before any
 * text is asked for, because the text methods use the pointer unchecked.
 */
#include "zd_lib/param/ParamVoiceDlyTime.h"

#include "basic/fnc.h"
#include "mppi/units/TimeUnit.h"

#include <algorithm>
#include <cmath>

namespace zd_lib
{

namespace
{
constexpr double RANGE = 63;  // e^LOG_RANGE - 1
}  // namespace

void ParamVoiceDlyTime::init(double val_nat, int category, int band, mppi::TimeUnit& unit)
{
    _unit_ptr = &unit;
    init_band_mod(val_nat, category, band, *this);
}

void ParamVoiceDlyTime::init(double, int, int) {}

void ParamVoiceDlyTime::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _unit_ptr->get_unit_txt_0(), max_len);
}

double ParamVoiceDlyTime::conv_n_to_d(float val) noexcept
{
    // The middle of the range falls low: 0.5 gives 4 * (8 - 1) / 63, about 0.444 beats.
    return MAX_BEATS * (std::pow(RANGE + 1, double(val)) - 1) / RANGE;  // ends exact
}

float ParamVoiceDlyTime::conv_d_to_n(double val) noexcept
{
    return float(std::log(val * (1 / MAX_BEATS) * RANGE + 1) / LOG_RANGE);
}

void ParamVoiceDlyTime::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Dly", max_len);
}

void ParamVoiceDlyTime::do_print_val(char* txt_0, long max_len, double val) const
{
    char tmp_0[64];
    _unit_ptr->print_time(tmp_0, _unit_ptr->convert_beats_to_time(val), 5);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double ParamVoiceDlyTime::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // A local flag keeps ok_flag untouched when the text can't be read.
    bool         read_flag = false;
    const double sec       = _unit_ptr->scan_time(txt_0, read_flag);
    if (!read_flag) { return 0; }
    ok_flag            = true;
    const double beats = _unit_ptr->convert_time_to_beats(sec);
    // A NaN would pass through clamp unchanged, as its comparisons are all false.
    if (std::isnan(beats)) { return MAX_BEATS; }
    return std::clamp(beats, 0.0, MAX_BEATS);
}

}  // namespace zd_lib
