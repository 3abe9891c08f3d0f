/*
 * Moves a value by a uniform random step once a first draw has let the mutation through; a refused
 * mutation uses one draw, an accepted one two.
 */
#include "mppi/param/ParamMutatorDefault.h"

#include <algorithm>

namespace mppi
{

float ParamMutatorDefault::do_mutate(float val, float amount)
{
    const float r1 = float(draw());
    if (amount * _proba < r1) { return val; }
    const float r2 = float(draw());
    const float y  = (2 * r2 - 1) * amount * _inv_weight + val;
    if (y < _min_val) { return _min_val; }
    if (y > _max_val) { return _max_val; }
    return y;
}

float ParamMutatorDefaultInt::do_mutate(float val, float amount)
{
    const float r1 = float(draw());
    // Gives 0.5 at amount 1; where it is negative, it lies below every possible draw and the value
    // stays.
    const float p =
        ((1.953125f * amount - 3.662109375f) * amount + 2.663818359375f) * amount - 0.454833984375f;
    if (p < r1) { return val; }
    const float r2 = float(draw());
    return std::clamp((2 * r2 - 1) * amount + val, 0.f, 1.f);
}

}  // namespace mppi
