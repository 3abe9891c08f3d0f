#pragma once

namespace dsp
{

// One-pole low-pass for noise drawn once every 256 samples: cut-off 1 / period, at most 0.4375
// times the draw rate, and an input scale that keeps the output level roughly independent of the
// period. The scale includes 2^-30, the size of one raw generator value.
struct LfoNoiseFilter
{
    float coef  = 0.f;
    float scale = 0.f;

    static LfoNoiseFilter compute(float sample_freq, float period) noexcept;
};

}  // namespace dsp
