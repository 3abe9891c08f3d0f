/*
 * Precomputes the cosine and sine that rotate() multiplies by, in double before rounding.
 */
#include "dsp/osc/OscSinCosEulerBase.h"

#include <cmath>

namespace dsp
{

void OscSinCosEulerBase::set_step(double angle) noexcept
{
    _step_cos = static_cast<float>(std::cos(angle));
    _step_sin = static_cast<float>(std::sin(angle));
}

}  // namespace dsp
