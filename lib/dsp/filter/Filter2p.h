#pragma once

#include "dsp/filter/BiquadS.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <bit>
#include <cstdint>

namespace dsp
{

// Second-order filter of one of four types, designed in the s-plane from two shape values:
//   low-pass   1 / (s^2 + s/Q + 1)                       val_1 = Q
//   high-pass  s^2 / (s^2 + s/Q + 1)                     val_1 = Q
//   resonator  (s^2 + (G/Q) s + 1) / (s^2 + s/Q + 1)     val_1 = G (gain at f0), val_2 = Q
//   band-pass  (G/Q) s / (s^2 + s/Q + 1)                 val_1 = G (gain at f0), val_2 = Q
// Owners write _type, the shape values, _f0 and _sample_freq, then call update_eq(); the memory
// carries over so parameters can change between blocks.
class Filter2p : public BiquadS
{
public:
    enum Type : int32_t
    {
        Type_LOW_PASS = 0,
        Type_HIGH_PASS,
        Type_RESONATOR,
        Type_BAND_PASS,

        Type_NBR_ELT
    };

    static const char* const TYPE_NAME_0[Type_NBR_ELT];

    // Smallest Q or gain used by the design: a shape value of 0 would put an infinite
    // coefficient into the filter.
    static constexpr float MIN_SHAPE_VAL = 1e-6f;

    Filter2p() noexcept;

    void update_eq() noexcept;

    // The last design made through it: filters that often share their settings (the voices
    // following one LFO) design once per distinct setting. Owner's thread only.
    struct DesignCache
    {
        // The design as a filter holds it: _b and _a, then _sb to _val_2, whose last five
        // (rate, f0, type, shape values) are the key, compared by their bits. The key of a
        // new cache has type -1: only a known type is ever looked up.
        float _z[6]  = {};
        float _s[11] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, std::bit_cast<float>(int32_t(-1))};
    };
    // update_eq(), or the cache's coefficients when its design had the same type and the same
    // bits in both shape values, f0 and the rate: the same result either way.
    void update_eq(DesignCache& cache) noexcept
    {
        if (!has_known_type() || !matches(cache)) { update_eq_miss(cache); }
        else { store_coefs(Coefs(cache)); }
    }
    // update_eq(cache), then twin takes the whole design (copy_design_to()).
    void update_eq(DesignCache& cache, Filter2p& twin) noexcept
    {
        if (!has_known_type() || !matches(cache))
        {
            update_eq_miss(cache);
            copy_design_to(twin);
            return;
        }
        const Coefs c(cache);
        store_coefs(c);
        twin.store_coefs(c);
        store_f(twin, OFS_KEY, load_f(*this, OFS_KEY));
        store_f(twin, OFS_KEY + 4, load_f(*this, OFS_KEY + 4));
    }
    // Type, shape values, f0, rate and both planes' coefficients into dst; dst's memory stays.
    void copy_design_to(Filter2p& dst) const noexcept
    {
        store_f(dst, 0, load_f(*this, 0));
        store_lo(dst, 16, load_lo(*this, 16));
        store_f(dst, OFS_S, load_f(*this, OFS_S));
        store_f(dst, OFS_S + 16, load_f(*this, OFS_S + 16));
        store_f(dst, OFS_KEY + 4, load_f(*this, OFS_KEY + 4));
    }

    Type  _type  = Type_RESONATOR;
    float _val_1 = 1.f;
    float _val_2 = 1.f;

private:
    // The design is copied as two runs of bytes: _b, _a from the start (24 bytes), and _sb to
    // _val_2 from OFS_S (44 bytes), of which the last 20 from OFS_KEY are the design's inputs.
    static constexpr int OFS_S   = 44;
    static constexpr int OFS_KEY = 68;
    static constexpr int END     = 88;

    bool has_known_type() const noexcept { return uint32_t(_type) < uint32_t(Type_NBR_ELT); }
    bool matches(const DesignCache& cache) const noexcept
    {
        const __m128i k0 = _mm_castps_si128(load_f(*this, OFS_KEY));
        const __m128i k1 = _mm_castps_si128(load_f(*this, OFS_KEY + 4));
        const __m128i c0 = _mm_castps_si128(_mm_loadu_ps(cache._s + 6));
        const __m128i c1 = _mm_castps_si128(_mm_loadu_ps(cache._s + 7));
        const __m128i eq = _mm_and_si128(_mm_cmpeq_epi32(k0, c0), _mm_cmpeq_epi32(k1, c1));
        return _mm_movemask_epi8(eq) == 0xFFFF;
    }
    // A cache's coefficients in registers, for filters whose key equals the cache's.
    struct Coefs
    {
        __m128 z0, z1, s0, s1;  // _z[0-3], _z[4-5], _s[0-3], _s[4-5]
        explicit Coefs(const DesignCache& cache) noexcept
            : z0(_mm_loadu_ps(cache._z)), z1(load_lo(cache._z + 4)), s0(_mm_loadu_ps(cache._s)),
              s1(load_lo(cache._s + 4))
        {
        }
    };
    void store_coefs(const Coefs& c) noexcept
    {
        store_f(*this, 0, c.z0);
        store_lo(*this, 16, c.z1);
        store_f(*this, OFS_S, c.s0);
        store_lo(*this, OFS_S + 16, c.s1);
    }
    void update_eq_miss(DesignCache& cache) noexcept;

    static __m128 load_f(const Filter2p& f, int ofs) noexcept
    {
        return _mm_loadu_ps(
            reinterpret_cast<const float*>(reinterpret_cast<const char*>(&f) + ofs));
    }
    static __m128 load_lo(const float* p) noexcept
    {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static __m128 load_lo(const Filter2p& f, int ofs) noexcept
    {
        return load_lo(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&f) + ofs));
    }
    static void store_f(Filter2p& f, int ofs, __m128 v) noexcept
    {
        _mm_storeu_ps(reinterpret_cast<float*>(reinterpret_cast<char*>(&f) + ofs), v);
    }
    static void store_lo(Filter2p& f, int ofs, __m128 v) noexcept
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(reinterpret_cast<char*>(&f) + ofs),
                         _mm_castps_si128(v));
    }
};

}  // namespace dsp
