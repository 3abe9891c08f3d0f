/*
 * Tests the hidden parameters that hold MIDI assignments on their own, without a manager. Each
 * maps a normalised value from 0 to 1 to a natural one and back, and the tests pin down the
 * rounding, the limits and the text in both directions. Source, curve and preset number are
 * stepped, while sensibility is continuous. The preset number also takes its range and its names
 * from a preset table.
 */
#include "mppi/mpc/ParamMPC.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/mpc/ParamMPCPresetNbr.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <string>

namespace param_mpc_test
{
namespace
{

using tvx::test::print_of;

// One normalised input and the natural value it must give. The name becomes part of the test's
// name.
struct StepRow
{
    const char* name;
    float       val;
    double      expected;
};

class MPCSourceSteps : public ::testing::TestWithParam<StepRow>
{
};

TEST_P(MPCSourceSteps, Denormalises)
{
    mppi::ParamMPCMidiSrc src;
    EXPECT_EQ(src.denormalize_val(GetParam().val), GetParam().expected);
}

// Sources run from -1 to 20, which makes 21 steps: 0 gives -1, 1/21 gives 0 and 1 gives 20.
INSTANTIATE_TEST_SUITE_P(Table, MPCSourceSteps,
                         ::testing::Values(StepRow{"Zero", 0.f, -1},
                                           StepRow{"KeyPitch", 1.f / 21, 0},
                                           StepRow{"PitchWheel", 1.f, 20}),
                         [](const auto& info) { return info.param.name; });

class MPCCurveSteps : public ::testing::TestWithParam<StepRow>
{
};

TEST_P(MPCCurveSteps, Denormalises)
{
    mppi::ParamMPCCurve curve;
    EXPECT_EQ(curve.denormalize_val(GetParam().val), GetParam().expected);
}

// Curves run over 25 steps and go to the nearest one: 0.05 * 25 = 1.25 gives 1, and 0.07 * 25 =
// 1.75 gives 2 where truncation would give 1.
INSTANTIATE_TEST_SUITE_P(Table, MPCCurveSteps,
                         ::testing::Values(StepRow{"P05", 0.05f, 1}, StepRow{"P07", 0.07f, 2},
                                           StepRow{"One", 1.f, 25}),
                         [](const auto& info) { return info.param.name; });

TEST(ParamMPC, SourceAndCurveRoundTripEveryIndex)
{
    mppi::ParamMPCMidiSrc src;
    // The normalised value is a float, so each index must survive the loss of precision on the way
    // back.
    for (int s = -1; s <= 20; ++s) { EXPECT_EQ(src.denormalize_val(src.normalize_val(s)), s); }
    mppi::ParamMPCCurve curve;
    for (int c = 0; c <= 25; ++c) { EXPECT_EQ(curve.denormalize_val(curve.normalize_val(c)), c); }
}

TEST(ParamMPC, SourceAndCurveNeitherPrintNorScan)
{
    mppi::ParamMPCMidiSrc src;
    mppi::ParamMPCCurve   curve;
    src.init(-1.0, 0);
    curve.init(0.0, 0);
    EXPECT_EQ(print_of(src, 5), "");
    EXPECT_EQ(print_of(curve, 3), "");
    bool ok = false;
    // The 0.0 that comes back is also a valid source, so a caller has to look at ok to know that
    // nothing was read.
    EXPECT_EQ(src.scan_val("5", ok), 0.0);
    EXPECT_EQ(curve.scan_val("5", ok), 0.0);
    EXPECT_FALSE(ok);
    char txt_0[16];
    src.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Midi Src");
    curve.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Midi Curve");
}

TEST(ParamMPC, SensitivityScaleAndTexts)
{
    mppi::ParamMPCSensibility sens;
    sens.init(0.0, 0);
    EXPECT_EQ(sens.denormalize_val(0.5f), 0.0);
    EXPECT_DOUBLE_EQ(sens.denormalize_val(1.f), 4.0);
    EXPECT_DOUBLE_EQ(sens.denormalize_val(0.f), -4.0);
    // Halfway up the positive side gives about 0.235 and not 2: the scale is finer near the
    // centre. The factor 15 / 255 equals (256^0.5 - 1) / (256 - 1).
    EXPECT_NEAR(sens.denormalize_val(0.75f), 4.0 * 15 / 255, 5e-5);
    EXPECT_FLOAT_EQ(sens.normalize_val(0.0), 0.5f);
    EXPECT_NEAR(sens.denormalize_val(sens.normalize_val(1.5)), 1.5, 1e-5);

    EXPECT_EQ(print_of(sens, 0.0), "+0.00");
    EXPECT_EQ(print_of(sens, 4.0), "+400.00");

    bool ok = false;
    // Text is in percent, so 150 means 1.5. The result is then clamped: -900 would be -9 and
    // becomes -4, and infinity becomes 4.
    EXPECT_DOUBLE_EQ(sens.scan_val("150", ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(sens.scan_val("-900", ok), -4.0);
    EXPECT_DOUBLE_EQ(sens.scan_val("inf", ok), 4.0);
    // A typed text must never bring a sensitivity that is not a number.
    for (const char* txt_0 : {"abc", "nan", "-NaN", "nan(1)"})
    {
        // Reset on each pass, so that a result left by an earlier text cannot hide a failure.
        ok = false;
        EXPECT_EQ(sens.scan_val(txt_0, ok), 0.0) << txt_0;
        EXPECT_FALSE(ok) << txt_0;
    }
    char txt_0[32];
    sens.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "%");
    sens.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Midi Sensibility");
}

// "Bass" occurs inside "Bass Lead", so typing the later name still picks the earlier preset.
const mppi::MPCPresetConf::ParamData end_rec[]  = {{-1, -1, 0, 0.0}};
const mppi::MPCPresetConf::ConfData  conf_arr[] = {
     {end_rec, "Bass"}, {end_rec, "Bass Lead"}, {end_rec, "Pad"}, {nullptr, nullptr}};

class ParamMPCPresetNbrTest : public ::testing::Test
{
protected:
    // Must stay ahead of _param, which is constructed from it.
    mppi::MPCPresetConf     _conf{conf_arr};
    mppi::ParamMPCPresetNbr _param{_conf};

    // Clears ok before scanning, so a true value afterwards comes from this scan and not from an
    // earlier one.
    double scan(const char* txt_0, bool& ok)
    {
        ok = false;
        return _param.scan_val(txt_0, ok);
    }
};

TEST_F(ParamMPCPresetNbrTest, MapsAndPrintsNames)
{
    _param.init(0.0, 0);
    EXPECT_EQ(_param.get_nbr_presets(), 3);
    // Three presets plus custom make four positions from -1 to 2, one third of the range apart, so
    // preset 0 lies at 1/3.
    EXPECT_EQ(_param.denormalize_val(0.f), -1);
    EXPECT_EQ(_param.denormalize_val(1.f), 2);
    EXPECT_FLOAT_EQ(_param.normalize_val(-1), 0.f);
    for (int k = -1; k < 3; ++k) { EXPECT_EQ(_param.denormalize_val(_param.normalize_val(k)), k); }
    EXPECT_EQ(print_of(_param, -1), "Custom");
    EXPECT_EQ(print_of(_param, 0), "Bass");
    EXPECT_EQ(print_of(_param, 2), "Pad");
    EXPECT_EQ(print_of(_param, 7), "");  // outside the names: nothing, never past the table
}

TEST_F(ParamMPCPresetNbrTest, ScansNamesThenNumbers)
{
    bool ok = false;
    // A preset is found when its name occurs anywhere in the text, whatever the case.
    EXPECT_EQ(scan("my pAD sound", ok), 2);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scan("Bass Lead", ok), 0);
    EXPECT_EQ(scan("CUSTOM", ok), -1);
    EXPECT_TRUE(ok);
    // Text without a known name is read as a number and clamped to the real presets: 99 gives 2,
    // and -3 gives 0 rather than the custom entry.
    EXPECT_EQ(scan("99", ok), 2);
    EXPECT_EQ(scan("-3", ok), 0);
    EXPECT_EQ(scan("1", ok), 1);
    EXPECT_TRUE(ok);
    // With neither a name nor a number in the text, failure is reported through ok; the returned
    // value is not checked.
    scan("", ok);
    EXPECT_FALSE(ok);
    scan("organ", ok);
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace param_mpc_test
