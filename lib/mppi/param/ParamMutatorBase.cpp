/*
 * Supplies the random draws and the note-table pick that the mutators build on.
 */
#include "mppi/param/ParamMutatorBase.h"

#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

double ParamMutatorBase::draw() noexcept
{
    // Unsigned wrap-around leaves the low 31 bits intact, so the mask gives the exact remainder;
    // state 1 first yields about 0.514.
    _rnd_state = (_rnd_state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    return _rnd_state / 2147483647.0;
}

int ParamMutatorBase::pick_notch(const double table[], int nbr, double beats, float amount,
                                 int nbr_steps)
{
    int    nearest   = 0;
    double best_dist = std::fabs(table[0] - beats);
    for (int index = 1; index < nbr; ++index)
    {
        const double dist = std::fabs(table[index] - beats);
        if (dist < best_dist)  // strict: the lower entry wins a tie
        {
            best_dist = dist;
            nearest   = index;
        }
    }
    const int    n = basic::ceil_int(double(nbr_steps * amount));
    const double r = draw();  // kept in double precision
    // With n = 2 the rounded term runs from 0 to 4, so k lies within two entries of nearest.
    const int    k = nearest - n + basic::floor_int(r * (2 * n) + 0.5);
    return std::clamp(k, 0, nbr - 1);
}

}  // namespace mppi
