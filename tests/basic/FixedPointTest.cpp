/*
 * Checks a signed fixed-point number with 32 integer and 32 fraction bits: conversion from double,
 * the layout of its raw 64-bit value, and arithmetic and comparison. The value is the integer part
 * plus frac / 2^32; frac is unsigned, so a negative number has its integer part rounded down.
 */
#include "basic/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{

struct FromDblCase
{
    const char* name;
    double      x;
    int32_t     int_part;
    uint32_t    frac;

    friend void PrintTo(const FromDblCase& c, std::ostream* os) { *os << c.name; }
};

class FixedPointFromDbl : public ::testing::TestWithParam<FromDblCase>
{
};

TEST_P(FixedPointFromDbl, Parts)
{
    const FromDblCase&      c = GetParam();
    const basic::FixedPoint fp(c.x);
    EXPECT_EQ(fp.get_int_val(), c.int_part);
    EXPECT_EQ(fp.get_frac_val(), c.frac);
}

// -0.25 is held as -1 + 0.75, and 0.75 * 2^32 is 0xC0000000. Surplus fraction bits are cut, not
// rounded: 1.9 units give 1, and 1 - 1e-12 keeps integer part 0 instead of carrying. Values out of
// range clamp to the nearest end, and NaN becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Basic, FixedPointFromDbl,
    ::testing::Values(FromDblCase{"Zero", 0.0, 0, 0u}, FromDblCase{"Half", 1.5, 1, 0x80000000u},
                      FromDblCase{"NegativeQuarter", -0.25, -1, 0xC0000000u},
                      FromDblCase{"JustBelowOne", 1.0 - 1e-12, 0, 4294967295u},
                      FromDblCase{"TruncatesFraction", 3.0 + 1.9 / 4294967296.0, 3, 1u},
                      FromDblCase{"SaturatesHigh", 1e20, 2147483647, 0xFFFFFFFFu},
                      FromDblCase{"SaturatesLow", -1e20, -2147483647 - 1, 0u},
                      FromDblCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 0, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedPoint, RawLayoutFractionLow)
{
    const basic::FixedPoint fp(2, 0x12345678u);
    EXPECT_EQ(fp.get_raw(), int64_t(0x0000000212345678));
    EXPECT_EQ(basic::FixedPoint(-1, 0).get_raw(), int64_t(-4294967296));
    EXPECT_DOUBLE_EQ(basic::FixedPoint(-0.75).get_val_dbl(), -0.75);
}

TEST(FixedPoint, ArithmeticOnRawValue)
{
    const basic::FixedPoint a(1.75);
    const basic::FixedPoint b(0.5);
    EXPECT_DOUBLE_EQ((a + b).get_val_dbl(), 2.25);
    EXPECT_DOUBLE_EQ((b - a).get_val_dbl(), -1.25);
    EXPECT_DOUBLE_EQ((a << 2).get_val_dbl(), 7.0);
    EXPECT_DOUBLE_EQ((basic::FixedPoint(-3.0) >> 1).get_val_dbl(), -1.5);  // arithmetic shift
    // The raw value -2^32 shifted right by 40 stops at -1, the smallest negative step, and does
    // not reach 0.
    EXPECT_DOUBLE_EQ((basic::FixedPoint(-1.0) >> 40).get_val_dbl(), -1.0 / 4294967296.0);
    EXPECT_LT(b, a);
    EXPECT_GT(basic::FixedPoint(0.0), basic::FixedPoint(-0.1));
    EXPECT_EQ(basic::FixedPoint(2.5), basic::FixedPoint(2, 0x80000000u));
}

}  // namespace
