/*
 * Maps values from 0 to 1 onto 0 to 256 beats along an exponential curve and back, and prints or
 * reads such durations through a TimeUnit, whose tempo links beats to seconds.
 */
#include "mppi/units/BeatsParamFnc.h"

#include "basic/fnc.h"
#include "mppi/units/TimeUnit.h"

#include <cmath>

namespace mppi
{

double beats_from_norm_exp256(float val) noexcept
{
    // The - 1 terms make 0 give exactly 0; 0.5 gives 256 * 255 / 65535, about 0.996 beat.
    return 256 * (std::exp(val * BEATS_CURVE_X) - 1) / (std::exp(BEATS_CURVE_X) - 1);
}

float norm_from_beats_exp256(double beats) noexcept
{
    return float(std::log(beats / 256 * (std::exp(BEATS_CURVE_X) - 1) + 1) / BEATS_CURVE_X);
}

void print_beats(const TimeUnit& unit, char* txt_0, long max_len, double beats)
{
    char tmp_0[7];
    unit.print_time(tmp_0, unit.convert_beats_to_time(beats), 6);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double scan_beats(const TimeUnit& unit, const char* txt_0, bool& ok_flag, double min_beats,
                  double max_beats)
{
    const double sec = unit.scan_time(txt_0, ok_flag);
    // A failed scan returns its 0 unclamped, even when min_beats is higher.
    if (!ok_flag) { return sec; }
    const double beats = unit.convert_time_to_beats(sec);
    if (!(beats <= max_beats)) { return max_beats; }  // NaN included
    return (beats < min_beats) ? min_beats : beats;
}

}  // namespace mppi
