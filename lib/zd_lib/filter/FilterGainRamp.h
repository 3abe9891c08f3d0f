#pragma once

#include "dsp/dyn/ParamInertia.h"

namespace zd_lib
{

// Output gain of a filter breed, glided over 5 ms. The smoother is never given the sample rate,
// so a change always takes 0.005 * 44100 samples. Audio thread.
class FilterGainRamp
{
public:
    FilterGainRamp() noexcept;

    void  set_target(float g) noexcept;
    float get_target() const noexcept { return _target; }
    float get_val() const noexcept { return float(_gain.get_val()); }
    void  jump_to_target() noexcept;
    // Scales buf by the glide over the next nbr_spl samples; nothing when it stays at 1.
    void apply(float buf_ptr[], long nbr_spl) noexcept;

    static constexpr float INERTIA_TIME = 0.005f;  // s

private:
    dsp::ParamInertia _gain;
    float             _target = 1.f;
};

}  // namespace zd_lib
