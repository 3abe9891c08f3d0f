#pragma once

#include "mppi/param/ParamMutatorTime.h"
#include "mppi/units/TimeUnit.h"

namespace mppi
{

// Beat values the time knobs snap to while the unit is beats, ascending.
class TimeNotchTables
{
public:
    // Morph time and envelope times. Entry 4 is 1/92, not 1/96: the product's value.
    static constexpr double _morph_time_notch_list[36] = {
        0,        1.0 / 256, 1.0 / 192, 1.0 / 128, 1.0 / 92, 1.0 / 64, 1.0 / 32, 1.0 / 24, 1.0 / 16,
        1.0 / 12, 1.0 / 8,   1.0 / 6,   1.0 / 4,   1.0 / 3,  3.0 / 8,  1.0 / 2,  2.0 / 3,  3.0 / 4,
        1,        4.0 / 3,   3.0 / 2,   2,         3,        4,        6,        8,        12,
        16,       24,        32,        48,        64,       96,       128,      192,      256};
    static constexpr const double (&_adsr_time_notch_list)[36] = _morph_time_notch_list;

    // Band delay time, 0 to 4 beats.
    static constexpr double _delay_time_notch_list[21] = {
        0,       1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12,
        1.0 / 8, 1.0 / 6,   1.0 / 4,  1.0 / 3,  3.0 / 8,  1.0 / 2,  2.0 / 3,
        3.0 / 4, 1,         4.0 / 3,  3.0 / 2,  2,        3,        4};

    // LFO period: the period mutator's own table, so the two never drift apart.
    static constexpr long LFO_PER_NBR_NOTCHES = 31;
    static const double*  use_lfo_per_notch_list() noexcept
    {
        return ParamMutatorLfoPer<TimeUnit::BasicUnitType_BEATS>::_lfo_per_notch_list;
    }
};

}  // namespace mppi
