#pragma once

#include "dsp/filter/Biquad.h"

namespace dsp
{

// Second-order filter designed in the s-plane,
// H(s) = (b0 + b1 s + b2 s^2) / (a0 + a1 s + a2 s^2) with s = j at _f0, brought to the z-plane
// by the bilinear transform prewarped at _f0. Owners write the s-plane coefficients, _f0 and
// _sample_freq, then transform; the filter memory is left alone.
class BiquadS : public Biquad
{
public:
    void transform_s_to_z() noexcept;
    // Single precision with a tangent polynomial: cheaper, accurate well below Nyquist.
    void transform_s_to_z_fast() noexcept;
    // Normalised s-plane frequency that the transform maps onto f (Hz).
    float wrap_freq_blt(float f) const noexcept;
    float wrap_freq_blt_fast(float f) const noexcept;

    float _sb[3]       = {1.f, 2.f, 1.f};  // s-plane numerator, s^0 s^1 s^2
    float _sa[3]       = {1.f, 2.f, 1.f};  // s-plane denominator, same order
    float _sample_freq = 44100.f;          // Hz
    float _f0          = 1000.f;           // Hz
};

}  // namespace dsp
