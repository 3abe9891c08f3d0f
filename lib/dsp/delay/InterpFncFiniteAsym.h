#pragma once

#include <immintrin.h>

#include <cmath>
#include <mutex>

namespace dsp
{

// F approximated on [LO, HI] by one cubic Hermite piece per unit segment, built once per
// instance of the template and never freed; F's end values outside. The coefficients are for
// the global abscissa, so a lookup is a truncation and one cubic: no tanh or atan per sample.
// F is a default-constructible functor, double operator()(double) const.
template <int LO, int HI, class F> class InterpFncFiniteAsym
{
    static_assert(LO < HI);

public:
    static constexpr int NBR_SEG = HI - LO;

    // Builds the table; later calls return at once. Call before audio starts.
    static void init_coef();

    static float process_sample(float x) noexcept
    {
        // Segment floor(x - LO), compared as float before the conversion so that huge inputs
        // and NaN never reach an out-of-range integer conversion.
        const float t = x + float(1 - LO);
        if (!(t >= 1.f)) { return _val_minus_inf; }
        if (t >= float(NBR_SEG + 1)) { return _val_plus_inf; }
        const float* c = _coef[int(t) - 1];
        return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
    }

    // process_sample() on four values, each lane with the same operations and results.
    static __m128 process_4(__m128 x) noexcept
    {
        const __m128 one    = _mm_set1_ps(1.f);
        const __m128 t      = _mm_add_ps(x, _mm_set1_ps(float(1 - LO)));
        const __m128 in_lo  = _mm_cmpge_ps(t, one);  // false for NaN
        const __m128 above  = _mm_cmpge_ps(t, _mm_set1_ps(float(NBR_SEG + 1)));
        // Segments of the lanes outside the table are clamped here and their results replaced
        // below; max() gives 1 for NaN.
        const __m128 t_seg  = _mm_min_ps(_mm_max_ps(t, one), _mm_set1_ps(float(NBR_SEG)));
        alignas(16) int32_t seg_arr[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(seg_arr), _mm_cvttps_epi32(t_seg));
        __m128 c0 = _mm_loadu_ps(_coef[seg_arr[0] - 1]);
        __m128 c1 = _mm_loadu_ps(_coef[seg_arr[1] - 1]);
        __m128 c2 = _mm_loadu_ps(_coef[seg_arr[2] - 1]);
        __m128 c3 = _mm_loadu_ps(_coef[seg_arr[3] - 1]);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);  // now c_k holds coefficient k of each lane
        __m128 y = _mm_add_ps(_mm_mul_ps(c3, x), c2);
        y        = _mm_add_ps(_mm_mul_ps(y, x), c1);
        y        = _mm_add_ps(_mm_mul_ps(y, x), c0);
        y        = _mm_or_ps(_mm_and_ps(in_lo, y),
                             _mm_andnot_ps(in_lo, _mm_set1_ps(_val_minus_inf)));
        return _mm_or_ps(_mm_and_ps(above, _mm_set1_ps(_val_plus_inf)), _mm_andnot_ps(above, y));
    }

    // process_sample() on eight values in AVX2, each lane with the same operations and
    // results; only where the processor has AVX2, for tables of at most eight segments. The
    // table, end values and bounds are read as laid out in memory, one register each: a short
    // run of calls pays no set-up and no spill of a preloaded table.
    __attribute__((target("avx2"))) static __m256 process_8(__m256 x) noexcept
    {
        static_assert(NBR_SEG <= 8, "one segment per lane of a register");
        const __m256  one    = _mm256_load_ps(_bound_lanes[0]);
        const __m256  t      = _mm256_add_ps(x, _mm256_load_ps(_bound_lanes[1]));
        const __m256  out_lo = _mm256_cmp_ps(t, one, _CMP_NGE_UQ);  // true for NaN
        const __m256  above  = _mm256_cmp_ps(t, _mm256_load_ps(_bound_lanes[2]), _CMP_GE_OQ);
        const __m256  t_seg =
            _mm256_min_ps(_mm256_max_ps(t, one), _mm256_load_ps(_bound_lanes[3]));
        const __m256i seg   = _mm256_sub_epi32(_mm256_cvttps_epi32(t_seg), _mm256_set1_epi32(1));
        const __m256  c0    = _mm256_permutevar8x32_ps(_mm256_load_ps(_coef_lanes[0]), seg);
        const __m256  c1    = _mm256_permutevar8x32_ps(_mm256_load_ps(_coef_lanes[1]), seg);
        const __m256  c2    = _mm256_permutevar8x32_ps(_mm256_load_ps(_coef_lanes[2]), seg);
        const __m256  c3    = _mm256_permutevar8x32_ps(_mm256_load_ps(_coef_lanes[3]), seg);
        __m256        y     = _mm256_add_ps(_mm256_mul_ps(c3, x), c2);
        y                   = _mm256_add_ps(_mm256_mul_ps(y, x), c1);
        y                   = _mm256_add_ps(_mm256_mul_ps(y, x), c0);
        y                   = _mm256_blendv_ps(y, _mm256_load_ps(_val_lanes[0]), out_lo);
        return _mm256_blendv_ps(y, _mm256_load_ps(_val_lanes[1]), above);
    }

