/*
 * Reads a sine at a steadily moving phase plus an offset that random events shape. Each tick
 * either counts towards the next event or moves the running one and recomputes the offset from its
 * position; do_get_val then adds that offset to the phase. The random state advances only when an
 * event starts.
 */
#include "dsp/lfo/LfoOscChaosin.h"

#include "basic/fnc.h"
#include "dsp/lfo/LfoApprox.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

LfoOscChaosin::LfoOscChaosin() noexcept
{
    _seed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&_seed));
}

// The wait before an event is two thirds of a period.
void LfoOscChaosin::update_timing() noexcept
{
    // Restarts the wait, while a running event keeps its old speed. 1 s at 44100 Hz gives 29400
    // samples.
    _wait_len = basic::round_int(static_cast<double>(get_period() * get_sample_freq()) * 2 / 3);
    _wait_cnt = 0;
}

void LfoOscChaosin::do_tick(long nbr_spl) noexcept
{
    advance_phase(nbr_spl);

    // Samples that move the event; in the call where the wait ends, the whole call does.
    long evt_len = nbr_spl;
    if (!_active_flag)
    {
        _wait_cnt += static_cast<int>(std::min<long>(_wait_len - _wait_cnt, nbr_spl));
        if (_wait_cnt >= _wait_len) { start_event(); }
        else { evt_len = 0; }
    }
    if (!_active_flag) { return; }

    _x += static_cast<float>(evt_len) * _x_step;
    if (_x > 1.f)
    {
        end_event();
        return;
    }
    // Runs from 0 at _x = -1 to 1 at _x = 1. A whole period equals none, so dropping the offset
    // afterwards causes no jump.
    if (_kind == EventKind_SCURVE) { _offset = (3.f - _x * _x) * _x * 0.25f + 0.5f; }
    else
    {
        const float u = 1.f - _x * _x;
        _offset       = u * u * _bump_height;
    }
    if (_neg_flag != 0) { _offset = -_offset; }
}

float LfoOscChaosin::do_get_val() const noexcept
{
    // The added 1 keeps x non-negative for offsets down to -1.
    double x = 1.0 + _offset + _phase;
    if (x >= 1.0) { x -= std::floor(x); }
    return lfo_sin(x);
}

// Seed 1 too, so that a cleared module repeats its events.
void LfoOscChaosin::do_clear_buffers() noexcept
{
    end_event();
    _seed = 1;
}

void LfoOscChaosin::start_event() noexcept
{
    _wait_cnt    = 0;
    _active_flag = true;

    const float e   = 4.f * static_cast<float>(draw()) * 4.656612873e-10f - 2.f;  // 2^-31
    const float dur = fast_pow2(e);                                               // in periods
    _x              = -1.f;
    _x_step         = 2.f / (get_period() * get_sample_freq() * dur);

    // 80 of the 256 low-byte values pick the S-curve.
    _kind = ((draw() & 0xFF) <= 79) ? EventKind_SCURVE : EventKind_BUMP;
    if (_kind == EventKind_BUMP)
    {
        const float u = static_cast<float>(draw()) * 4.656612873e-10f;
        _bump_height  = u * u;
    }
    // A backward S-curve shorter than a period would on average outrun the phase's own advance.
    if (_kind == EventKind_SCURVE && dur < 1.f) { _neg_flag = 0; }
    else { _neg_flag = static_cast<int>(draw() & 1); }
}

void LfoOscChaosin::end_event() noexcept
{
    _active_flag = false;
    _wait_cnt    = 0;
    _x           = 0.f;
    _x_step      = 0.f;
    _offset      = 0.f;
}

std::uint32_t LfoOscChaosin::draw() noexcept
{
    _seed = lfo_rand_next(_seed);
    return _seed;
}

}  // namespace dsp
