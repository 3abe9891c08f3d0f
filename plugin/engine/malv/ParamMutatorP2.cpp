/*
 * Both mutators return the old value when a first draw exceeds a threshold that grows with the
 * amount; otherwise a second draw picks the table entry.
 */
#include "engine/malv/ParamMutatorP2.h"

#include "basic/fnc.h"

const double ParamMutatorP2Pr::_val_notch_list[7]   = {-1, 0, 0, 1, 1, 1, 1};
const double ParamMutatorP2Spsl::_val_notch_list[7] = {0, 0.5, 1, 1, 1.5, 2, 0};

float ParamMutatorP2Pr::do_mutate(float val, float amount)
{
    const float r1 = float(draw());
    if ((amount - 0.5) * 0.5 < r1) { return val; }
    // For draws within 0..1 the rounding gives entries 0 and 6 half the weight of the others.
    const int k = basic::floor_int(draw() * 6 + 0.5);
    return float((_val_notch_list[k] + 1) * 0.5);
}

float ParamMutatorP2Spsl::do_mutate(float val, float amount)
{
    const float r1 = float(draw());
    if ((amount - 0.4) * 0.4 < r1) { return val; }
    const int k = basic::floor_int(draw() * 6 + 0.5);
    return float(_val_notch_list[k] * 0.5);
}
