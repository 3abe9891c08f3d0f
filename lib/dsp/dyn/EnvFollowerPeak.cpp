/*
 * Turns times in seconds into the coefficients and hold length that the per-sample code uses;
 * every setter recomputes all three, so their order is free.
 */
#include "dsp/dyn/EnvFollowerPeak.h"

#include "basic/fnc.h"

namespace dsp
{

namespace
{

float follow_coef(float t, float fs) noexcept
{
    const float n = t * fs;
    // The first branch also covers a zero time. At 0.005 s and 44100 Hz, n is 220.5 and the result
    // about 0.0045.
    return (n < 1.f) ? 1.f : 1.f - std::exp(-1.f / n);
}

}  // namespace

void EnvFollowerPeak::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    update_param();
}

void EnvFollowerPeak::set_attack_time(float t) noexcept
{
    _attack_time = t;
    update_param();
}

void EnvFollowerPeak::set_hold_time(float t) noexcept
{
    _hold_time = t;
    update_param();
}

void EnvFollowerPeak::set_release_time(float t) noexcept
{
    _release_time = t;
    update_param();
}

void EnvFollowerPeak::update_param() noexcept
{
    _base._coef_atk = follow_coef(_attack_time, _sample_freq);
    _base._coef_rls = follow_coef(_release_time, _sample_freq);
    // A hold in progress keeps its count; the new length loads on the next rise.
    _hold_len       = basic::round_int(_hold_time * _sample_freq);
}

void EnvFollowerPeak::clear_buffers() noexcept
{
    _base._env_val = 0.f;
    _hold_cnt      = _hold_len;
}

}  // namespace dsp
