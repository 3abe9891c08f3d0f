#pragma once

#include "mppi/param/ParamMutatorBase.h"

namespace mppi
{

// Common fields of the amplitude mutators.
class ParamMutatorLowBase : public virtual ParamMutatorBase
{
public:
    void set_mutation_amp(float amp) noexcept { _mut_amp = amp; }
    void set_mutation_proba(float proba) noexcept { _mut_proba = proba; }

protected:
    // Signed square of a draw mapped to [-1, 1], scaled: small moves are the likely ones.
    float draw_square_step(float amount) noexcept;

    float _mut_amp   = 1.f;
    float _mut_proba = 1.f;
};

// Unipolar amounts such as an LFO depth; values near 0 change half as often.
class ParamMutatorLfoAmp : public virtual ParamMutatorLowBase
{
public:
    float do_mutate(float val, float amount) override;
};

// Bipolar amounts (normalised 0..1 stands for -1..+1); may pull the value towards 0.
class ParamMutatorAdsrAmp : public virtual ParamMutatorLowBase
{
public:
    float do_mutate(float val, float amount) override;
};

}  // namespace mppi
