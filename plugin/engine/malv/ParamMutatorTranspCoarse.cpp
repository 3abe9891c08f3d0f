/*
 * Converts the normalised value to semitones, moves it along the interval table and normalises it
 * again, unless a first draw exceeds a threshold set by the amount.
 */
#include "engine/malv/ParamMutatorTranspCoarse.h"

const double ParamMutatorTranspCoarse::_st_notch_list[NBR_NOTCHES] = {
    -36, -24, -12, -9, -8, -7, -5, -3, 0, 3, 4, 5, 7, 9, 12, 24, 36};

float ParamMutatorTranspCoarse::do_mutate(float val, float amount)
{
    const float r1 = float(draw());
    if ((amount - 0.2f) * 0.3f < r1) { return val; }
    const float semi = val * 72.f - 36.f;
    const int   k    = pick_notch(_st_notch_list, NBR_NOTCHES, semi, amount, NBR_NOTCHES);
    return (float(_st_notch_list[k]) + 36.f) / 72.f;
}
