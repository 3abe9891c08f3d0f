/*
 * Checks how the ADSR sub-parameters read typed text, print their values, and map between natural
 * and normalized ranges. A shared fixture initialises four parameters, with times shown in beats,
 * and pick selects one by a short key so that table cases can name their target. The scan tests
 * look at the returned value and the success flag separately, because the parameters don't all
 * treat that flag alike.
 */
#include "mppi/mod/ParamAdsr.h"

#include <gtest/gtest.h>

#include <string>

namespace param_adsr_test
{
namespace
{

// The envelope's sub-parameters, in beats display.
class ParamAdsrFixture : public ::testing::Test
{
protected:
    mppi::TimeUnit        _unit;
    mppi::ParamAdsrAmt    _amount;
    mppi::ParamAdsrSusLvl _sus_lvl;
    mppi::ParamAdsrAtk    _attack;
    mppi::ParamAdsrVelo   _velo;

    void SetUp() override
    {
        // Beats are selected before the unit is handed to the attack, whose expected texts and
        // values are all in beats.
        _unit.set_unit(mppi::TimeUnit::UnitType_BEATS);
        _amount.init(0.0, 1, "P");
        _sus_lvl.init(1.0, 1, "P");
        _attack.init(0.0, 1, "P", _unit);
        _velo.init(0.0, 1, "P");
    }

    mppi::NormalizedParamInterface& pick(const std::string& p)
    {
        if (p == "amt") { return _amount; }
        if (p == "sus") { return _sus_lvl; }
        if (p == "vel") { return _velo; }
        // Any other key lands here, "atk" as well as a misspelt one.
        return _attack;
    }
};

struct ScanCase
{
    const char* name;
    const char* param;
    const char* txt;
    bool        ok;
    double      val;
};

class ParamAdsrScan : public ParamAdsrFixture, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(ParamAdsrScan, ReadsTypedText)
{
    const auto&  c   = GetParam();
    // Lowered before the call because a scan may leave the flag untouched when it finds no number.
    bool         ok  = false;
    const double val = pick(c.param).scan_val(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_DOUBLE_EQ(val, c.val);
}

// Values past a limit are clamped and still accepted: "300" gives 256 beats and "-250" percent
// gives -1.0. A negative time is refused instead. "1.5 s" gives 3 beats, so a second counts as two
// beats here.
INSTANTIATE_TEST_SUITE_P(Mppi, ParamAdsrScan,
                         ::testing::Values(ScanCase{"TimeTooLong", "atk", "300", true, 256.0},
                                           ScanCase{"TimeNegative", "atk", "-2", false, 0.0},
                                           ScanCase{"TimeSeconds", "atk", "1.5 s", true, 3.0},
                                           ScanCase{"AmountAbove", "amt", "150", true, 1.0},
                                           ScanCase{"AmountNegative", "amt", "-50", true, -0.5},
                                           ScanCase{"AmountNoNumber", "amt", "abc", false, 0.0},
                                           ScanCase{"SustainHalf", "sus", "50", true, 0.5},
                                           ScanCase{"SustainBelow", "sus", "-250", true, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamAdsrFixture, UnreadableTextLowersTheFlagOnlyForAmountAndVelocity)
{
    struct Case
    {
        const char* param;
        bool        ok_after;
    };
    // Sustain leaves the flag as it was passed in, so its callers must lower it first to notice
    // unreadable text.
    for (const Case& c : {Case{"amt", false}, Case{"vel", false}, Case{"sus", true}})
    {
        bool ok = true;  // a caller that did not lower it first
        EXPECT_EQ(pick(c.param).scan_val("abc", ok), 0.0) << c.param;
        EXPECT_EQ(ok, c.ok_after) << c.param;
    }
}

TEST_F(ParamAdsrFixture, TextsAndCurves)
{
    char txt_0[128];
    _amount.set_val_nat(1.0);
    _amount.print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "+100.00");
    // Sustain prints one decimal, while the amount above prints two and a plus sign.
    _sus_lvl.set_val_nat(-0.5);
    _sus_lvl.print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "-50.0");
    _attack.set_val_nat(1.5);
    _attack.print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "1 1/2");
    _attack.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "beat");
    _velo.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "P ADSR Vel");

    // The velocity range is centred on zero, so a natural 0 sits at normalized 0.5.
    EXPECT_EQ(_velo.get_val(), 0.5f);  // created at 0
    EXPECT_EQ(_amount.denormalize_val(0.f), -1.0);
    EXPECT_EQ(_sus_lvl.normalize_val(1.0), 1.f);
    // The checked points fit 256 * (2^(16x) - 1) / 65535: x = 0.5 gives 2^8 - 1 = 255 on top, and
    // x = 0.75 gives 4095, which is about 15.996 beats.
    EXPECT_NEAR(_attack.denormalize_val(0.5f), 256.0 * 255 / 65535, 1e-9);  // about 1 beat
    EXPECT_NEAR(_attack.denormalize_val(0.75f), 16.0, 0.1);
    EXPECT_NEAR(_attack.denormalize_val(1.f), 256.0, 1e-9);
}

}  // namespace
}  // namespace param_adsr_test
