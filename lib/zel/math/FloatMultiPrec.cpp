/*
 * Does arithmetic on numbers worth mag * 2^(28 * (exp - (N - 1))), where mag is the limbs read as
 * one integer. Most operations work on that 128-bit integer and pass sign, magnitude and exponent
 * to set_parts, which restores a non-zero top limb or flushes the result to zero. Division
 * multiplies by recip, which refines a double estimate; make_pow_int and log2 also build on
 * multiplication.
 */
#include "zel/math/FloatMultiPrec.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zel::math
{

namespace
{

template <typename U> int bit_len(U x) noexcept
{
    int n = 0;
    while (x != 0)
    {
        x >>= 1;
        ++n;
    }
    return n;
}

// C++ division truncates towards zero, so an inexact negative quotient is lowered by one.
// floor_div(-1, 28) gives -1 with remainder 27, which keeps the callers' shift counts in 0 to 27.
long floor_div(long a, long b) noexcept
{
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) { --q; }
    return q;
}

}  // namespace

template <int N> FloatMultiPrec<N>::FloatMultiPrec(int val) noexcept
{
    const long long v = val;
    set_parts(v < 0, U128(v < 0 ? -v : v), N - 1);
}

template <int N> void FloatMultiPrec<N>::set_parts(bool neg_flag, U128 mag, long exp) noexcept
{
    // Zero has to leave here, because the upward loop below would not end on it.
    if (mag == 0)
    {
        _mant.clear();
        _exp = 0;
        return;
    }
    constexpr int LB      = Mant::LIMB_BITS;
    const U128    lim     = U128(1) << (LB * N);
    const U128    top_min = U128(1) << (LB * (N - 1));
    // A magnitude over N limbs loses its lowest limb, rounded half up; a short one moves up limb
    // by limb. For the integer 5 with N = 4, exp goes from 3 to 0 and mag becomes 5 * 2^84.
    while (mag >= lim)
    {
        mag = (mag + (U128(1) << (LB - 1))) >> LB;
        ++exp;
    }
    while (mag < top_min)
    {
        mag <<= LB;
        --exp;
    }
    if (exp < EXP_MIN)
    {
        _mant.clear();
        _exp = 0;
        return;
    }
    _mant.set_mag(mag);
    _mant._neg_flag = neg_flag;
    _exp            = exp;
}

template <int N> void FloatMultiPrec<N>::from_dbl(double val)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &val, sizeof(bits));
    const int      exp_field = int((bits >> 52) & 0x7FF);
    const uint64_t frac      = bits & ((uint64_t(1) << 52) - 1);
    const bool     neg_flag  = (bits >> 63) != 0;
    if (exp_field == 0x7FF)
    {
        throw std::runtime_error("zel::math::FloatMultiPrec::from_dbl(): provided data is NaN");
    }
    uint64_t m  = frac;
    long     e2 = -1074;
    if (exp_field != 0)
    {
        m |= uint64_t(1) << 52;
        e2 = exp_field - 1075;
    }
    if (m == 0)
    {
        _mant.clear();
        _mant._neg_flag = neg_flag;
        _exp            = 0;
        return;
    }
    // Splits the exponent into whole limbs and 0 to 27 bits. For 1.0, e2 = -52 gives q = -2 and r
    // = 4, so set_parts gets 2^56 with exponent 1 and stores 2^84 with exponent 0.
    const long q = floor_div(e2, Mant::LIMB_BITS);
    const long r = e2 - q * Mant::LIMB_BITS;
    set_parts(neg_flag, U128(m) << r, q + N - 1);
}

namespace
{

// Rounds mag * 2^base_e to 53 significant bits (never below 2^lowest_k), half up. Returns the
// significand q (at most 2^53) and sets k so that the value is q * 2^k.
template <typename U128> U128 round_53(U128 mag, long base_e, long lowest_k, long& k) noexcept
{
    const long len   = bit_len(mag);
    const long p     = len - 1 + base_e;
    k                = (p - 52 > lowest_k) ? p - 52 : lowest_k;
    const long shift = k - base_e;
    if (shift <= 0) { return mag << (-shift); }
    // The value is below half a unit. When shift equals len the quotient is 0, but the leading bit
    // is then the rounding bit and gives 1.
    if (shift > len) { return 0; }
    U128 q = (shift >= 128) ? U128(0) : (mag >> shift);
    q += (mag >> (shift - 1)) & 1;
    return q;
}

}  // namespace

