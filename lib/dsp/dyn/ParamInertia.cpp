/*
 * Moves a value to its target in equal steps per sample. set_val() starts from the present value,
 * even in mid-glide, and tick() advances it until the step returns to 0.
 */
#include "dsp/dyn/ParamInertia.h"

namespace dsp
{

void ParamInertia::set_sample_freq(float fs) noexcept
{
    _step *= _sample_freq / fs;
    _sample_freq = fs;
}

void ParamInertia::set_val(float v) noexcept
{
    if (_inertia_time == 0.f)
    {
        _start = _target = v;
        _val             = v;
        _step            = 0.0;
        return;
    }
    _start  = static_cast<float>(_val);
    _target = v;
    _step   = (v - _start) / (_sample_freq * _inertia_time);
}

void ParamInertia::jump_to_target() noexcept
{
    _start = _target;
    _val   = _target;
    _step  = 0.0;
}

void ParamInertia::tick(long nbr_spl) noexcept
{
    if (_step == 0) { return; }
    _val += static_cast<double>(nbr_spl) * _step;
    // The product is non-negative once the target is reached or passed, in either direction.
    if ((_val - _target) * _step >= 0)
    {
        _val   = _target;
        _step  = 0.0;
        _start = _target;
    }
}

}  // namespace dsp
