/*
 * Turns a sample rate and a period in seconds into a smoothing coefficient and an input gain for
 * noise drawn once per 256 samples.
 */
#include "dsp/lfo/LfoNoiseFilter.h"

#include <cmath>
#include <numbers>

namespace dsp
{

LfoNoiseFilter LfoNoiseFilter::compute(float sample_freq, float period) noexcept
{
    const float    fr    = 0.00390625f * sample_freq;  // rate of new random values
    const float    f     = 1.f / period;
    const float    limit = 0.4375f * fr;
    const float    fe    = (f > limit) ? limit : f;
    const double   b     = 2.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(fe / fr));
    LfoNoiseFilter res;
    // b is at least 1, so the root is real.
    res.coef  = static_cast<float>(std::sqrt(b * b - 1.0) + 1.0 - b);
    res.scale = std::sqrt(fr / (fe + fe)) * 9.313225746e-10f;
    return res;
}

}  // namespace dsp