template <int N> double FloatMultiPrec<N>::to_dbl() const noexcept
{
    if (is_zero()) { return 0.0; }
    const bool neg_flag = _mant._neg_flag;
    const long base_e   = Mant::LIMB_BITS * (_exp - (N - 1));
    const U128 mag      = _mant.get_mag();
    if (bit_len(mag) - 1 + base_e >= 1024) { return neg_flag ? -HUGE_VAL : HUGE_VAL; }
    long       k = 0;
    const U128 q = round_53(mag, base_e, -1074, k);
    if (q == 0) { return 0.0; }
    // round_53 has already rounded to the double's own spacing, so ldexp does not round a second
    // time.
    const double r = std::ldexp(double(uint64_t(q)), int(k));
    return neg_flag ? -r : r;
}

template <int N> void FloatMultiPrec<N>::round_to_dbl_prec() noexcept
{
    if (is_zero()) { return; }
    const long base_e = Mant::LIMB_BITS * (_exp - (N - 1));
    long       k      = 0;
    const U128 q      = round_53(_mant.get_mag(), base_e, base_e - 200, k);
    const long qq     = floor_div(k, Mant::LIMB_BITS);
    const long r      = k - qq * Mant::LIMB_BITS;
    set_parts(_mant._neg_flag, q << r, qq + N - 1);
}

template <int N> int FloatMultiPrec<N>::compare_mag(const FloatMultiPrec& b) const noexcept
{
    const bool za = is_zero();
    const bool zb = b.is_zero();
    // Zero is stored with exponent 0 and must be settled before exponents are compared, or it
    // would rank above 2^-28.
    if (za || zb) { return (za && zb) ? 0 : (za ? -1 : 1); }
    if (_exp != b._exp) { return (_exp < b._exp) ? -1 : 1; }
    for (int i = N - 1; i >= 0; --i)
    {
        if (_mant._limb_arr[i] != b._mant._limb_arr[i])
        {
            return (_mant._limb_arr[i] < b._mant._limb_arr[i]) ? -1 : 1;
        }
    }
    return 0;
}

template <int N> int FloatMultiPrec<N>::compare(const FloatMultiPrec& b) const noexcept
{
    const bool na = is_neg();
    const bool nb = b.is_neg();
    if (na != nb) { return na ? -1 : 1; }
    const int c = compare_mag(b);
    return na ? -c : c;
}

template <int N> FloatMultiPrec<N>& FloatMultiPrec<N>::operator+=(const FloatMultiPrec& b) noexcept
{
    if (b.is_zero()) { return *this; }
    if (is_zero())
    {
        *this = b;
        return *this;
    }
    const long d = _exp - b._exp;
    // Here b is smaller than one unit of this number's lowest limb.
    if (d > N - 1) { return *this; }
    if (d < -(N - 1))
    {
        *this = b;
        return *this;
    }
    Mant a_m = _mant;
    Mant b_m = b._mant;
    if (d > 0) { b_m.shift_right(int(d) * Mant::LIMB_BITS, true); }
    else if (d < 0) { a_m.shift_right(int(-d) * Mant::LIMB_BITS, true); }
    const long exp   = (d >= 0) ? _exp : b._exp;
    const U128 a_mag = a_m.get_mag();
    const U128 b_mag = b_m.get_mag();
    // Two magnitudes below 2^112 add up within 128 bits, and set_parts absorbs the carry. U128
    // cannot go negative, so the smaller is subtracted from the larger.
    if (a_m._neg_flag == b_m._neg_flag) { set_parts(a_m._neg_flag, a_mag + b_mag, exp); }
    else if (a_mag >= b_mag) { set_parts(a_m._neg_flag, a_mag - b_mag, exp); }
    else { set_parts(b_m._neg_flag, b_mag - a_mag, exp); }
    return *this;
}

template <int N> FloatMultiPrec<N>& FloatMultiPrec<N>::operator-=(const FloatMultiPrec& b) noexcept
{
    FloatMultiPrec nb = b;
    nb.neg();
    return *this += nb;
}

template <int N> FloatMultiPrec<N>& FloatMultiPrec<N>::operator*=(const FloatMultiPrec& b) noexcept
{
    Mant       m        = _mant;
    const long dropped  = m.mul_normalise(b._mant, true);
    const bool neg_flag = m._neg_flag;
    if (m.is_zero())
    {
        _mant.clear();
        _exp = 0;
        return *this;
    }
    // Limb 2N - 1 - dropped of the product becomes the top limb. For 1 * 1 that is limb 6, so
    // dropped is 1 and the exponent is 0 + 0 + 1 - 1 = 0.
    set_parts(neg_flag, m.get_mag(), _exp + b._exp + 1 - dropped);
    return *this;
}

template <int N> FloatMultiPrec<N>& FloatMultiPrec<N>::operator/=(const FloatMultiPrec& b)
{
    // A zero dividend stays zero even over a zero divisor; any other dividend over zero throws
    // from recip, with *this unchanged.
    if (is_zero())
    {
        _mant._neg_flag = (_mant._neg_flag != b._mant._neg_flag);
        return *this;
    }
    FloatMultiPrec r = b;
    r.recip();
    return *this *= r;
}

