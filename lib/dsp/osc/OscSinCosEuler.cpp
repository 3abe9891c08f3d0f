/*
 * Turns frequency and sample rate into the angle per sample; either setter recomputes it, so they
 * can be called in any order.
 */
#include "dsp/osc/OscSinCosEuler.h"

#include <numbers>

namespace dsp
{

void OscSinCosEuler::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    update_step();
}

void OscSinCosEuler::set_freq(float f) noexcept
{
    _freq = f;
    update_step();
}

void OscSinCosEuler::update_step() noexcept
{
    // 441 Hz at 44100 Hz gives about 0.0628 radians.
    set_step(2.0 * std::numbers::pi * static_cast<double>(_freq) /
             static_cast<double>(_sample_freq));
}

}  // namespace dsp
