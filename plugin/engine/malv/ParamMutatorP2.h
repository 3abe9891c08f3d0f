#pragma once

#include "mppi/param/ParamMutatorBase.h"

// "Link Pitch" of a sample oscillator: when it mutates, the old value is forgotten and a new one
// drawn from the table (-1, 0 or +1, mostly +1).
class ParamMutatorP2Pr : public virtual mppi::ParamMutatorBase
{
public:
    static const double _val_notch_list[7];

    float do_mutate(float val, float amount) override;
};

// "Link Speed" of a sample oscillator, drawn from its table in the same way.
class ParamMutatorP2Spsl : public virtual mppi::ParamMutatorBase
{
public:
    static const double _val_notch_list[7];

    float do_mutate(float val, float amount) override;
};
