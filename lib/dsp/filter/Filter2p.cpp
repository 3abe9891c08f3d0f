/*
 * Designs the filter from its type and shape values, and refills a design cache when a lookup
 * misses. update_eq() sets the s-plane coefficients, then has the base class derive the z-plane
 * ones. update_eq_miss() runs that design and copies the results together with their inputs, as
 * raw bytes, into the cache, from which later filters with equal inputs load them.
 */
#include "dsp/filter/Filter2p.h"

#include <algorithm>
#include <cstddef>

namespace dsp
{

const char* const Filter2p::TYPE_NAME_0[Type_NBR_ELT] = {"Low-pass", "High-pass", "Resonator",
                                                         "Band-pass"};

// Designs from the member defaults, a resonator with gain 1 and Q 1: numerator equals denominator,
// so a new filter has unity gain.
Filter2p::Filter2p() noexcept { update_eq(); }

void Filter2p::update_eq() noexcept
{
    // Every type shares the denominator s^2 + s/Q + 1.
    const auto set_s = [this](float b0, float b1, float b2, float q)
    {
        _sb[0] = b0;
        _sb[1] = b1;
        _sb[2] = b2;
        _sa[0] = 1.f;
        _sa[1] = 1.f / q;
        _sa[2] = 1.f;
    };
    switch (_type)
    {
    case Type_LOW_PASS: set_s(1.f, 0.f, 0.f, std::max(_val_1, MIN_SHAPE_VAL)); break;
    case Type_HIGH_PASS: set_s(0.f, 0.f, 1.f, std::max(_val_1, MIN_SHAPE_VAL)); break;
    case Type_RESONATOR:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        // At s = j the terms s^2 + 1 cancel and the gain is _sb[1] / _sa[1]: gain 2 with Q 4 gives
        // 0.5 / 0.25 = 2.
        set_s(1.f, _val_1 / q, 1.f, q);
        break;
    }
    case Type_BAND_PASS:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        set_s(0.f, _val_1 / q, 0.f, q);
        break;
    }
    default: break;  // unknown type: keep the current design
    }
    // Also runs for an unknown type, so the kept s-plane coefficients still follow a new _f0 or
    // _sample_freq.
    transform_s_to_z();
}

void Filter2p::update_eq_miss(DesignCache& cache) noexcept
{
    // The byte runs that the design copies read and write.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Filter2p, _b) == 0 && offsetof(Filter2p, _a) == 12);
    // Bytes 24 to 43 belong to neither run and are not copied. Moving or adding a member stops the
    // build here instead of shifting the copies.
    static_assert(offsetof(Filter2p, _sb) == OFS_S && offsetof(Filter2p, _sa) == OFS_S + 12);
    static_assert(
        offsetof(Filter2p, _sample_freq) == OFS_KEY && offsetof(Filter2p, _f0) == OFS_KEY + 4 &&
        offsetof(Filter2p, _type) == OFS_KEY + 8 && offsetof(Filter2p, _val_1) == OFS_KEY + 12 &&
        offsetof(Filter2p, _val_2) == OFS_KEY + 16 && sizeof(Filter2p) == END);
    static_assert(sizeof(DesignCache::_s) == END - OFS_S);
#pragma GCC diagnostic pop
    update_eq();
    // An unknown type keeps the current design: not a function of these inputs.
    if (!has_known_type()) { return; }
    _mm_storeu_ps(cache._z, load_f(*this, 0));
    // Stores only 8 bytes, since _z has just two floats left after the first four.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cache._z + 4),
                     _mm_castps_si128(load_lo(*this, 16)));
    _mm_storeu_ps(cache._s, load_f(*this, OFS_S));
    _mm_storeu_ps(cache._s + 4, load_f(*this, OFS_S + 16));
    // Starts at index 7, not 8, so that four floats end exactly at the eleventh; f0 is written
    // twice with the same value.
    _mm_storeu_ps(cache._s + 7, load_f(*this, OFS_KEY + 4));
}

}  // namespace dsp
