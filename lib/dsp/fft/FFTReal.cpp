#include "dsp/fft/FFTReal.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace dsp
{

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
        [](T* s, const T* t, long d, long h)
        {
            s[d]     = t[0] - t[d];
            s[d + h] = 2 * t[d + h];
        },
        [](T* s, const T* t, long d, long h, long i, T c, T w)
        {
            const T v2   = t[i] - t[d - i];
            const T u2   = t[d + i] + t[2 * d - i];
            s[d + i]     = v2 * c + u2 * w;
            s[d + h + i] = u2 * c - v2 * w;
        });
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
    const long* br = _br_lut.data();
    for (long i = 0; i < _len; i += 4)
    {
        const T a      = src_ptr[br[i]];
        const T b      = src_ptr[br[i + 1]];
        const T c      = src_ptr[br[i + 2]];
        const T d      = src_ptr[br[i + 3]];
        dst_ptr[i]     = (a + b) + (c + d);
        dst_ptr[i + 1] = a - b;
        dst_ptr[i + 2] = (a + b) - (c + d);
        dst_ptr[i + 3] = c - d;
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
    for (long i = 0; i < _len; i += 8)
    {
        const T* s = src_ptr + i;
        T*       t = dst_ptr + i;
        t[0]       = s[0] + s[4];
        t[4]       = s[0] - s[4];
        t[2]       = s[2];
        t[6]       = s[6];
        const T v  = (s[5] - s[7]) * sq2_2;
        const T u  = (s[5] + s[7]) * sq2_2;
        t[1]       = s[1] + v;
        t[3]       = s[1] - v;
        t[5]       = u + s[3];
        t[7]       = u - s[3];
    }
}

template <class T>
void FFTReal<T>::pass_second_inv(T dst_ptr[], const T src_ptr[], long len) const noexcept
{
    const T sq2_2 = T(0.70710677);
    for (long i = 0; i < len; i += 8)
    {
        const T* t = src_ptr + i;
        T*       s = dst_ptr + i;
        s[0]       = t[0] + t[4];
        s[4]       = t[0] - t[4];
        s[2]       = 2 * t[2];
        s[6]       = 2 * t[6];
        s[1]       = t[1] + t[3];
        const T v2 = t[1] - t[3];
        const T u2 = t[5] + t[7];
        s[3]       = t[5] - t[7];
        s[5]       = (u2 + v2) * sq2_2;
        s[7]       = (u2 - v2) * sq2_2;
    }
}

// One butterfly pass with half-block d = 2^pass: edge() handles the four untwiddled values of
// each block of 2d, twid(i, c, w) the others, with c = cos(i pi / d) and w = sin(i pi / d).
template <class T>
template <class Edge, class Twid>
void FFTReal<T>::run_pass(int pass, T dst_ptr[], const T src_ptr[], long len, Edge edge,
                          Twid twid) const noexcept
{
    const long d = 1L << pass;
    const long h = d >> 1;
    for (long blk = 0; blk < len; blk += 2 * d)
    {
        const T* s = src_ptr + blk;
        T*       t = dst_ptr + blk;
        edge(t, s, d, h);
        if (pass <= TRIGO_BD_LIMIT)
        {
            const T* lut = _trigo_lut.data() + (h - 4);
            for (long i = 1; i < h; ++i) { twid(t, s, d, h, i, lut[i], lut[h - i]); }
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
                twid(t, s, d, h, i, T(osc.get_cos()), T(osc.get_sin()));
            }
        }
    }
}

template <class T>
void FFTReal<T>::pass_rest(int pass, T dst_ptr[], const T src_ptr[]) const noexcept
{
    run_pass(
        pass, dst_ptr, src_ptr, _len,
        [](T* t, const T* s, long d, long h)
        {
            t[0]     = s[0] + s[d];
            t[d]     = s[0] - s[d];
            t[h]     = s[h];
            t[d + h] = s[d + h];
        },
        [](T* t, const T* s, long d, long h, long i, T c, T w)
        {
            const T v    = s[d + i] * c - s[d + h + i] * w;
            const T u    = s[d + i] * w + s[d + h + i] * c;
            t[i]         = s[i] + v;
            t[d - i]     = s[i] - v;
            t[d + i]     = u + s[h + i];
            t[2 * d - i] = u - s[h + i];
        });
}

// Exact inverse of pass_rest, times 2.
template <class T>
void FFTReal<T>::pass_rest_inv(int pass, T dst_ptr[], const T src_ptr[], long len) const noexcept
{
    run_pass(
        pass, dst_ptr, src_ptr, len,
        [](T* s, const T* t, long d, long h)
        {
            s[0]     = t[0] + t[d];
            s[d]     = t[0] - t[d];
            s[h]     = 2 * t[h];
            s[d + h] = 2 * t[d + h];
        },
        [](T* s, const T* t, long d, long h, long i, T c, T w)
        {
            const T v2   = t[i] - t[d - i];
            const T u2   = t[d + i] + t[2 * d - i];
            s[i]         = t[i] + t[d - i];
            s[h + i]     = t[d + i] - t[2 * d - i];
            s[d + i]     = v2 * c + u2 * w;
            s[d + h + i] = u2 * c - v2 * w;
        });
}

template class FFTReal<float>;

}  // namespace dsp
