#pragma once

#include <bit>
#include <cstdint>

namespace dsp
{

// Glides linearly to each new value within the inertia time, whatever the distance. Ticked once
// per sub-block; the last tick of a glide lands exactly on the target. Audio thread only.
class ParamInertia
{
public:
    void set_inertia_time(float t) noexcept { _inertia_time = t; }  // s; 0: changes are immediate
    void set_sample_freq(float fs) noexcept;  // a running glide keeps its length in seconds
    void set_val(float v) noexcept;
    void tick(long nbr_spl) noexcept;

    void jump_to_target() noexcept;  // ends a glide at once

    double get_val() const noexcept { return _val; }
    float  get_target() const noexcept { return _target; }
    // _step != 0 (NaN too) by the bits, in one test: every voice asks every block.
    bool   is_ramping() const noexcept { return (std::bit_cast<uint64_t>(_step) << 1) != 0; }

private:
    float  _inertia_time = 0.1f;
    float  _sample_freq  = 44100.f;
    float  _start        = 0.f;
    float  _target       = 0.f;
    double _val          = 0.0;
    double _step         = 0.0;  // per sample; 0 when still
};

}  // namespace dsp
