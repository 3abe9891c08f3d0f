#pragma once

#include "engine/FastExp2.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <bit>
#include <cstdint>

class FullZdmParamBase;

// How a full parameter combines its smoothed normalised value u with the modulation m (LFO +
// envelope + MIDI, normalised units). Each returns the natural value, kept inside the bounds.
struct ParModBase
{
    FullZdmParamBase*               _owner_ptr = nullptr;
    mppi::NormalizedParamInterface* _param_ptr = nullptr;
    double                          _min_val   = 0.0;
    double                          _max_val   = 0.0;

    // Below the lower bound (and NaN) gives the lower bound.
    double clamp(double val) const noexcept
    {
        if (!(val >= _min_val)) { return _min_val; }
        return (val > _max_val) ? _max_val : val;
    }
};

// Adds m A/B in natural units: A/B scales a normalised swing to the parameter's range.
template <int A, int B> struct ParModAdditive : ParModBase
{
    double modulate(float u, float m) const noexcept
    {
        return clamp(_param_ptr->denormalize_val(u) + double(m) * (double(A) / B));
    }
};

// Adds m A/B in normalised units, so the parameter's curve applies to the modulation too.
template <int A, int B> struct ParModAdditiveNorm : ParModBase
{
    double modulate(float u, float m) const noexcept
    {
        float n = u + m * (float(A) / float(B));
        n       = (n > 1.f) ? 1.f : (n >= 0.f) ? n : 0.f;
        return _param_ptr->denormalize_val(n);
    }
};

// Multiplies by 2^(m A/B): m = 1 is A/B octaves for a frequency. Uses the engine's fast 2^x,
// exact at whole exponents.
// The base's natural value is mapped again only when u (or the parameter) changed: an LFO moves
// m every block while u stays, and the curves of these parameters (filter corners and
// resonances, a power each) depend on u alone. Same values as mapping every time.
template <int A, int B> struct ParModMulExp : ParModBase
{
    double modulate(float u, float m) const noexcept
    {
        const float x = m * (float(A) / float(B));
        return clamp(map_base(u) * double(fast_exp2(x)));
    }

    double map_base(float u) const noexcept
    {
        const uint32_t bits = std::bit_cast<uint32_t>(u);
        if (_base_param_ptr != _param_ptr || bits != _base_u_bits)
        {
            _base_val       = _param_ptr->denormalize_val(u);
            _base_u_bits    = bits;
            _base_param_ptr = _param_ptr;
        }
        return _base_val;
    }

    // Owner's thread only, like modulate().
    mutable const mppi::NormalizedParamInterface* _base_param_ptr = nullptr;
    mutable uint32_t                              _base_u_bits    = 0;
    mutable double                                _base_val       = 0.0;
};
