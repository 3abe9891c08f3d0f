#include "zel/math/FloatMultiPrecPrint.h"

#include <cmath>

namespace zel::math
{

template <int N> void FloatMultiPrecPrint<N>::set_value(const Num& val, long precision) noexcept
{
    _val       = val;
    _precision = precision;
}

template <int N> void FloatMultiPrecPrint<N>::prepare() noexcept
{
    using U128       = typename Num::U128;
    const U128 mag   = _val._mant.get_mag();
    const long mag_e = long(Num::Mant::LIMB_BITS) * (_val.get_exp() - (N - 1));
    const long m     = _val.get_lead_bit_pos();
    const long u_e   = m + 1 - _precision;  // weight of the last significant bit

    // The value below a power of two lies half as far as the one above, except in the
    // subnormal range, where spacing is uniform. Precision 1 stands for the smallest subnormal.
    const bool pow2_flag  = (_val.compare(Num::make_pow2(m)) == 0);
    const bool half_below = pow2_flag && (_precision == 1 || (_precision > 1 && m > -1022));
    const long low_e      = half_below ? u_e - 2 : u_e - 1;

    long c = 0;
    if (-mag_e > c) { c = -mag_e; }
    if (-low_e > c) { c = -low_e; }
    _rem_0.set(mag);
    _rem_0.shift_left(int(mag_e + c));
    _high_0.set(1);
    _high_0.shift_left(int(u_e - 1 + c));
    _low_0.set(1);
    _low_0.shift_left(int(low_e + c));
    _scale.set(1);
    _scale.shift_left(int(c));

    const uint32_t b = uint32_t(_base);
    long           k = long(std::ceil(double(m + 1) * std::log(2.0) / std::log(double(b))));
    if (k >= 0) { _scale.mul_pow(b, k); }
    else
    {
        _rem_0.mul_pow(b, -k);
        _high_0.mul_pow(b, -k);
        _low_0.mul_pow(b, -k);
    }
    // Exact fix-up: k is the least integer with high <= base^k.
    for (;;)
    {
        BigUint top = _rem_0;
        top.add(_high_0);
        if (BigUint::compare(top, _scale) > 0)
        {
            _scale.mul_small(b);
            ++k;
            continue;
        }
        top.mul_small(b);
        if (BigUint::compare(top, _scale) <= 0)
        {
            _rem_0.mul_small(b);
            _high_0.mul_small(b);
            _low_0.mul_small(b);
            --k;
            continue;
        }
        break;
    }
    _nbr_digits = k;
}

template <int N> void FloatMultiPrecPrint<N>::start() noexcept
{
    _digit       = 0;
    _digit_index = 0;
    _rem         = _rem_0;
    _high        = _high_0;
    _low         = _low_0;
    _done_flag   = false;
    iterate_internal();
}

template <int N> void FloatMultiPrecPrint<N>::iterate_internal() noexcept
{
    const uint32_t b = uint32_t(_base);
    ++_digit_index;
    _rem.mul_small(b);
    _high.mul_small(b);
    _low.mul_small(b);
    long d = 0;
    while (BigUint::compare(_rem, _scale) >= 0)
    {
        _rem.sub(_scale);
        ++d;
    }
    const bool c1  = BigUint::compare(_rem, _low) < 0;  // digits so far above low
    BigUint    top = _rem;
    top.add(_high);
    const bool c2 = BigUint::compare(top, _scale) > 0;  // one more unit below high
    _digit        = d;
    if (!c1 && !c2) { return; }
    _done_flag = true;
    if (c1 && c2)
    {
        BigUint twice = _rem;
        twice.shift_left(1);
        if (BigUint::compare(twice, _scale) >= 0) { _digit = d + 1; }
    }
    else if (c2) { _digit = d + 1; }
}

template class FloatMultiPrecPrint<4>;

}  // namespace zel::math