    static inline float _coef[NBR_SEG][4] = {};
    alignas(32) static inline float _coef_lanes[4][8] = {};  // _coef transposed, zero-padded
    alignas(32) static inline float _val_lanes[2][8]  = {};  // F(LO), F(HI) in every lane
    // 1, 1 - LO, NBR_SEG + 1 and NBR_SEG in every lane. Not const: the compiler then reads them
    // where they are used instead of holding them in registers across the caller's loops.
    alignas(32) static inline float _bound_lanes[4][8] = {
        {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f},
        {float(1 - LO), float(1 - LO), float(1 - LO), float(1 - LO), float(1 - LO),
         float(1 - LO), float(1 - LO), float(1 - LO)},
        {float(NBR_SEG + 1), float(NBR_SEG + 1), float(NBR_SEG + 1), float(NBR_SEG + 1),
         float(NBR_SEG + 1), float(NBR_SEG + 1), float(NBR_SEG + 1), float(NBR_SEG + 1)},
        {float(NBR_SEG), float(NBR_SEG), float(NBR_SEG), float(NBR_SEG), float(NBR_SEG),
         float(NBR_SEG), float(NBR_SEG), float(NBR_SEG)}};
    static inline float _val_minus_inf    = 0.f;  // F(LO)
    static inline float _val_plus_inf     = 0.f;  // F(HI)
    static inline bool  _coef_init_flag   = false;

private:
    static inline std::once_flag _once;
};

template <int LO, int HI, class F> void InterpFncFiniteAsym<LO, HI, F>::init_coef()
{
    std::call_once(_once,
                   []()
                   {
                       const F fnc{};
                       double  y_arr[NBR_SEG + 1];
                       double  d_arr[NBR_SEG + 1];
                       for (int i = 0; i <= NBR_SEG; ++i)
                       {
                           const double k = LO + i;
                           y_arr[i]       = fnc(k);
                           d_arr[i]       = (fnc(k + 1.0 / 2048) - fnc(k - 1.0 / 2048)) * 1024;
                       }
                       _val_minus_inf = float(fnc(double(LO)));
                       _val_plus_inf  = float(fnc(double(HI)));
                       for (int i = 0; i < NBR_SEG; ++i)
                       {
                           const double k  = LO + i;
                           const double dy = y_arr[i + 1] - y_arr[i];
                           const double a3 = d_arr[i] + d_arr[i + 1] - 2 * dy;
                           const double a2 = 3 * dy - 2 * d_arr[i] - d_arr[i + 1];
                           _coef[i][3]     = float(a3);
                           _coef[i][2]     = float(a2 - 3 * a3 * k);
                           _coef[i][1]     = float(d_arr[i] - 2 * a2 * k + 3 * a3 * k * k);
                           _coef[i][0] =
                               float(y_arr[i] - d_arr[i] * k + a2 * k * k - a3 * k * k * k);
                       }
                       if constexpr (NBR_SEG <= 8)
                       {
                           for (int k = 0; k < 4; ++k)
                           {
                               for (int i = 0; i < NBR_SEG; ++i) { _coef_lanes[k][i] = _coef[i][k]; }
                           }
                           for (int i = 0; i < 8; ++i)
                           {
                               _val_lanes[0][i] = _val_minus_inf;
                               _val_lanes[1][i] = _val_plus_inf;
                           }
                       }
                       _coef_init_flag = true;
                   });
}

}  // namespace dsp
