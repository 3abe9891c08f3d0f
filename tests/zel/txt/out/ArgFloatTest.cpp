/*
 * Checks how a double is rendered through print() and arg(), first against exact strings for
 * chosen option sets, then by reading printed digits back. The table cases use Print and compare
 * its string, while the round-trip tests write into a stack buffer with PrintNa and hand it to
 * strtod. Random values come from seeded generators, so a failing value turns up again on the next
 * run.
 */
#include "zel/txt/out/Print.h"
#include "zel/txt/out/PrintNa.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{

using zel::txt::out::Print;
using zel::txt::out::PrintNa;

struct FloatCase
{
    // Becomes the suffix of the test name, so it must be unique in the suite and hold only
    // characters GoogleTest accepts there.
    const char* name;
    const char* format;
    double      value;
    const char* expected;
};

class ArgFloatRender : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(ArgFloatRender, PrintsUnderOptions)
{
    Print p;
    p.print(GetParam().format).arg(GetParam().value);
    EXPECT_EQ(p.get_str(), GetParam().expected);
}

// Without a mode letter the value picks its notation: 1e9 stays fixed while 1e10 turns scientific,
// and 4e-7 turns scientific because six decimals would leave only zeros. 9.9999999 rounds at six
// decimals to 10.000000 and loses its trailing zeros, giving "10". With s3 the exponent is a
// multiple of three, hence 12.345678e3. In hex, 1e20 has 17 digits, so "5.6BC75EE10" reads as
// mantissa 5.6BC75E, the letter E and exponent 10 hex, which is 16.
INSTANTIATE_TEST_SUITE_P(
    Formatter, ArgFloatRender,
    ::testing::Values(
        FloatCase{"Tenth", "%1%", 0.1, "0.1"}, FloatCase{"Plain", "%1%", 1234.5678, "1234.5678"},
        FloatCase{"Half", "%1%", 2.5, "2.5"}, FloatCase{"Negative", "%1%", -2.5, "-2.5"},
        FloatCase{"ScientificAboveNine", "%1%", 1e10, "1e10"},
        FloatCase{"FixedAtNine", "%1%", 1e9, "1000000000"},
        FloatCase{"SmallFixed", "%1%", 0.000001, "0.000001"},
        FloatCase{"SmallScientific", "%1%", 4e-7, "4e-7"},
        FloatCase{"RoundingMovesLeadingDigit", "%1%", 9.9999999, "10"},
        FloatCase{"Zero", "%1%", 0.0, "0"}, FloatCase{"ZeroTrail", "%1v%", 0.0, "0.000000"},
        FloatCase{"ZeroScientific", "%1e%", 0.0, "0e0"},
        FloatCase{"NegativeZero", "%1%", -0.0, "0"},
        FloatCase{"Scientific", "%1e%", 12345.678, "1.234568e4"},
        FloatCase{"ExponentSize", "%1e3%", 12345.678, "1.234568e004"},
        FloatCase{"ScientificSigns", "%1+e%", 12345.678, "+1.234568e+4"},
        FloatCase{"Engineering", "%1s3e%", 12345.678, "12.345678e3"},
        FloatCase{"MaxLenCutsDecimals", "%1m4%", 3.14159, "3.14"},
        FloatCase{"MaxLenNoDecimals", "%1m1%", 3.14159, "3"},
        FloatCase{"MaxLenZero", "%1m0%", 3.14159, ""},
        FloatCase{"RoundsAtDecimals", "%1p2%", 2.999, "3"},
        FloatCase{"Truncated", "%1p2t%", 2.999, "2.99"},
        FloatCase{"KeepsZeros", "%1p2v%", 2.999, "3.00"},
        FloatCase{"GroupedFixed", "%1s3f%", 1234567.5, "1 234 567.5"},
        FloatCase{"Hex", "%1x%", 255.5, "ff.8"}, FloatCase{"HexUpper", "%1X%", 255.5, "FF.8"},
        FloatCase{"BelowOneSixteenDecimals", "%1p16%", 0.99999999999999989, "0.9999999999999999"},
        FloatCase{"BelowEightRoundsUp", "%1p15%", 7.9999999999999991, "8"},
        FloatCase{"UpperExponentLetter", "%1De%", 1e20, "1E20"},
        FloatCase{"HexScientific", "%1Xe%", 1e20, "5.6BC75EE10"},
        FloatCase{"NegativeExponent", "%1e%", 0.00125, "1.25e-3"},
        FloatCase{"NotDisplayableJustified", "%1m3r%", 123456.0, "###"},
        FloatCase{"RightJustifiedZeroFill", "%1m7rw0p1%", -2.5, "-0002.5"},
        FloatCase{"LargestDouble", "%1%", DBL_MAX, "1.797693e308"},
        FloatCase{"LargestDoubleAllDigits", "%1p15%", DBL_MAX, "1.797693134862316e308"},
        FloatCase{"NegativeLargestDouble", "%1%", -DBL_MAX, "-1.797693e308"},
        FloatCase{"SmallestSubnormal", "%1p20%", 4.9406564584124654e-324, "5e-324"},
        FloatCase{"SmallestNormal", "%1%", DBL_MIN, "2.225074e-308"},
        // Exactly on the midpoint to the next double: reads back as the neighbour, so one more
        // digit is needed.
        FloatCase{"MidpointIsNotAccepted", "%1p40e%", 41623192832675096.0, "4.1623192832675096e16"},
        // The double below a power of two lies half as far as the one above.
        FloatCase{"PowerOfTwo", "%1p40e%", 1.7800590868057611e-307, "1.7800590868057611e-307"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgFloat, NonFiniteValuesThrowTheConverterText)
{
    for (double v :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
    {
        Print p;
        try
        {
            p.print("%1%").arg(v);
            // Reached only when nothing was thrown. Infinities are expected to give the same text
            // as NaN.
            ADD_FAILURE() << "no exception for " << v;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "zel::math::FloatMultiPrec::from_dbl(): provided data is NaN");
        }
    }
}

double random_double(std::mt19937_64& rng)
{
    for (;;)
    {
        uint64_t bits = rng();
        // On about one draw in eight the mask clears the exponent bits and keeps sign and
        // fraction. Plain random patterns would have a zero exponent only once in 2048.
        if (rng() % 8 == 0) { bits &= 0x800FFFFFFFFFFFFFull; }  // subnormals too
        double x = 0;
        std::memcpy(&x, &bits, sizeof(x));
        // An exponent with all bits set means infinity or NaN, which arg() rejects by throwing, so
        // such patterns are drawn again.
        if (std::isfinite(x)) { return x; }
    }
}

TEST(ArgFloat, SeventeenSignificantDigitsReadBackExactly)
{
    std::mt19937_64 rng(20091202);
    char            buf[64];
    for (int i = 0; i < 20000; ++i)
    {
        const double x = random_double(rng);
        PrintNa      p(buf, 63);
        // One digit before the point and 16 decimals make 17 significant digits, enough to
        // identify any double. The capacity of 63 leaves the last byte of buf for the terminator.
        p.print("%1p16e%").arg(x);
        ASSERT_EQ(std::strtod(buf, nullptr), x) << buf;
    }
}

TEST(ArgFloat, EveryPowerOfTwoReadsBackExactly)
{
    char buf[64];
    // Runs from the smallest subnormal, 2^-1074, to the largest power of two a double holds,
    // 2^1023. At powers of two the spacing to the neighbours is usually uneven.
    for (int e = -1074; e < 1024; ++e)
    {
        const double x = std::ldexp(1.0, e);
        PrintNa      p(buf, 63);
        p.print("%1p30e%").arg(x);
        ASSERT_EQ(std::strtod(buf, nullptr), x) << buf;
    }
}

TEST(ArgFloat, ShortestDigitsAtMostSeventeen)
{
    std::mt19937_64 rng(7);
    char            buf[64];
    for (int i = 0; i < 5000; ++i)
    {
        // The sign is removed because the digit count below takes the position of 'e' as its
        // start.
        const double x = std::fabs(random_double(rng));
        PrintNa      p(buf, 63);
        p.print("%1p40e%").arg(x);
        const std::string s(buf);
        // "1.25e-3" has 'e' at index 4, less one for the point, so 3 digits; "5e-324" has no point
        // and gives 1.
        const size_t      digits = s.find('e') - (s.find('.') == std::string::npos ? 0 : 1);
        ASSERT_LE(digits, 17u) << s;
        ASSERT_EQ(std::strtod(buf, nullptr), x) << buf;
    }
}

}  // namespace
