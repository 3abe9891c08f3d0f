#pragma once

#include "dsp/filter/OnePole.h"

namespace dsp
{

// First-order filter designed in the s-plane, H(s) = (b0 + b1 s) / (a0 + a1 s) with s = j at
// _f0, brought to the z-plane by the bilinear transform prewarped at _f0. Owners write the
// s-plane coefficients, _f0 and _sample_freq, then call transform_s_to_z(); the filter memory
// is left alone, so a design can change between blocks.
class OnePoleS : public OnePole
{
public:
    void transform_s_to_z() noexcept;

    float _sb[2]       = {1.f, 1.f};  // s-plane numerator b0, b1
    float _sa[2]       = {1.f, 1.f};  // s-plane denominator a0, a1
    float _sample_freq = 44100.f;     // Hz
    float _f0          = 1000.f;      // Hz
};

}  // namespace dsp
