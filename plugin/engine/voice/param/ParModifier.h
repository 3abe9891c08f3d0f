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
        return modulate_mapped(_param_ptr->denormalize_val(u), m);
    }
    // modulate() with u's natural value v mapped already.
    double modulate_mapped(double v, float m) const noexcept
    {
        return clamp(v + double(m) * (double(A) / B));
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

// A parameter's natural value for the last base u mapped through it: mapped again only when u
// or the parameter changed, through next_ptr when given (another such map, e.g. one shared by
// the copies of all voices). For curves that depend on u alone (a power each, for the filter
// corners, resonances and gains): the same values as mapping every time. Owner's thread only.
// map_exp2() keeps the product with 2^x for the last x too: the copies of all voices of a
// master mostly see the same base and modulation in a block. Inputs compare by their bits.
struct LastBaseMap
{
    double map(const mppi::NormalizedParamInterface* param_ptr, float u,
               const LastBaseMap* next_ptr = nullptr) const noexcept
    {
        if (_param_ptr != param_ptr || std::bit_cast<uint32_t>(u) != _u_bits)
        {
            return remap(param_ptr, u, next_ptr);
        }
        return _val;
    }

    // map(param_ptr, u) * 2^x with the engine's fast exponential.
    double map_exp2(const mppi::NormalizedParamInterface* param_ptr, float u,
                    float x) const noexcept
    {
        if (_prod_param_ptr != param_ptr || prod_key(u, x) != _prod_key)
        {
            return remap_exp2(param_ptr, u, x);
        }
        return _prod;
    }

    // The changes, out of line: the callers' usual path then makes no call.
    [[gnu::noinline]] double remap(const mppi::NormalizedParamInterface* param_ptr, float u,
                                   const LastBaseMap* next_ptr) const noexcept
    {
        _val = (next_ptr != nullptr) ? next_ptr->map(param_ptr, u) : param_ptr->denormalize_val(u);
        _u_bits         = std::bit_cast<uint32_t>(u);
        _param_ptr      = param_ptr;
        _prod_param_ptr = nullptr;
        return _val;
    }
    [[gnu::noinline]] double remap_exp2(const mppi::NormalizedParamInterface* param_ptr, float u,
                                        float x) const noexcept
    {
        const double base = map(param_ptr, u);
        _prod             = base * double(fast_exp2(x));
        _prod_key         = prod_key(u, x);
        _prod_param_ptr   = param_ptr;
        return _prod;
    }

    // Both inputs' bits in one word: the usual path compares once.
    static uint64_t prod_key(float u, float x) noexcept
    {
        return uint64_t(std::bit_cast<uint32_t>(u)) | (uint64_t(std::bit_cast<uint32_t>(x)) << 32);
    }

    mutable const mppi::NormalizedParamInterface* _param_ptr = nullptr;
    mutable uint32_t                              _u_bits    = 0;
    mutable double                                _val       = 0.0;
    mutable double                                _prod      = 0.0;
    // _prod's parameter (null while there is none) and its inputs' bits (prod_key()).
    mutable const mppi::NormalizedParamInterface* _prod_param_ptr = nullptr;
    mutable uint64_t                              _prod_key       = 0;
};

// Multiplies by 2^(m A/B): m = 1 is A/B octaves for a frequency. Uses the engine's fast 2^x,
// exact at whole exponents. An LFO moves m every block while u stays: the base is kept mapped.
template <int A, int B> struct ParModMulExp : ParModBase
{
    double modulate(float u, float m) const noexcept
    {
        const float x = m * (float(A) / float(B));
        return clamp(_base.map(_param_ptr, u) * double(fast_exp2(x)));
    }
    // The same through a product map shared with other modifiers of this parameter.
    double modulate(float u, float m, const LastBaseMap& shared) const noexcept
    {
        return clamp(shared.map_exp2(_param_ptr, u, m * (float(A) / float(B))));
    }

    LastBaseMap _base;
};
