#pragma once

// The eight-at-a-time loop of Interpolator::CubicHermite::interpolate_block_avx2(), for that
// kernel and for callers compiled for AVX2 that run it in line (no call per player).

#include <immintrin.h>

#include <cstdint>

namespace dsp
{

namespace hermite_avx2
{

__attribute__((target("avx2"))) inline __m256i half_to_zero_8(__m256i x) noexcept
{
    return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 31)), 1);
}

// floor(x * f / 2^32), as the SSE2 kernel's mul_frac, eight lanes. The high words of the even
// and odd products are joined by a blend: no mask to build at each call.
__attribute__((target("avx2"))) inline __m256i mul_frac_8(__m256i x, __m256i f,
                                                          __m256i f_odd) noexcept
{
    const __m256i even = _mm256_mul_epu32(x, f);
    const __m256i odd  = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), f_odd);
    const __m256i hi   = _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
    return _mm256_sub_epi32(hi, _mm256_and_si256(f, _mm256_srai_epi32(x, 31)));
}

__attribute__((target("avx2"))) inline __m128i load_taps(const int16_t* table_ptr,
                                                         int64_t        p) noexcept
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table_ptr + int32_t(p >> 32) - 1));
}

// The taps of p and of p + s, interleaved per tap; p moves on two steps.
__attribute__((target("avx2"))) inline __m128i next_tap_pair(const int16_t* table_ptr, uint64_t& p,
                                                             uint64_t s) noexcept
{
    const __m128i v0 = load_taps(table_ptr, int64_t(p));
    p += s;
    // One register stepped in turn: the compiler would otherwise set up one per position of
    // the group at each call.
    __asm__("" : "+r"(p));
    const __m128i v1 = load_taps(table_ptr, int64_t(p));
    p += s;
    __asm__("" : "+r"(p));
    return _mm_unpacklo_epi16(v0, v1);
}

// The fractions of a group's eight positions (the low words of p, p + s, ... p + 7 s) and
// their step over a group (wrap-around on both sides), from the low words of p and s in every
// lane. A caller may broadcast them straight from memory.
struct Fracs
{
    __m256i _f;
    __m256i _step;
};

__attribute__((target("avx2"), always_inline)) inline Fracs make_fracs(__m256i p_lo,
                                                                       __m256i s_lo) noexcept
{
    return {_mm256_add_epi32(p_lo,
                             _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), s_lo)),
            _mm256_slli_epi32(s_lo, 3)};
}

// nbr_grp > 0 groups of eight samples from the 32.32 position p stepped by s, into dst_ptr,
// which moves on past them, fr from make_fracs() of p and s; returns the position after them.
__attribute__((target("avx2"), always_inline)) inline uint64_t
run_groups_from(const int16_t* table_ptr, uint64_t p, uint64_t s, Fracs fr, int32_t*& dst_ptr,
                long nbr_grp) noexcept
{
    const __m256i f_step = fr._step;
    __m256i       f      = fr._f;
    long n = nbr_grp;
    do
    {
        // Taps t[-1] .. t[2] of each position, gathered per tap as the SSE2 kernel does for
        // four, then the two halves joined and widened to 32 bits. One running position: no
        // set-up of eight of them per call.
        const __m128i t01   = next_tap_pair(table_ptr, p, s);
        const __m128i t23   = next_tap_pair(table_ptr, p, s);
        const __m128i t45   = next_tap_pair(table_ptr, p, s);
        const __m128i t67   = next_tap_pair(table_ptr, p, s);
        const __m128i lo_a  = _mm_unpacklo_epi32(t01, t23);  // xm 0-3, x0 0-3
        const __m128i hi_a  = _mm_unpackhi_epi32(t01, t23);  // x1 0-3, x2 0-3
        const __m128i lo_b  = _mm_unpacklo_epi32(t45, t67);
        const __m128i hi_b  = _mm_unpackhi_epi32(t45, t67);
        const __m256i xm    = _mm256_cvtepi16_epi32(_mm_unpacklo_epi64(lo_a, lo_b));
        const __m256i x0    = _mm256_cvtepi16_epi32(_mm_unpackhi_epi64(lo_a, lo_b));
        const __m256i x1    = _mm256_cvtepi16_epi32(_mm_unpacklo_epi64(hi_a, hi_b));
        const __m256i x2    = _mm256_cvtepi16_epi32(_mm_unpackhi_epi64(hi_a, hi_b));
        const __m256i f_odd = _mm256_srli_epi64(f, 32);
        const __m256i c     = half_to_zero_8(_mm256_sub_epi32(x1, xm));
        const __m256i h     = half_to_zero_8(_mm256_sub_epi32(x2, x0));
        const __m256i w     = _mm256_sub_epi32(x0, x1);
        const __m256i a = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(w, w), c), h);
        const __m256i b = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_add_epi32(c, w)), a);
        const __m256i r1 = _mm256_add_epi32(b, mul_frac_8(a, f, f_odd));
        const __m256i r2 = _mm256_add_epi32(c, mul_frac_8(r1, f, f_odd));
        const __m256i y  = _mm256_add_epi32(x0, mul_frac_8(r2, f, f_odd));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst_ptr), y);
        dst_ptr += 8;
        // Kept as it runs rather than worked out again after the loop from a saved start.
        __asm__("" : "+r"(dst_ptr));
        f = _mm256_add_epi32(f, f_step);
    } while (--n != 0);  // n >= 1 at the start: no sign to test
    return p;
}

// nbr_grp groups of eight samples from the 32.32 position p stepped by s, into dst_ptr, which
// moves on past them; returns the position after them. SOME_FLAG: the caller knows nbr_grp > 0.
template <bool SOME_FLAG = false>
__attribute__((target("avx2"), always_inline)) inline uint64_t
run_groups(const int16_t* table_ptr, uint64_t p, uint64_t s, int32_t*& dst_ptr,
           long nbr_grp) noexcept
{
    if (!SOME_FLAG && nbr_grp <= 0) { return p; }
    const Fracs fr = make_fracs(_mm256_set1_epi32(int32_t(uint32_t(p))),
                                _mm256_set1_epi32(int32_t(uint32_t(s))));
    return run_groups_from(table_ptr, p, s, fr, dst_ptr, nbr_grp);
}

}  // namespace hermite_avx2

}  // namespace dsp
