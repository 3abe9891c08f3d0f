#include "dsp/fft/FFTReal.h"

#include "dsp/fft/Float4Io.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <type_traits>

namespace dsp
{

namespace
{

// Access to the values of a butterfly pass, one at a time or four neighbours at a time: fwd()
// and put() at p, p + 1, ..., rev() and put_rev() at p, p - 1, ... The same expression then
// serves both, each lane doing what the scalar form does for its index (SSE2 arithmetic is that
// of the scalar code: no fused operations), so the results are the same bits.
template <class T> struct ScalarLanes
{
    static T    fwd(const T* p) noexcept { return *p; }
    static T    rev(const T* p) noexcept { return *p; }
    static void put(T* p, T x) noexcept { *p = x; }
    static void put_rev(T* p, T x) noexcept { *p = x; }
};

struct F4
{
    __m128    v;
    friend F4 operator+(F4 a, F4 b) noexcept { return {_mm_add_ps(a.v, b.v)}; }
    friend F4 operator-(F4 a, F4 b) noexcept { return {_mm_sub_ps(a.v, b.v)}; }
    friend F4 operator*(F4 a, F4 b) noexcept { return {_mm_mul_ps(a.v, b.v)}; }
    friend F4 operator*(F4 a, float b) noexcept { return {_mm_mul_ps(a.v, _mm_set1_ps(b))}; }
    friend F4 operator*(float a, F4 b) noexcept { return {_mm_mul_ps(_mm_set1_ps(a), b.v)}; }
};

template <class V, class T> V splat(T x) noexcept
{
    if constexpr (std::is_same_v<V, F4>) { return F4{_mm_set1_ps(x)}; }
    else { return V(x); }
}

// body(dst, src) on every group of G values; for float, four groups at a time through a
// transposition, value k of the four groups in the lanes of one vector, so that each lane
// does what the scalar form does for its group.
template <long G, class T, class Body>
[[gnu::always_inline]] inline void by_groups(T dst_ptr[], const T src_ptr[], long len,
                                             Body body) noexcept
{
    long i = 0;
    if constexpr (std::is_same_v<T, float>)
    {
        for (; i + 4 * G <= len; i += 4 * G)
        {
            F4 s[G];
            F4 t[G] = {};
            for (long k = 0; k < G; k += 4)
            {
                __m128 r0 = load4(src_ptr + i + k);
                __m128 r1 = load4(src_ptr + i + G + k);
                __m128 r2 = load4(src_ptr + i + 2 * G + k);
                __m128 r3 = load4(src_ptr + i + 3 * G + k);
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                s[k]     = {r0};
                s[k + 1] = {r1};
                s[k + 2] = {r2};
                s[k + 3] = {r3};
            }
            body(t, s);
            for (long k = 0; k < G; k += 4)
            {
                __m128 r0 = t[k].v;
                __m128 r1 = t[k + 1].v;
                __m128 r2 = t[k + 2].v;
                __m128 r3 = t[k + 3].v;
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                store4(dst_ptr + i + k, r0);
                store4(dst_ptr + i + G + k, r1);
                store4(dst_ptr + i + 2 * G + k, r2);
                store4(dst_ptr + i + 3 * G + k, r3);
            }
        }
    }
    for (; i < len; i += G) { body(dst_ptr + i, src_ptr + i); }
}

struct SseLanes
{
    static __m128 reverse(__m128 x) noexcept
    {
        return _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
    }
    static F4   fwd(const float* p) noexcept { return {load4(p)}; }
    static F4   rev(const float* p) noexcept { return {reverse(load4(p - 3))}; }
    static void put(float* p, F4 x) noexcept { store4(p, x.v); }
    static void put_rev(float* p, F4 x) noexcept { store4(p - 3, reverse(x.v)); }
};

// The twiddled butterflies of the forward pass and of its inverse (times 2) at index i; the
// inverse can leave out its lower outputs (s[i], s[h + i]).
template <class L, class T, class V>
[[gnu::always_inline]] inline void twid_fwd(T* t, const T* s, long d, long h, long i, V c,
                                            V w) noexcept
{
    const V a  = L::fwd(s + d + i);
    const V b  = L::fwd(s + d + h + i);
    const V v  = a * c - b * w;
    const V u  = a * w + b * c;
    const V si = L::fwd(s + i);
    const V sh = L::fwd(s + h + i);
    L::put(t + i, si + v);
    L::put_rev(t + d - i, si - v);
    L::put(t + d + i, u + sh);
    L::put_rev(t + 2 * d - i, u - sh);
}

template <bool LOWER, class L, class T, class V>
[[gnu::always_inline]] inline void twid_inv(T* s, const T* t, long d, long h, long i, V c,
                                            V w) noexcept
{
    const V ti  = L::fwd(t + i);
    const V tdi = L::rev(t + d - i);
    const V tp  = L::fwd(t + d + i);
    const V t2  = L::rev(t + 2 * d - i);
    const V v2  = ti - tdi;
    const V u2  = tp + t2;
    if constexpr (LOWER)
    {
        L::put(s + i, ti + tdi);
        L::put(s + h + i, tp - t2);
    }
    L::put(s + d + i, v2 * c + u2 * w);
    L::put(s + d + h + i, u2 * c - v2 * w);
}

// The twiddled butterflies as run_pass() calls them, four at a time where the type allows.
template <bool LOWER> struct TwidInv
{
    template <class L, class T, class V>
    [[gnu::always_inline]] void operator()(L, T* s, const T* t, long d, long h, long i, V c,
                                           V w) const noexcept
    {
        twid_inv<LOWER, L>(s, t, d, h, i, c, w);
    }
};

struct TwidFwd
{
    template <class L, class T, class V>
    [[gnu::always_inline]] void operator()(L, T* t, const T* s, long d, long h, long i, V c,
                                           V w) const noexcept
    {
        twid_fwd<L>(t, s, d, h, i, c, w);
    }
};

}  // namespace

template <class T> FFTReal<T>::FFTReal(long len) : _len(len)
{
    if (len <= 0 || (len & (len - 1)) != 0)
    {
        throw std::runtime_error("dsp::FFTReal::FFTReal() : Length is not a power of two.");
    }
    for (long v = len - 1; v != 0; v >>= 1) { ++_nbr_bits; }

    _br_lut.resize(size_t(len));
    long rev = 0;
    for (long i = 1; i < len; ++i)
    {
        long bit = len >> 1;
        rev ^= bit;
        while ((rev & bit) == 0)
        {
            bit >>= 1;
            rev ^= bit;
        }
        _br_lut[size_t(i)] = rev;
    }

    init_trigo_lut();
    _buffer.resize(size_t(len));

    if (_nbr_bits > TRIGO_BD_LIMIT)
    {
        _trigo_osc.resize(size_t(_nbr_bits - TRIGO_BD_LIMIT));
        for (size_t i = 0; i < _trigo_osc.size(); ++i)
        {
            _trigo_osc[i].set_step(std::numbers::pi / double(1L << (TRIGO_BD_LIMIT + 1 + i)));
        }
    }
}

template <class T> void FFTReal<T>::init_trigo_lut()
{
    if (_nbr_bits <= 3)
    {
        _trigo_lut.clear();
        return;
    }
    _trigo_lut.resize(size_t((_len >> 1) - 4));
    for (int pass = 3; pass < _nbr_bits; ++pass)
    {
        const long   h   = 1L << (pass - 1);
        const double mul = std::numbers::pi / double(1L << pass);
        for (long i = 0; i < h; ++i)
        {
            _trigo_lut[size_t(h - 4 + i)] = T(std::cos(double(i) * mul));
        }
    }
}

template <class T> void FFTReal<T>::do_fft_1_2(T dst_ptr[], const T src_ptr[]) const noexcept
{
    if (_len == 1)
    {
        dst_ptr[0] = src_ptr[0];
        return;
    }
    const T x0 = src_ptr[0];
    const T x1 = src_ptr[1];
    dst_ptr[0] = x0 + x1;
    dst_ptr[1] = x0 - x1;
}

template <class T> void FFTReal<T>::do_fft(T dst_ptr[], const T src_ptr[]) const noexcept
{
    switch (_nbr_bits)
    {
    case 0:
    case 1: do_fft_1_2(dst_ptr, src_ptr); return;
    case 2:
    {
        const T s02 = src_ptr[0] + src_ptr[2];
        const T s13 = src_ptr[1] + src_ptr[3];
        dst_ptr[0]  = s02 + s13;
        dst_ptr[1]  = src_ptr[0] - src_ptr[2];
        dst_ptr[2]  = s02 - s13;
        dst_ptr[3]  = src_ptr[1] - src_ptr[3];
        return;
    }
    default: break;
    }

    // nbr_bits - 1 passes, ping-ponging so that the last one lands in dst.
    T* const   buf_ptr  = _buffer.data();
    const int  nbr_pass = _nbr_bits - 1;
    const auto target   = [&](int j) { return ((nbr_pass - 1 - j) & 1) == 0 ? dst_ptr : buf_ptr; };
    pass_first(target(0), src_ptr);
    pass_second(target(1), target(0));
    for (int pass = 3; pass < _nbr_bits; ++pass)
    {
        pass_rest(pass, target(pass - 1), target(pass - 2));
    }
}

template <class T> void FFTReal<T>::do_ifft(const T src_ptr[], T dst_ptr[]) const noexcept
{
    switch (_nbr_bits)
    {
    case 0:
    case 1: do_fft_1_2(dst_ptr, src_ptr); return;
    case 2:
    {
        const T s02 = src_ptr[0] + src_ptr[2];
        const T d02 = src_ptr[0] - src_ptr[2];
        dst_ptr[0]  = s02 + 2 * src_ptr[1];
        dst_ptr[2]  = s02 - 2 * src_ptr[1];
        dst_ptr[1]  = d02 + 2 * src_ptr[3];
        dst_ptr[3]  = d02 - 2 * src_ptr[3];
        return;
    }
    default: break;
    }

    // The passes backwards; the last one scatters through the bit-reversal table into dst, so
    // the one before must land in the work buffer.
    T* const   buf_ptr  = _buffer.data();
    const int  nbr_pass = _nbr_bits - 1;
    const auto target   = [&](int j) { return ((nbr_pass - 2 - j) & 1) == 0 ? buf_ptr : dst_ptr; };
    const T*   cur_ptr  = src_ptr;
    int        j        = 0;
    for (int pass = _nbr_bits - 1; pass >= 3; --pass, ++j)
    {
        pass_rest_inv(pass, target(j), cur_ptr, _len);
        cur_ptr = target(j);
    }
    pass_second_inv(target(j), cur_ptr, _len);
    pass_first_inv(dst_ptr, target(j));
}

// After the first inverse pass the two halves never mix again, and the last pass sends the
// upper half to the odd samples; the upper ones among these come from every other
// butterfly output. The passes ping-pong between the halves of the work buffer.
template <class T> void FFTReal<T>::do_ifft_upper_odd(const T src_ptr[], T dst_ptr[]) const noexcept
{
    const long half = _len >> 1;
    T* const   lo   = _buffer.data();
    T* const   hi   = lo + half;
    run_pass(
        _nbr_bits - 1, lo, src_ptr, _len,
        [](auto* s, const auto* t, long d, long h)
        {
            s[d]     = t[0] - t[d];
            s[d + h] = 2 * t[d + h];
        },
        TwidInv<false>{});
    const T* cur_ptr = hi;
    for (int pass = _nbr_bits - 2; pass >= 3; --pass)
    {
        T* const nxt_ptr = (cur_ptr == hi) ? lo : hi;
        pass_rest_inv(pass, nxt_ptr, cur_ptr, half);
        cur_ptr = nxt_ptr;
    }
    T* const last_ptr = (cur_ptr == hi) ? lo : hi;
    pass_second_inv(last_ptr, cur_ptr, half);

    // pass_first_inv on the upper half, the values that land on odd indices >= N/2.
    const long* br = _br_lut.data() + half;
    for (long i = 0; i < half; i += 4)
    {
        const T* t                       = last_ptr + i;
        const T  ab                      = t[0] + t[2];
        const T  cd                      = t[0] - t[2];
        dst_ptr[(br[i + 1] - half) >> 1] = ab - 2 * t[1];
        dst_ptr[(br[i + 3] - half) >> 1] = cd - 2 * t[3];
    }
}

template <class T> void FFTReal<T>::pass_first(T dst_ptr[], const T src_ptr[]) const noexcept
{
    const long* br   = _br_lut.data();
    const auto  body = [](auto* o, auto a, auto b, auto c, auto d) __attribute__((always_inline))
    {
        o[0] = (a + b) + (c + d);
        o[1] = a - b;
        o[2] = (a + b) - (c + d);
        o[3] = c - d;
    };
    long i = 0;
    if constexpr (std::is_same_v<T, float>)
    {
        // Four groups at a time, as by_groups() does; the reads are gathered.
        const auto at = [&](long j) __attribute__((always_inline))
        {
            return F4{_mm_set_ps(src_ptr[br[j + 12]], src_ptr[br[j + 8]], src_ptr[br[j + 4]],
                                 src_ptr[br[j]])};
        };
        for (; i + 16 <= _len; i += 16)
        {
            F4 o[4];
            body(o, at(i), at(i + 1), at(i + 2), at(i + 3));
            _MM_TRANSPOSE4_PS(o[0].v, o[1].v, o[2].v, o[3].v);
            for (int g = 0; g < 4; ++g) { store4(dst_ptr + i + 4 * g, o[g].v); }
        }
    }
    for (; i < _len; i += 4)
    {
        body(dst_ptr + i, src_ptr[br[i]], src_ptr[br[i + 1]], src_ptr[br[i + 2]],
             src_ptr[br[i + 3]]);
    }
}

template <class T> void FFTReal<T>::pass_first_inv(T dst_ptr[], const T src_ptr[]) const noexcept
{
    const long* br = _br_lut.data();
    for (long i = 0; i < _len; i += 4)
    {
        const T* t         = src_ptr + i;
        const T  ab        = t[0] + t[2];  // 2 (a + b)
        const T  cd        = t[0] - t[2];  // 2 (c + d)
        dst_ptr[br[i]]     = ab + 2 * t[1];
        dst_ptr[br[i + 1]] = ab - 2 * t[1];
        dst_ptr[br[i + 2]] = cd + 2 * t[3];
        dst_ptr[br[i + 3]] = cd - 2 * t[3];
    }
}

template <class T> void FFTReal<T>::pass_second(T dst_ptr[], const T src_ptr[]) const noexcept
{
    const T sq2_2 = T(0.70710677);
    by_groups<8>(
        dst_ptr, src_ptr, _len, [sq2_2](auto* t, const auto* s) __attribute__((always_inline)) {
            t[0]         = s[0] + s[4];
            t[4]         = s[0] - s[4];
            t[2]         = s[2];
            t[6]         = s[6];
            const auto v = (s[5] - s[7]) * sq2_2;
            const auto u = (s[5] + s[7]) * sq2_2;
            t[1]         = s[1] + v;
            t[3]         = s[1] - v;
            t[5]         = u + s[3];
            t[7]         = u - s[3];
        });
}

template <class T>
void FFTReal<T>::pass_second_inv(T dst_ptr[], const T src_ptr[], long len) const noexcept
{
    const T sq2_2 = T(0.70710677);
    by_groups<8>(
        dst_ptr, src_ptr, len, [sq2_2](auto* s, const auto* t) __attribute__((always_inline)) {
            s[0]          = t[0] + t[4];
            s[4]          = t[0] - t[4];
            s[2]          = 2 * t[2];
            s[6]          = 2 * t[6];
            s[1]          = t[1] + t[3];
            const auto v2 = t[1] - t[3];
            const auto u2 = t[5] + t[7];
            s[3]          = t[5] - t[7];
            s[5]          = (u2 + v2) * sq2_2;
            s[7]          = (u2 - v2) * sq2_2;
        });
}

// One butterfly pass with half-block d = 2^pass: edge() handles the four untwiddled values of
// each block of 2d, twid(lanes, i, c, w) the others, with c = cos(i pi / d) and
// w = sin(i pi / d), by four from the table where it can.
template <class T>
template <class Edge, class Twid>
void FFTReal<T>::run_pass(int pass, T dst_ptr[], const T src_ptr[], long len, Edge edge,
                          Twid twid) const noexcept
{
    const long d = 1L << pass;
    const long h = d >> 1;
    if (h == 4)
    {
        // Blocks of 16 with three twiddles each: four blocks at a time, one in each lane.
        const T* lut = _trigo_lut.data();
        by_groups<16>(
            dst_ptr, src_ptr, len, [&](auto* t, const auto* s) __attribute__((always_inline)) {
                using V = std::remove_cvref_t<decltype(*s)>;
                edge(t, s, d, h);
                for (long i = 1; i < h; ++i)
                {
                    twid(ScalarLanes<V>{}, t, s, d, h, i, splat<V>(lut[i]), splat<V>(lut[h - i]));
                }
            });
        return;
    }
    for (long blk = 0; blk < len; blk += 2 * d)
    {
        const T* s = src_ptr + blk;
        T*       t = dst_ptr + blk;
        edge(t, s, d, h);
        if (pass <= TRIGO_BD_LIMIT)
        {
            const T* lut = _trigo_lut.data() + (h - 4);
            long     i   = 1;
            if constexpr (std::is_same_v<T, float>)
            {
                // Indices 1 .. h - 1 by four, the last four overlapping the group before:
                // those values are written twice, the same.
                if (h >= 8)
                {
                    for (;; i += 4)
                    {
                        i = std::min(i, h - 4);
                        twid(SseLanes{}, t, s, d, h, i, SseLanes::fwd(lut + i),
                             SseLanes::rev(lut + h - i));
                        if (i == h - 4) { break; }
                    }
                    continue;
                }
            }
            for (; i < h; ++i) { twid(ScalarLanes<T>{}, t, s, d, h, i, lut[i], lut[h - i]); }
        }
        else
        {
            // Rotation restarts at angle 0 for every block, so its error never accumulates
            // beyond one half-block.
            OscSinCosEulerBase& osc = _trigo_osc[size_t(pass - (TRIGO_BD_LIMIT + 1))];
            osc.clear_buffers();
            for (long i = 1; i < h; ++i)
            {
                osc.rotate();
                twid(ScalarLanes<T>{}, t, s, d, h, i, T(osc.get_cos()), T(osc.get_sin()));
            }
        }
    }
}

template <class T>
void FFTReal<T>::pass_rest(int pass, T dst_ptr[], const T src_ptr[]) const noexcept
{
    run_pass(
        pass, dst_ptr, src_ptr, _len,
        [](auto* t, const auto* s, long d, long h)
        {
            t[0]     = s[0] + s[d];
            t[d]     = s[0] - s[d];
            t[h]     = s[h];
            t[d + h] = s[d + h];
        },
        TwidFwd{});
}

// Exact inverse of pass_rest, times 2.
template <class T>
void FFTReal<T>::pass_rest_inv(int pass, T dst_ptr[], const T src_ptr[], long len) const noexcept
{
    run_pass(
        pass, dst_ptr, src_ptr, len,
        [](auto* s, const auto* t, long d, long h)
        {
            s[0]     = t[0] + t[d];
            s[d]     = t[0] - t[d];
            s[h]     = 2 * t[h];
            s[d + h] = 2 * t[d + h];
        },
        TwidInv<true>{});
}

template class FFTReal<float>;

}  // namespace dsp
