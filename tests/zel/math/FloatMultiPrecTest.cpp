/*
 * Exercises the four-limb number types at the points where rounding, range and sign matter.
 * Doubles go in through from_dbl() and come back through to_dbl(), so most checks compare the
 * result with the exact double expected after one final rounding. The integer tests at the end
 * work directly on the 28-bit limbs: they cover shifting with rounding and the product that keeps
 * just the top limbs.
 */
#include "zel/math/FloatMultiPrec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

namespace
{

using Num = zel::math::FloatMultiPrec<4>;
using Int = zel::math::IntMultiPrec<4>;

Num from(double x)
{
    Num n;
    n.from_dbl(x);
    return n;
}

TEST(FloatMultiPrec, DoubleRoundTripIsExact)
{
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i)
    {
        uint64_t bits = rng();
        // Every fourth pattern has its exponent bits cleared, leaving sign and mantissa. That
        // gives denormals, which purely random bits would hardly ever produce.
        if (i % 4 == 0) { bits &= 0x800FFFFFFFFFFFFFull; }
        double x = 0;
        std::memcpy(&x, &bits, sizeof(x));
        // Infinities and NaNs have no representation here and make from_dbl() throw, so they are
        // skipped.
        if (!std::isfinite(x)) { continue; }
        ASSERT_EQ(from(x).to_dbl(), x);
    }
    EXPECT_EQ(from(DBL_MAX).to_dbl(), DBL_MAX);
    EXPECT_EQ(from(4.9406564584124654e-324).to_dbl(), 4.9406564584124654e-324);
}

TEST(FloatMultiPrec, NonFiniteInputThrows)
{
    EXPECT_THROW(from(std::numeric_limits<double>::infinity()), std::runtime_error);
    EXPECT_THROW(from(std::numeric_limits<double>::quiet_NaN()), std::runtime_error);
}

TEST(FloatMultiPrec, ToDoubleRoundsHalfUpAndSaturates)
{
    // 1 + 2^-53 lies halfway between 1 and the next double: half up.
    Num half_way = Num(1);
    half_way += Num::make_pow2(-53);
    EXPECT_EQ(half_way.to_dbl(), std::nextafter(1.0, 2.0));
    EXPECT_EQ(Num::make_pow2(1024).to_dbl(), std::numeric_limits<double>::infinity());
    // 2^-1075 is half of the smallest denormal, 2^-1074, so half up yields that denormal. 2^-1076
    // is a quarter of it and goes to zero.
    EXPECT_EQ(Num::make_pow2(-1075).to_dbl(), 4.9406564584124654e-324);
    EXPECT_EQ(Num::make_pow2(-1076).to_dbl(), 0.0);
    Num neg = Num::make_pow2(-1076);
    neg.neg();
    // A negative value that underflows becomes plain zero, without a minus sign.
    EXPECT_FALSE(std::signbit(neg.to_dbl()));
}

TEST(FloatMultiPrec, AdditionAndCancellation)
{
    Num a = from(0.1);
    a += from(0.2);
    EXPECT_NEAR(a.to_dbl(), 0.3, 1e-16);
    Num b = from(1.5);
    b += from(-1.5);
    EXPECT_TRUE(b.is_zero());
    // Full cancellation also resets the exponent, so zero has one form whatever operands led to
    // it.
    EXPECT_EQ(b.get_exp(), 0);
    Num c = from(1e40);
    c += from(1.0);  // far below the kept limbs: dropped
    EXPECT_EQ(c.to_dbl(), 1e40);
    Num d = from(-3.0);
    d += from(5.0);
    EXPECT_EQ(d.to_dbl(), 2.0);
}

TEST(FloatMultiPrec, FloorOfPositiveAndNegativeValues)
{
    struct Row
    {
        double in, out;
    };
    // Negative values with a fraction go down, away from zero. The last row is 2^28 + 0.5, whose
    // integer part just passes the size of one 28-bit limb.
    for (const Row& r : {Row{2.75, 2.0}, Row{-2.75, -3.0}, Row{0.5, 0.0}, Row{-0.5, -1.0},
                         Row{-3.0, -3.0}, Row{1e30, 1e30}, Row{268435456.5, 268435456.0}})
    {
        Num n = from(r.in);
        n.floor();
        EXPECT_EQ(n.to_dbl(), r.out) << r.in;
    }
}

TEST(FloatMultiPrec, LogarithmReciprocalAndDivision)
{
    Num l = Num(8);
    l.log2();
    EXPECT_EQ(l.to_dbl(), 3.0);
    Num l10 = Num(10);
    l10.log2();
    // Exact equality is intended: the extra limbs must leave no error visible once the result is
    // rounded to a double.
    EXPECT_EQ(l10.to_dbl(), std::log2(10.0));
    Num small = from(0.125);
    small.log2();
    EXPECT_EQ(small.to_dbl(), -3.0);

    Num r = Num(3);
    r.recip();
    EXPECT_EQ(r.to_dbl(), 1.0 / 3.0);
    Num q = Num(1);
    q /= Num(10);
    EXPECT_EQ(q.to_dbl(), 0.1);
}

TEST(FloatMultiPrec, DivisionByZeroRaisesTheConverterError)
{
    Num a = Num(1);
    EXPECT_THROW(a /= Num(), std::runtime_error);
    Num zero;
    zero /= Num(-2);  // a zero dividend stays zero
    EXPECT_TRUE(zero.is_zero());
}

TEST(FloatMultiPrec, PowersAndHalving)
{
    EXPECT_EQ(Num::make_pow_int(10, 22).to_dbl(), 1e22);
    EXPECT_EQ(Num::make_pow_int(10, -3).to_dbl(), 0.001);
    EXPECT_EQ(Num::make_pow_int(2, -1074).to_dbl(), 4.9406564584124654e-324);
    Num h = Num(3);
    h.scale2_int(-1);
    EXPECT_EQ(h.to_dbl(), 1.5);
    h.scale2_int(100);
    EXPECT_EQ(h.to_dbl(), std::ldexp(1.5, 100));
}

TEST(IntMultiPrec, ShiftRightRoundsHalfUp)
{
    Int a;
    a.set_mag(5);
    a.shift_right(1, true);  // 2.5 -> 3
    EXPECT_EQ(uint64_t(a.get_mag()), 3u);
    a.set_mag(5);
    a.shift_right(1, false);
    EXPECT_EQ(uint64_t(a.get_mag()), 2u);
    a.set_mag(5);
    // 112 bits are all four limbs. The rounding bit is then bit 111, which is clear in 5, so the
    // result is zero even with rounding on.
    a.shift_right(112, true);
    EXPECT_TRUE(a.is_zero());
}

TEST(IntMultiPrec, MulNormaliseKeepsTopLimbs)
{
    Int a;
    a.set_mag(Int::U128(1) << 84);  // top limb 1
    Int b = a;
    // 2^168 has its top limb at index 6 of the product: one limb dropped past the window.
    EXPECT_EQ(a.mul_normalise(b, true), 1);
    // The single set limb is back at index 3, and the returned 1 tells the caller how many limbs
    // the scale has moved.
    EXPECT_EQ(a._limb_arr[3], 1u);
    Int z;
    EXPECT_EQ(z.mul_normalise(b, true), 0);
    EXPECT_TRUE(z.is_zero());
}

}  // namespace
