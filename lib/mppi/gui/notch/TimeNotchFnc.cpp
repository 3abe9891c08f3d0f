/*
 * Turns beat values into knob positions through a ratio of logarithms, with the clamp catching
 * what falls outside the table.
 */
#include "mppi/gui/notch/TimeNotchFnc.h"

#include <cmath>

namespace mppi
{

double clamp_notch_pos(double x) noexcept
{
    if (!(x <= 1.0)) { return 1.0; }  // NaN included
    return (x < 0.0) ? 0.0 : x;
}

double notch_pos_log(double beats, const double table_ptr[], long nbr_notches) noexcept
{
    if (nbr_notches < 1) { return 0.0; }
    const double t0 = table_ptr[0];
    const double tn = table_ptr[nbr_notches - 1];
    // With t0 = 1 and tn = 16, 4 beats give ln 4 / ln 16 = 0.5. A one-entry table gives 0 / 0 for
    // its own entry, which the clamp turns into 1.
    return clamp_notch_pos(std::log(beats / t0) / std::log(tn / t0));
}

}  // namespace mppi
