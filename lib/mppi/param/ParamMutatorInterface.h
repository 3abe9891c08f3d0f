#pragma once

namespace mppi
{

// A random strategy that mutates one parameter: normalised value and mutation amount (0..1) in,
// new normalised value out. Called one at a time from the preset mutation.
class ParamMutatorInterface
{
public:
    virtual ~ParamMutatorInterface() = default;

    virtual float do_mutate(float val, float amount) = 0;
};

}  // namespace mppi
