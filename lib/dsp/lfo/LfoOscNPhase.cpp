/*
 * Adds the whole part of a step position, divided by N, to a slow phase and takes the sine of the
 * sum. do_tick advances both; update_timing derives both rates, so it has to follow each change of
 * period, sample rate or variation.
 */
#include "dsp/lfo/LfoOscNPhase.h"

#include "basic/fnc.h"
#include "dsp/lfo/LfoApprox.h"

#include <cmath>

namespace dsp
{

void LfoOscNPhase::do_set_phase(double phase) noexcept
{
    _phase    = phase;
    // The phase spans N periods of R jumps each: phase 0.5 with R = 4 and N = 2 gives step
    // position 4.
    _step_pos = phase * _speed * _nbr_phases;
}

bool LfoOscNPhase::do_is_using_variation(int index) const noexcept
{
    return index == 0 || index == 1;
}

void LfoOscNPhase::do_set_variation(int index, float val) noexcept
{
    if (!do_is_using_variation(index)) { return; }
    _var_arr[index] = val;
    update_timing();
}

void LfoOscNPhase::do_tick(long nbr_spl) noexcept
{
    advance_phase(nbr_spl);
    _step_pos += static_cast<double>(nbr_spl) * _step_pos_step;
    if (_step_pos >= _nbr_phases) { _step_pos = std::fmod(_step_pos, _nbr_phases); }
}

float LfoOscNPhase::do_get_val() const noexcept
{
    double x = basic::floor_int(_step_pos) / static_cast<double>(_nbr_phases) + _phase;
    // A phase set just before holds a step position of up to R x N, so reduce fully, not once.
    if (x >= 1.0) { x -= basic::floor_int(x); }
    return lfo_sin(x);
}

void LfoOscNPhase::update_timing() noexcept
{
    _speed               = fast_pow2(8.f * _var_arr[0]);
    _nbr_phases          = basic::round_int(6.f * _var_arr[1] + 2.f);
    const double spl_per = static_cast<double>(get_period() * get_sample_freq());
    // Replaces the step the base class has just stored, which leaves out N.
    set_step(1.0 / (_nbr_phases * spl_per));
    _step_pos_step = _speed / spl_per;
}

}  // namespace dsp
