#pragma once

#include "mppi/param/ParamMutatorBase.h"
#include "mppi/units/TimeUnit.h"

namespace mppi
{

// LFO periods: snaps to musical note values around the current period (1/64 to 256 beats).
template <TimeUnit::BasicUnitType BUT> class ParamMutatorLfoPer : public virtual ParamMutatorBase
{
    static_assert(BUT == TimeUnit::BasicUnitType_BEATS, "only beats are stored");

public:
    static const double _lfo_per_notch_list[31];  // beats; also the period knob's notches

    float do_mutate(float val, float amount) override;
};

// Envelope times: snaps to musical note values around the current time (1/256 to 256 beats).
template <TimeUnit::BasicUnitType BUT> class ParamMutatorAdsrTime : public virtual ParamMutatorBase
{
    static_assert(BUT == TimeUnit::BasicUnitType_BEATS, "only beats are stored");

public:
    static const double _adsr_time_notch_list[35];  // beats

    float do_mutate(float val, float amount) override;
};

}  // namespace mppi
