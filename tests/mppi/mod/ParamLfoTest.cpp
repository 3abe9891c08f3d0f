/*
 * Checks how the LFO sub-parameters read typed text, print their values, and map between natural
 * and normalized ranges. The fixture initialises five parameters, with times shown in beats; pick
 * selects one by key for the table-driven scan cases, and print wraps the buffer handling. Period
 * and fade-in share the upper limit of 256 beats but differ at the bottom, where only the fade-in
 * reaches zero.
 */
#include "mppi/mod/ParamLfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace param_lfo_test
{
namespace
{

using Beats =
    std::integral_constant<mppi::TimeUnit::BasicUnitType, mppi::TimeUnit::BasicUnitType_BEATS>;

// The LFO's sub-parameters, in beats display.
class ParamLfoFixture : public ::testing::Test
{
protected:
    mppi::TimeUnit                     _unit;
    mppi::ParamLfoDepth                _depth;
    mppi::ParamLfoWf                   _wf;
    mppi::ParamLfoResync               _resync;
    // Beats is fixed at compile time through the template argument, apart from the display unit
    // that SetUp puts into _unit.
    mppi::ParamLfoPer<Beats::value>    _period;
    mppi::ParamLfoFadeIn<Beats::value> _fade_in;

    void SetUp() override
    {
        _unit.set_unit(mppi::TimeUnit::UnitType_BEATS);
        _depth.init(0.0, 3, "P");
        _wf.init(0.0, 3, "P");
        _resync.init(1.0, 3, "P");
        // The start value of 1 beat is relied on later, by the printed "1" and by the normalized
        // position 6/14.
        _period.init(1.0, 3, "P", _unit);
        _fade_in.init(0.0, 3, "P", _unit);
    }

    mppi::NormalizedParamInterface& pick(const std::string& p)
    {
        if (p == "depth") { return _depth; }
        if (p == "resync") { return _resync; }
        if (p == "wf") { return _wf; }
        if (p == "fade") { return _fade_in; }
        // Any key not listed above selects the period, so a misspelt key would test it unnoticed.
        return _period;
    }

    static std::string print(const mppi::NormalizedParamInterface& param)
    {
        char txt_0[128];
        param.print_val(txt_0, sizeof(txt_0));
        return txt_0;
    }
};

struct TextCase
{
    const char* name;
    const char* param;
    const char* txt;
    bool        ok;
    double      val;
};

class ParamLfoScan : public ParamLfoFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ParamLfoScan, ReadsTypedText)
{
    const auto&  c   = GetParam();
    bool         ok  = false;
    const double val = pick(c.param).scan_val(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    // When a scan fails only the flag counts; the returned value is left unchecked.
    if (c.ok) { EXPECT_DOUBLE_EQ(val, c.val); }
}

// Out-of-range input is clamped and accepted: "1/128" is raised to the shortest period, 1/64 =
// 0.015625, while a negative period is refused. "Off" is found in any letter case and anywhere in
// the text, and gives 1.0. At two beats per second, "0.25 s" becomes 0.5 beats. The waveform
// refuses even a name that it prints itself.
INSTANTIATE_TEST_SUITE_P(
    Mppi, ParamLfoScan,
    ::testing::Values(TextCase{"DepthAbove", "depth", "150", true, 1.0},
                      TextCase{"DepthBelow", "depth", "-3", true, 0.0},
                      TextCase{"DepthNoNumber", "depth", "abc", false, 0},
                      TextCase{"ResyncOff", "resync", "oFf", true, 1.0},
                      TextCase{"ResyncOffInText", "resync", "turn it OFF now", true, 1.0},
                      TextCase{"ResyncNumber", "resync", "25", true, 0.25},
                      TextCase{"WaveformNeverRead", "wf", "Ramp Down", false, 0},
                      TextCase{"PeriodTooLong", "period", "300", true, 256.0},
                      TextCase{"PeriodTooShort", "period", "1/128", true, 0.015625},
                      TextCase{"PeriodFraction", "period", "3/4", true, 0.75},
                      TextCase{"PeriodNegative", "period", "-1", false, 0},
                      TextCase{"FadeTooLong", "fade", "1000", true, 256.0},
                      TextCase{"FadeSeconds", "fade", "0.25 s", true, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamLfoFixture, TextsNamesAndUnits)
{
    _depth.set_val_nat(1.0);
    EXPECT_EQ(print(_depth), "100.0");  // cut to five characters
    _depth.set_val_nat(0.5);
    EXPECT_EQ(print(_depth), "50.00");
    // The switch from number to "Off" lies above 0.98 and no higher than 0.99, so a value just
    // short of full already reads as off.
    _resync.set_val_nat(0.99);
    EXPECT_EQ(print(_resync), "Off");
    _resync.set_val_nat(0.98);
    EXPECT_EQ(print(_resync), "98.00");
    _wf.set_val_nat(5.0);
    EXPECT_EQ(print(_wf), "Ramp Down");
    EXPECT_EQ(print(_period), "1");

    char txt_0[128];
    _fade_in.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "P LFO Delay");
    _period.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "beat");
    _depth.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "%");
    _wf.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "");
    // The category is the second argument given to init.
    EXPECT_EQ(_period.get_category(), 3);
}

TEST_F(ParamLfoFixture, Mappings)
{
    EXPECT_EQ(_wf.get_range_type(), 1);
    EXPECT_EQ(_depth.get_range_type(), 0);
    // Waveform indices run from 0 to 9, so index 5 sits at 5/9. The result has to be exactly 5.0
    // although 5/9 has no exact float form.
    EXPECT_EQ(_wf.denormalize_val(5.f / 9), 5.0);
    EXPECT_FLOAT_EQ(_wf.normalize_val(9.0), 1.f);
    EXPECT_NEAR(_period.denormalize_val(0.f), 1.0 / 64, 1e-15);
    EXPECT_NEAR(_period.denormalize_val(1.f), 256.0, 1e-12);
    // The period spans 2^-6 to 2^8 beats, which is 14 doublings; 1 beat is 2^0, six doublings
    // above the bottom.
    EXPECT_FLOAT_EQ(_period.get_val(), 6.f / 14);  // 1 beat
    // The fade-in must reach exactly 0, which a purely exponential curve like the period's can't
    // do.
    EXPECT_EQ(_fade_in.denormalize_val(0.f), 0.0);
    EXPECT_NEAR(_fade_in.denormalize_val(1.f), 256.0, 1e-9);
    EXPECT_NEAR(_fade_in.normalize_val(256.0), 1.f, 1e-7);
    EXPECT_EQ(mppi::ParamLfoDepth::conv_n_to_d(0.25f), 0.25);
}

}  // namespace
}  // namespace param_lfo_test
