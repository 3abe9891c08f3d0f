#pragma once

namespace mppi
{

class ProgramSlot;

// Makes a random variation of a program, parameter by parameter. [audio]
class PresetMutatorInterface
{
public:
    virtual ~PresetMutatorInterface() = default;

    // Every parameter: dst value i := variation of src value i for amount (0..1).
    virtual void do_mutate(ProgramSlot& dst, const ProgramSlot& src, float amount) = 0;
    // Parameters first to first + nbr - 1 only.
    virtual void do_mutate(ProgramSlot& dst, const ProgramSlot& src, float amount, int first,
                           int nbr) = 0;
};

}  // namespace mppi
