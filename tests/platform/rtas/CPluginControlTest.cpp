/*
 * Checks the controls that turn a plug-in parameter into a 32-bit integer value, and the table of
 * unit prefixes. Linear controls are swept over three ranges to see that a value survives the trip
 * to the integer and back, and that the ends of the range land on the integer limits. The on/off
 * control is checked for clamping, its names and its text. The tests share no changing state, so
 * they can run in any order.
 */
#include "rtas/CPluginControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

struct RangeCase
{
    const char* name;
    double      lo;
    double      hi;
};

class LinearControlRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(LinearControlRange, RoundTripStaysWithinOneMillionth)
{
    const RangeCase&      r = GetParam();
    CPluginControl_Linear ctrl(make_os_type("tst1"), "Test", r.lo, r.hi, 0.0001, r.lo, true);
    for (int i = 0; i <= 1000; ++i)
    {
        const double v    = r.lo + (r.hi - r.lo) * i / 1000.0;
        const double back = ctrl.ConvertControlToContinuous(ctrl.ConvertContinuousToControl(v));
        // The allowed error grows with the span: 1e-6 for 0 to 1, 2e-6 for -1 to 1, and 0.01998
        // for 20 to 20000.
        EXPECT_NEAR(back, v, 1e-6 * std::max(1.0, r.hi - r.lo)) << v;
    }
}

TEST_P(LinearControlRange, EndsSpanTheWhole32BitRange)
{
    const RangeCase&      r = GetParam();
    CPluginControl_Linear ctrl(make_os_type("tst1"), "Test", r.lo, r.hi, 0.0001, r.lo, true);
    EXPECT_EQ(ctrl.ConvertContinuousToControl(r.lo), INT32_MIN);
    EXPECT_EQ(ctrl.ConvertContinuousToControl(r.hi), INT32_MAX);
    EXPECT_EQ(ctrl.ConvertContinuousToControl(r.hi + 1), INT32_MAX);
    EXPECT_EQ(ctrl.ConvertContinuousToControl(r.lo - 1), INT32_MIN);
    // NaN compares false with both ends, so a plain pair of range checks would let it through; the
    // lower end is the expected answer.
    EXPECT_EQ(ctrl.ConvertContinuousToControl(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
    EXPECT_DOUBLE_EQ(ctrl.ConvertControlToContinuous(INT32_MIN), r.lo);
    EXPECT_DOUBLE_EQ(ctrl.ConvertControlToContinuous(INT32_MAX), r.hi);
}

INSTANTIATE_TEST_SUITE_P(Rtas, LinearControlRange,
                         ::testing::Values(RangeCase{"Normalised", 0.0, 1.0},
                                           RangeCase{"Symmetric", -1.0, 1.0},
                                           RangeCase{"Frequency", 20.0, 20000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearControl, DefaultValueIsTheConvertedDefault)
{
    CPluginControl_Linear ctrl(make_os_type("gain"), "Gain\nGn", 0.0, 1.0, 0.001, 0.25, true);
    EXPECT_EQ(ctrl.GetDefaultValue(), ctrl.ConvertContinuousToControl(0.25));
    EXPECT_NEAR(ctrl.GetContinuous(), 0.25, 1e-9);
    EXPECT_EQ(ctrl.GetName(), "Gain");
    EXPECT_EQ(ctrl.GetNames(), "Gain\nGn");
}

TEST(OnOffControl, ValueIsClampedToOffAndOn)
{
    CPluginControl_OnOff ctrl(make_os_type("bypa"), "Master Bypass\nMstr Byp\nMBYP\nByp", false,
                              true);
    EXPECT_EQ(ctrl.GetDiscrete(), 0);
    ctrl.SetValue(1);
    EXPECT_EQ(ctrl.GetDiscrete(), 1);
    // 7 and -3 lie outside the two states and go to the nearer one, 1 and 0.
    ctrl.SetValue(7);
    EXPECT_EQ(ctrl.GetDiscrete(), 1);
    ctrl.SetValue(-3);
    EXPECT_EQ(ctrl.GetDiscrete(), 0);
    EXPECT_EQ(ctrl.GetName(), "Master Bypass");
    EXPECT_EQ(ctrl.GetValueText(true), "on");
}

TEST(PrefixDictionary, RunsFromPicoToExaThroughTheUnprefixedEntry)
{
    // Stops the test on a wrong size, because the last entry is looked up from it.
    ASSERT_EQ(kStandardPrefixDictSize, 11);
    EXPECT_EQ(kStandardPrefixDict[0].multiplier, 1e-12);
    EXPECT_EQ(kStandardPrefixDict[4].multiplier, 1.0);
    EXPECT_STREQ(kStandardPrefixDict[4].prefix, "");
    EXPECT_EQ(kStandardPrefixDict[kStandardPrefixDictSize - 1].multiplier, 1e18);
}

}  // namespace
