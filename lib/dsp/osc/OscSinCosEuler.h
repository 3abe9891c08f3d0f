#pragma once

#include "dsp/osc/OscSinCosEulerBase.h"

namespace dsp
{

// Rotation oscillator set up by frequency. The owner reads cosine and sine, calls rotate() once
// per sample and normalize() after each block.
class OscSinCosEuler : public OscSinCosEulerBase
{
public:
    OscSinCosEuler() noexcept { update_step(); }
    ~OscSinCosEuler() = default;

    void  set_sample_freq(float fs) noexcept;  // Hz, > 0
    void  set_freq(float f) noexcept;          // Hz
    float get_sample_freq() const noexcept { return _sample_freq; }
    float get_freq() const noexcept { return _freq; }

private:
    void update_step() noexcept;

    float _sample_freq = 44100.f;
    float _freq        = 0.f;
};

}  // namespace dsp
