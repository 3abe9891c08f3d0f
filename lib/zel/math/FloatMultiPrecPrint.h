#pragma once

#include "zel/math/BigUint.h"
#include "zel/math/FloatMultiPrec.h"

namespace zel::math
{

// Generates, digit by digit, the shortest string of base-b digits whose value lies strictly
// between the midpoints to the neighbouring values of V at the given binary precision; the last
// digit is the nearer of the two candidates (a tie takes the upper one). The comparisons are
// exact integer ones: a rounded quotient can accept a string that lies on a midpoint, which then
// reads back as the neighbour.
template <int N> class FloatMultiPrecPrint
{
public:
    using Num = FloatMultiPrec<N>;

    virtual ~FloatMultiPrecPrint() = default;

    void set_value(const Num& val, long precision) noexcept;  // val > 0
    void set_base(long base) noexcept { _base = base; }

    void prepare() noexcept;
    void start() noexcept;
    void iterate_internal() noexcept;

    long get_nbr_digits() const noexcept { return _nbr_digits; }  // k: V < base^k
    long get_digit() const noexcept { return _digit; }
    long get_digit_index() const noexcept { return _digit_index; }
    void invalidate_digit() noexcept { _digit_index = -1; }
    bool is_done() const noexcept { return _done_flag; }

private:
    // In units of base^(k - n) / S after n digits: remainder V - T, margins to high and low.
    BigUint _rem_0;
    BigUint _high_0;
    BigUint _low_0;
    BigUint _rem;
    BigUint _high;
    BigUint _low;
    BigUint _scale;
    Num     _val;
    long    _precision   = 0;
    long    _base        = 10;
    long    _nbr_digits  = 0;
    long    _digit       = -1;
    long    _digit_index = -1;
    bool    _done_flag   = false;
};

}  // namespace zel::math
