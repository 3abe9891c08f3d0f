/*
 * Checks a periodic lookup built from segments against the function it is made from. A functor
 * gives one period over x from 0 to 1, init_coef() must run before get_val(), and get_val() takes
 * a position counted in segments, 16 to a period for the sine and 8 for the triangle.
 */
#include "dsp/delay/InterpFncPeriodic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace interp_fnc_periodic_test
{
namespace
{

struct Sin
{
    double operator()(double x) const { return std::sin(2 * std::numbers::pi * x); }
};

struct Tri  // a shape with corners: the pieces must still meet at the segment ends
{
    double operator()(double x) const { return std::abs(std::fmod(x + 1.0, 1.0) * 4 - 2) - 1; }
};

using SinTable = dsp::InterpFncPeriodic<4, Sin>;
using TriTable = dsp::InterpFncPeriodic<3, Tri>;

}  // namespace

TEST(InterpFncPeriodic, PassesThroughTheFunctionAtSegmentEnds)
{
    SinTable::init_coef();
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_NEAR(SinTable::get_val(k), std::sin(2 * std::numbers::pi * k / 16), 2e-5) << k;
    }
    TriTable::init_coef();
    for (int k = 0; k < 8; ++k) { EXPECT_NEAR(TriTable::get_val(k), Tri{}(k / 8.0), 2e-5) << k; }
}

TEST(InterpFncPeriodic, SineWithinATenThousandthAndWrapping)
{
    SinTable::init_coef();
    double err = 0;
    for (int i = 0; i < 1600; ++i)
    {
        const double x = i / 100.0;
        err =
            std::max(err, std::abs(SinTable::get_val(x) - std::sin(2 * std::numbers::pi * x / 16)));
    }
    EXPECT_LT(err, 1e-4);
    // Positions repeat every 16: -4 + 16 = 12 and 20.25 - 16 = 4.25. These numbers are exact in
    // binary, so no tolerance is needed.
    EXPECT_EQ(SinTable::get_val(-4.0), SinTable::get_val(12.0));
    EXPECT_EQ(SinTable::get_val(-0.5), SinTable::get_val(15.5));
    EXPECT_EQ(SinTable::get_val(20.25), SinTable::get_val(4.25));
}

}  // namespace interp_fnc_periodic_test
