#pragma once

#include "basic/FixedPoint.h"
#include "dsp/mix/Avx2.h"

#include <emmintrin.h>

#include <cstdint>

namespace dsp
{

struct Interpolator
{
    // Catmull-Rom cubic through t[i - 1] .. t[i + 2] in integer arithmetic, at the fraction of a
    // 32.32 position: exact at integer positions, no floating point in the sample loop.
    struct CubicHermite
    {
        template <typename T>
        static int interpolate(const T* table_ptr, basic::FixedPoint pos) noexcept
        {
            const T*      t  = table_ptr + pos.get_int_val();
            const int64_t f  = pos.get_frac_val();
            const int32_t xm = t[-1];
            const int32_t x0 = t[0];
            const int32_t x1 = t[1];
            const int32_t x2 = t[2];
            const int32_t c  = (x1 - xm) / 2;  // truncated toward zero
            const int32_t h  = (x2 - x0) / 2;
            const int32_t w  = x0 - x1;
            const int32_t a  = 2 * w + c + h;
            const int32_t b  = -(c + w) - a;
            // floor(x * f / 2^32), exact: the arithmetic shift rounds down
            const auto mf = [f](int64_t x) { return static_cast<int32_t>((x * f) >> 32); };
            return x0 + mf(int64_t(c) + mf(int64_t(b) + mf(a)));
        }

        // interpolate() at pos, pos + step, ... for nbr_spl samples of a 16-bit table with the
        // same integer steps, so the same results: eight at a time in AVX2 where the processor
        // has it, else four at a time in SSE2. Returns the position after the block.
        static basic::FixedPoint interpolate_block(const int16_t* table_ptr, basic::FixedPoint pos,
                                                   basic::FixedPoint step, int32_t dst_ptr[],
                                                   long nbr_spl) noexcept
        {
            if (has_avx2() && nbr_spl >= 8)
            {
                return interpolate_block_avx2(table_ptr, pos, step, dst_ptr, nbr_spl);
            }
            return interpolate_block_sse2(table_ptr, pos, step, dst_ptr, nbr_spl);
        }

        // The two kernels on their own, for tests and benchmarks; the AVX2 one only where
        // has_avx2() is true.
        static bool              has_avx2() noexcept { return dsp::has_avx2(); }
        static basic::FixedPoint interpolate_block_avx2(const int16_t* table_ptr,
                                                        basic::FixedPoint pos,
                                                        basic::FixedPoint step, int32_t dst_ptr[],
                                                        long nbr_spl) noexcept;
        static basic::FixedPoint interpolate_block_sse2(const int16_t* table_ptr,
                                                        basic::FixedPoint pos,
                                                        basic::FixedPoint step, int32_t dst_ptr[],
                                                        long nbr_spl) noexcept
        {
            const int64_t s = step.get_raw();
            int64_t       p = pos.get_raw();
            long          i = 0;
            for (; i + 4 <= nbr_spl; i += 4)
            {
                const int64_t p0 = p;
                const int64_t p1 = int64_t(uint64_t(p0) + uint64_t(s));
                const int64_t p2 = int64_t(uint64_t(p1) + uint64_t(s));
                const int64_t p3 = int64_t(uint64_t(p2) + uint64_t(s));
                p                = int64_t(uint64_t(p3) + uint64_t(s));
                // Taps t[-1] .. t[2] of each position, then one register per tap.
                const __m128i v0  = load_taps(table_ptr, p0);
                const __m128i v1  = load_taps(table_ptr, p1);
                const __m128i v2  = load_taps(table_ptr, p2);
                const __m128i v3  = load_taps(table_ptr, p3);
                const __m128i t01 = _mm_unpacklo_epi16(v0, v1);
                const __m128i t23 = _mm_unpacklo_epi16(v2, v3);
                const __m128i lo  = _mm_unpacklo_epi32(t01, t23);
                const __m128i hi  = _mm_unpackhi_epi32(t01, t23);
                const __m128i xm  = _mm_srai_epi32(_mm_unpacklo_epi16(lo, lo), 16);
                const __m128i x0  = _mm_srai_epi32(_mm_unpackhi_epi16(lo, lo), 16);
                const __m128i x1  = _mm_srai_epi32(_mm_unpacklo_epi16(hi, hi), 16);
                const __m128i x2  = _mm_srai_epi32(_mm_unpackhi_epi16(hi, hi), 16);
                const __m128i f   = _mm_set_epi32(int32_t(uint32_t(p3)), int32_t(uint32_t(p2)),
                                                  int32_t(uint32_t(p1)), int32_t(uint32_t(p0)));
                const __m128i f_odd = _mm_srli_epi64(f, 32);
                const __m128i c     = half_to_zero(_mm_sub_epi32(x1, xm));
                const __m128i h     = half_to_zero(_mm_sub_epi32(x2, x0));
                const __m128i w     = _mm_sub_epi32(x0, x1);
                const __m128i a =
                    _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(w, w), c), h);
                const __m128i b =
                    _mm_sub_epi32(_mm_sub_epi32(_mm_setzero_si128(), _mm_add_epi32(c, w)), a);
                const __m128i r1 = _mm_add_epi32(b, mul_frac(a, f, f_odd));
                const __m128i r2 = _mm_add_epi32(c, mul_frac(r1, f, f_odd));
                const __m128i y  = _mm_add_epi32(x0, mul_frac(r2, f, f_odd));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_ptr + i), y);
            }
            // At most three left; saying so keeps the compiler from reasoning about a tail
            // as long as the address space.
            const long rem = (nbr_spl > i) ? (nbr_spl - i) & 3 : 0;
            for (long k = 0; k < rem; ++k)
            {
                dst_ptr[i + k] = interpolate(table_ptr, basic::FixedPoint::from_raw(p));
                p              = int64_t(uint64_t(p) + uint64_t(s));
            }
            return basic::FixedPoint::from_raw(p);
        }

    private:
        static __m128i load_taps(const int16_t* table_ptr, int64_t p) noexcept
        {
            return _mm_loadl_epi64(
                reinterpret_cast<const __m128i*>(table_ptr + int32_t(p >> 32) - 1));
        }
        // x / 2 truncated toward zero, as int32 division.
        static __m128i half_to_zero(__m128i x) noexcept
        {
            return _mm_srai_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 31)), 1);
        }
        // floor(x * f / 2^32) for signed x and unsigned f: the unsigned high word, less f where
        // x is negative (x as unsigned is x + 2^32 there).
        static __m128i mul_frac(__m128i x, __m128i f, __m128i f_odd) noexcept
        {
            const __m128i even = _mm_mul_epu32(x, f);
            const __m128i odd  = _mm_mul_epu32(_mm_srli_epi64(x, 32), f_odd);
            const __m128i hi   = _mm_or_si128(
                _mm_srli_epi64(even, 32),
                _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
            return _mm_sub_epi32(hi, _mm_and_si128(f, _mm_srai_epi32(x, 31)));
        }
    };
};

}  // namespace dsp
