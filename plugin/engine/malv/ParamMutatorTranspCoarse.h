#pragma once

#include "mppi/param/ParamMutatorBase.h"

// Coarse transpositions: snaps to the nearest musical interval and moves a random number of
// intervals. Normalised 0..1 is -36..+36 semitones.
class ParamMutatorTranspCoarse : public virtual mppi::ParamMutatorBase
{
public:
    static constexpr int NBR_NOTCHES = 17;
    static const double  _st_notch_list[NBR_NOTCHES];  // semitones

    float do_mutate(float val, float amount) override;
};
