#include "dsp/dyn/RampExp.h"

#include <cmath>

namespace dsp
{

void RampExp::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    update_time();
}

void RampExp::set_ramp_time(float t) noexcept
{
    _ramp_time = t;
    update_time();
}

void RampExp::set_start_level(float level) noexcept
{
    _start_level = level;
    update_time();
}

// A start level of 0 would need an infinite multiplier; such a ramp is treated as absent.
bool RampExp::has_ramp() const noexcept
{
    return _ramp_time * _sample_freq >= 1.f && _start_level > 0.f;
}

void RampExp::update_time() noexcept
{
    const float n = _ramp_time * _sample_freq;
    _mult         = has_ramp() ? std::exp(-std::log(double(_start_level)) / n) : 1.0;
}

void RampExp::restart() noexcept { _val = has_ramp() ? double(_start_level) : 1.0; }

void RampExp::tick(long nbr_spl) noexcept
{
    if (_val >= 1.0 || nbr_spl <= 0) { return; }
    // multiplier^n by squaring over the bits of n
    double p  = 1.0;
    double sq = _mult;
    for (unsigned long k = static_cast<unsigned long>(nbr_spl); k != 0; k >>= 1)
    {
        if ((k & 1) != 0) { p *= sq; }
        sq *= sq;
    }
    _val *= p;
    if (_val > 1.0) { _val = 1.0; }
}

}  // namespace dsp
