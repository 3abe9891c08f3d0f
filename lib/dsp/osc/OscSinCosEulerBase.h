#pragma once

#include <xmmintrin.h>

#include <cmath>

namespace dsp
{

// Sine and cosine by complex rotation: two multiply-adds per sample instead of a library call.
// Rounding lets the radius drift slowly, so owners renormalise once per block. Plain value type:
// arrays of them are built by default construction.
class OscSinCosEulerBase
{
public:
    void set_step(double angle) noexcept;  // radians per sample; the position is kept
    void clear_buffers() noexcept
    {
        _cos = 1.f;
        _sin = 0.f;
    }
    void set_pos(float c, float s) noexcept
    {
        _cos = c;
        _sin = s;
    }

    float get_cos() const noexcept { return _cos; }
    float get_sin() const noexcept { return _sin; }
    float get_step_cos() const noexcept { return _step_cos; }
    float get_step_sin() const noexcept { return _step_sin; }
    // cos, sin, step cos and step sin in one vector, for owners that turn several side by side.
    __m128 get_state() const noexcept { return _mm_loadu_ps(&_cos); }

    // One sample forward.
    void rotate() noexcept
    {
        const float c = _cos * _step_cos - _sin * _step_sin;
        const float s = _cos * _step_sin + _sin * _step_cos;
        _cos          = c;
        _sin          = s;
    }

    // Back onto the unit circle; call once per block. Inline: it runs for every sub and block.
    void normalize() noexcept
    {
        // The SSE root: std::sqrt's rounding without its errno path (the sum is never negative).
        const float r = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(_cos * _cos + _sin * _sin)));
        _cos /= r;
        _sin /= r;
    }

private:
    float _cos      = 1.f;
    float _sin      = 0.f;
    float _step_cos = 1.f;  // cos and sin of the angle per sample
    float _step_sin = 0.f;
};
static_assert(sizeof(OscSinCosEulerBase) == 4 * sizeof(float), "the state in one vector");

}  // namespace dsp
