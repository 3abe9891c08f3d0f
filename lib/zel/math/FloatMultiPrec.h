#pragma once

#include "zel/math/IntMultiPrec.h"

namespace zel::math
{

// Binary floating-point number with an N-limb mantissa and an exponent counted in limbs: the top
// limb weighs 2^(28 * exponent). Non-zero values keep a non-zero top limb (85 to 112 significant
// bits for N = 4); zero has every limb 0 and exponent 0.
template <int N> class FloatMultiPrec
{
public:
    using Mant = IntMultiPrec<N>;
    using U128 = typename Mant::U128;

    // Below this limb exponent a result becomes zero, so 28 * exponent fits 32 bits.
    static constexpr long EXP_MIN = -76695843;

    FloatMultiPrec() = default;
    explicit FloatMultiPrec(int val) noexcept;
    virtual ~FloatMultiPrec() = default;

    void   from_dbl(double val);  // throws std::runtime_error for infinities and NaN
    double to_dbl() const noexcept;
    // Rounds to 53 significant bits as to_dbl does, without the double's range limits.
    void round_to_dbl_prec() noexcept;

    FloatMultiPrec& operator+=(const FloatMultiPrec& b) noexcept;
    FloatMultiPrec& operator-=(const FloatMultiPrec& b) noexcept;
    FloatMultiPrec& operator*=(const FloatMultiPrec& b) noexcept;
    FloatMultiPrec& operator/=(const FloatMultiPrec& b);

    void scale2_int(int n) noexcept;
    void floor() noexcept;
    void log2() noexcept;
    void recip();

    bool is_zero() const noexcept { return _mant.is_zero(); }
    bool is_neg() const noexcept { return _mant._neg_flag && !is_zero(); }
    void neg() noexcept { _mant._neg_flag = !_mant._neg_flag; }
    void abs() noexcept { _mant._neg_flag = false; }
    // Position of the leading bit: the magnitude lies in [2^p, 2^(p+1)). Not for zero.
    long get_lead_bit_pos() const noexcept;
    long get_exp() const noexcept { return _exp; }
    // Signed comparison of the values.
    int compare(const FloatMultiPrec& b) const noexcept;
    // Exact power of two 2^n.
    static FloatMultiPrec make_pow2(long n) noexcept;
    // base^n by binary exponentiation, rounded products; 1 / base^-n for negative n.
    static FloatMultiPrec make_pow_int(int base, long n);

    Mant _mant;
    long _exp = 0;

private:
    void set_parts(bool neg_flag, U128 mag, long exp) noexcept;
    int  compare_mag(const FloatMultiPrec& b) const noexcept;
};

}  // namespace zel::math