template <int N> void FloatMultiPrec<N>::scale2_int(int n) noexcept
{
    if (is_zero()) { return; }
    constexpr int LB  = Mant::LIMB_BITS;
    const long    q   = floor_div(n, LB);
    const int     r   = int(n - q * LB);
    long          exp = _exp + q;
    U128          mag = _mant.get_mag();
    if (r > 0)
    {
        // Shifts up if the result fits N limbs; otherwise shifting down LB - r bits and raising
        // exp gives the same factor 2^r, with rounding. Halving 1 has q = -1 and r = 27, so 2^84
        // becomes 2^111 with exponent -1.
        if (mag < (U128(1) << (LB * N - r))) { mag <<= r; }
        else
        {
            Mant m = _mant;
            m.shift_right(LB - r, true);
            mag = m.get_mag();
            ++exp;
        }
    }
    set_parts(_mant._neg_flag, mag, exp);
}

template <int N> void FloatMultiPrec<N>::floor() noexcept
{
    if (is_zero()) { return; }
    const bool neg_flag = _mant._neg_flag;
    if (_exp < 0)
    {
        if (neg_flag) { *this = FloatMultiPrec(-1); }
        else
        {
            _mant.clear();
            _exp = 0;
        }
        return;
    }
    if (_exp >= N - 1) { return; }
    const int  frac_bits = int(N - 1 - _exp) * Mant::LIMB_BITS;
    const U128 unit      = U128(1) << frac_bits;
    U128       mag       = _mant.get_mag();
    const U128 frac      = mag & (unit - 1);
    mag -= frac;
    // Cutting the fraction moves a negative value towards zero, so one unit is added: -1.5 becomes
    // -1, then -2.
    if (neg_flag && frac != 0) { mag += unit; }
    set_parts(neg_flag, mag, _exp);
}

template <int N> long FloatMultiPrec<N>::get_lead_bit_pos() const noexcept
{
    return long(Mant::LIMB_BITS) * _exp + bit_len(_mant._limb_arr[N - 1]) - 1;
}

template <int N> void FloatMultiPrec<N>::log2() noexcept
{
    if (is_zero()) { return; }
    const long     e = get_lead_bit_pos();
    FloatMultiPrec m = *this;
    m.abs();
    m.scale2_int(int(-e));
    const FloatMultiPrec two(2);
    U128                 frac = 0;
    for (int i = 0; i < Mant::NBR_BITS; ++i)
    {
        m *= m;
        frac <<= 1;
        if (m.compare(two) >= 0)
        {
            m.scale2_int(-1);
            frac |= 1;
        }
    }
    set_parts(false, frac, -1);
    if (e != 0) { *this += FloatMultiPrec(int(e)); }
}

template <int N> void FloatMultiPrec<N>::recip()
{
    FloatMultiPrec scaled = *this;
    // Exponent 0 puts the magnitude in [1, 2^28), inside double range; the real exponent is
    // subtracted from the estimate afterwards. A zero makes the quotient infinite, and from_dbl
    // throws.
    scaled._exp           = 0;
    FloatMultiPrec y;
    y.from_dbl(1.0 / scaled.to_dbl());
    y._exp -= _exp;
    if (y._exp < EXP_MIN)
    {
        y._mant.clear();
        y._exp = 0;
    }
    const FloatMultiPrec two(2);
    // Newton step y * (2 - x * y) turns a relative error e into about e^2, so two rounds take the
    // double estimate close to working precision.
    for (int i = 0; i < 2; ++i)
    {
        FloatMultiPrec t = *this;
        t *= y;
        FloatMultiPrec c = two;
        c -= t;
        y *= c;
    }
    *this = y;
}

template <int N> FloatMultiPrec<N> FloatMultiPrec<N>::make_pow2(long n) noexcept
{
    FloatMultiPrec r;
    const long     q = floor_div(n, Mant::LIMB_BITS);
    r.set_parts(false, U128(1) << (n - q * Mant::LIMB_BITS), q + N - 1);
    return r;
}

template <int N> FloatMultiPrec<N> FloatMultiPrec<N>::make_pow_int(int base, long n)
{
    FloatMultiPrec result(1);
    FloatMultiPrec b(base);
    long           m = (n < 0) ? -n : n;
    while (m != 0)
    {
        // At bit i of m, b holds base^(2^i); for n = 5 the result takes in base^1 and base^4.
        if ((m & 1) != 0) { result *= b; }
        m >>= 1;
        if (m != 0) { b *= b; }
    }
    if (n < 0)
    {
        FloatMultiPrec one(1);
        one /= result;
        result = one;
    }
    return result;
}

template class FloatMultiPrec<4>;

}  // namespace zel::math
