#pragma once

#include "mppi/param/ParamMutatorBase.h"

namespace mppi
{

// General-purpose strategy: with a chance of amount * probability, moves the value by up to
// amount / weight either way and clamps it.
class ParamMutatorDefault : public virtual ParamMutatorBase
{
public:
    float do_mutate(float val, float amount) override;

    void set_weight(float weight) noexcept { _inv_weight = 1.f / weight; }
    void set_mutation_probability(float proba) noexcept { _proba = proba; }
    void set_min_max(float min_val, float max_val) noexcept
    {
        _min_val = min_val;
        _max_val = max_val;
    }
    float get_weight() const noexcept { return 1.f / _inv_weight; }
    float get_mutation_probability() const noexcept { return _proba; }
    float get_min() const noexcept { return _min_val; }
    float get_max() const noexcept { return _max_val; }

private:
    float _inv_weight = 0.5f;
    float _proba      = 0.7f;
    float _min_val    = 0.f;
    float _max_val    = 1.f;
};

// For stepped values: a chance that rises with the amount along a cubic (none below about 0.25).
class ParamMutatorDefaultInt : public virtual ParamMutatorBase
{
public:
    float do_mutate(float val, float amount) override;
};

}  // namespace mppi
