/*
 * Mutates amplitude-like values: a first draw decides whether anything changes, a second gives the
 * squared step. Every draw advances the object's one random sequence, so adding, removing or
 * reordering draws changes all later results.
 */
#include "mppi/param/ParamMutatorAmp.h"

#include <cmath>

namespace mppi
{

namespace
{
float sign_of(float x) noexcept { return (x > 0) ? 1.f : (x < 0) ? -1.f : 0.f; }
}  // namespace

float ParamMutatorLowBase::draw_square_step(float amount) noexcept
{
    const float r2 = float(draw());
    const float u  = 2 * r2 - 1;
    // A draw of 0.75 gives u = 0.5 and a step of 0.25 * amount * _mut_amp.
    return sign_of(u) * u * u * amount * _mut_amp;
}

float ParamMutatorLfoAmp::do_mutate(float val, float amount)
{
    const float p  = (val < 0.1f) ? amount * 0.25f : amount * 0.5f;
    const float r1 = float(draw());
    if (p * _mut_proba < r1) { return val; }
    const float y = val + draw_square_step(amount);
    if (std::fabs(y) < 0.0005f) { return 0.f; }
    return (y < 0) ? 0.f : (y > 1) ? 1.f : y;
}

float ParamMutatorAdsrAmp::do_mutate(float val, float amount)
{
    const float x  = 2 * val - 1;
    const float p  = (std::fabs(x) < 0.1f) ? amount * 0.25f : amount * 0.5f;
    const float r1 = float(draw());
    if (p * _mut_proba < r1) { return val; }
    float y = x + draw_square_step(amount);
    if (std::fabs(y) < 0.0005f) { y = 0; }
    // Tests the value before the step, so one that started near the centre skips this draw.
    if (std::fabs(x) >= 0.1f)
    {
        const float r3 = float(draw());
        // Squaring keeps the sign: y = -0.5 becomes -0.25, returned as 0.375.
        if (r3 <= amount * 0.25f) { y = sign_of(y) * y * y; }
    }
    if (y < -1) { return 0.f; }
    if (y > 1) { return 1.f; }
    return (y + 1) * 0.5f;
}

}  // namespace mppi
