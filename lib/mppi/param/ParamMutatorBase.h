#pragma once

#include "mppi/param/ParamMutatorInterface.h"

#include <cstdint>

namespace mppi
{

// Random generator of every mutator: the C standard's example generator, one sequence per object
// starting at state 1, so sequences are reproducible and a mutator shared by several parameters
// runs one sequence across them in call order.
class ParamMutatorBase : public virtual ParamMutatorInterface
{
protected:
    double draw() noexcept;  // in [0, 1]

    // Picks an entry of a table of note values (beats) around the one nearest to beats: up to
    // ceil(nbr_steps * amount) entries away, the two ends half as likely as the inner steps.
    int pick_notch(const double table[], int nbr, double beats, float amount, int nbr_steps);

private:
    std::uint32_t _rnd_state = 1;
};

}  // namespace mppi
