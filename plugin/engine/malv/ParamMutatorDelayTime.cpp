#include "engine/malv/ParamMutatorDelayTime.h"

#include <cmath>

// 1/92 and the two zeros at the end are the product's values: a step past the end is no delay.
template <>
const double ParamMutatorDelayTime<
    mppi::TimeUnit::BasicUnitType_BEATS>::_delay_time_notch_list[NBR_NOTCHES] = {
    0,        1.0 / 256, 1.0 / 192, 1.0 / 128, 1.0 / 92, 1.0 / 64, 1.0 / 32, 1.0 / 24,
    1.0 / 16, 1.0 / 12,  1.0 / 8,   1.0 / 6,   1.0 / 4,  1.0 / 3,  3.0 / 8,  1.0 / 2,
    2.0 / 3,  3.0 / 4,   1,         4.0 / 3,   3.0 / 2,  2,        3,        4,
    6,        8,         12,        16,        24,       32,       48,       64,
    96,       128,       192,       256,       0,        0};

template <mppi::TimeUnit::BasicUnitType BUT>
float ParamMutatorDelayTime<BUT>::do_mutate(float val, float amount)
{
    const float a  = (val == 0.f) ? amount * 0.5f : amount;
    const float r1 = float(draw());
    if (a * 0.5 < r1) { return val; }
    const double d = 4 * (std::pow(64.0, double(val)) - 1) / 63;  // the band delay's own curve
    const int    k = pick_notch(_delay_time_notch_list, NBR_NOTCHES, d, a, NBR_NOTCHES);
    return float(std::log(_delay_time_notch_list[k] * 63 / 4 + 1) / std::log(64.0));
}

template class ParamMutatorDelayTime<mppi::TimeUnit::BasicUnitType_BEATS>;
