/*
 * Mutates beat-based times in three steps: the normalised value is turned into beats, pick_notch
 * chooses a nearby table entry, and the entry is mapped back to a normalised value. A first draw
 * decides whether this happens at all; if not, the value returns unsnapped.
 */
#include "mppi/param/ParamMutatorTime.h"

#include "mppi/units/BeatsParamFnc.h"

#include <cmath>

namespace mppi
{

// Entries must ascend, because pick_notch moves by index and takes neighbouring entries for
// neighbouring durations. The length is repeated as a literal in do_mutate and must change with
// the table.
template <>
const double ParamMutatorLfoPer<TimeUnit::BasicUnitType_BEATS>::_lfo_per_notch_list[31] = {
    1.0 / 64, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
    1.0 / 3,  3.0 / 8,  1.0 / 2,  2.0 / 3,  3.0 / 4,  1,       4.0 / 3, 3.0 / 2,
    2,        3,        4,        6,        8,        12,      16,      24,
    32,       48,       64,       96,       128,      192,     256};

// Entry 3 is 1/92, not 1/96: the product's value.
template <>
const double ParamMutatorAdsrTime<TimeUnit::BasicUnitType_BEATS>::_adsr_time_notch_list[35] = {
    1.0 / 256, 1.0 / 192, 1.0 / 128, 0.010869565217391304,
    1.0 / 64,  1.0 / 32,  1.0 / 24,  1.0 / 16,
    1.0 / 12,  1.0 / 8,   1.0 / 6,   1.0 / 4,
    1.0 / 3,   3.0 / 8,   1.0 / 2,   2.0 / 3,
    3.0 / 4,   1,         4.0 / 3,   3.0 / 2,
    2,         3,         4,         6,
    8,         12,        16,        24,
    32,        48,        64,        96,
    128,       192,       256};

template <TimeUnit::BasicUnitType BUT>
float ParamMutatorLfoPer<BUT>::do_mutate(float val, float amount)
{
    const double r1 = draw();
    if (amount * 0.5 < r1) { return val; }
    // val 0 gives 1/64 beat, 0.5 gives 2 beats and 1 gives 256 beats.
    const double beats = std::exp((14.0 * val - 6) * 0.69314718055994530942);  // 2^(14n - 6)
    const int    k     = pick_notch(_lfo_per_notch_list, 31, beats, amount, 31);
    // Inverse of the mapping above: 4 beats give (2 + 6) / 14, about 0.571.
    return float((std::log2(_lfo_per_notch_list[k]) + 6) / 14);
}

template <TimeUnit::BasicUnitType BUT>
float ParamMutatorAdsrTime<BUT>::do_mutate(float val, float amount)
{
    const double r1 = draw();
    if (amount * 0.5 < r1) { return val; }
    const double beats = beats_from_norm_exp256(val);
    const int    k     = pick_notch(_adsr_time_notch_list, 35, beats, amount, 35);
    // Adding 1 keeps the logarithm above zero for the shortest times; 256 beats reach ln(65536)
    // before the division.
    return float(std::log(_adsr_time_notch_list[k] / 256 * 65535 + 1) / BEATS_CURVE_X);
}

// The member bodies are visible only here, so other sources link against these instantiations.
template class ParamMutatorLfoPer<TimeUnit::BasicUnitType_BEATS>;
template class ParamMutatorAdsrTime<TimeUnit::BasicUnitType_BEATS>;

}  // namespace mppi
