#pragma once

#include "mppi/param/ParamMutatorBase.h"
#include "mppi/units/TimeUnit.h"

// Band delay times: snaps to the nearest musical note value and moves a random number of steps.
// Values above 1 can come out (the steps go further than the knob); the parameter limits them.
template <mppi::TimeUnit::BasicUnitType BUT>
class ParamMutatorDelayTime : public virtual mppi::ParamMutatorBase
{
    static_assert(BUT == mppi::TimeUnit::BasicUnitType_BEATS, "only beats are stored");

public:
    static constexpr int NBR_NOTCHES = 38;
    static const double  _delay_time_notch_list[NBR_NOTCHES];

    float do_mutate(float val, float amount) override;
};
