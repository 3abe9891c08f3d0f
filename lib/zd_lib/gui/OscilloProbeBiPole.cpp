/*
 * Puts the sign into the gathered values and the amount's size into the scale applied on reading.
 * Value 0.5 with amount -0.4 gathers 0.25, scale 0.88, drawn at 0.72.
 */
#include "zd_lib/gui/OscilloProbeBiPole.h"

#include <cmath>

namespace zd_lib
{

void OscilloProbeBiPole::tick(int, float val, float amount)
{
    store_amount(std::fabs(amount));
    const float sign = (amount > 0.f) ? 1.f : ((amount < 0.f) ? -1.f : 0.f);
    gather(-0.5f * val * sign);
}

void OscilloProbeBiPole::do_get_min_max(float& upper, float& lower)
{
    const float k = compute_scale(get_amount());
    upper         = clamp_unit(k * get_min() + 0.5f);
    lower         = clamp_unit(k * get_max() + 0.5f);
}

}  // namespace zd_lib
