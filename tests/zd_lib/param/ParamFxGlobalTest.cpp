/*
 * Tests the global parameters: their names and units, the curve between normalised and natural
 * values, and the text they print and read. Tables of cases name a parameter by a short kind, and
 * make_global turns that kind into a fresh object, so no state passes from one case to the next.
 * Print and scan cases run through in_both_locales, because their text must not depend on the
 * decimal mark of the process locale. The last test looks at one volume object through several of
 * its base classes.
 */
#include "zd_lib/param/ParamFxGlobal.h"
#include "support/CommaLocale.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{

// Returns the parameter through the common interface, initialised to natural value 0 in category
// 3. An unknown kind throws, so a mistyped table row fails instead of testing the wrong class.
std::unique_ptr<mppi::NormalizedParamInterface> make_global(const std::string& kind)
{
    std::unique_ptr<mppi::NormalizedParamInterface> p;
    if (kind == "vol") { p = std::make_unique<zd_lib::ParamMasterVol>(); }
    else if (kind == "frq") { p = std::make_unique<zd_lib::ParamCutoffLinkFlag>(); }
    else if (kind == "dly") { p = std::make_unique<zd_lib::ParamDlyTimeLinkFlag>(); }
    else if (kind == "mode") { p = std::make_unique<zd_lib::ParamCutoffLinkMode>(); }
    else if (kind == "rat") { p = std::make_unique<zd_lib::ParamCutoffLinkVal>(); }
    else if (kind == "s12") { p = std::make_unique<zd_lib::ParamSerialFlag12>(); }
    else if (kind == "s34") { p = std::make_unique<zd_lib::ParamSerialFlag34>(); }
    else if (kind == "sg") { p = std::make_unique<zd_lib::ParamSerialFlagGlobal>(); }
    else { throw std::invalid_argument(kind); }
    p->init(0, 3);
    return p;
}

// Runs body under the process locale, then with a comma as decimal mark.
template <typename F> void in_both_locales(F body)
{
    for (bool comma_flag : {false, true})
    {
        // Declared inside the loop so that the comma locale lasts for the second pass only and is
        // gone before the caller goes on.
        std::optional<tvx::test::CommaLocale> comma;
        if (comma_flag)
        {
            comma.emplace();
            // A machine without a usable comma locale skips the second pass; the first pass has
            // still checked the body.
            if (!comma->is_active()) { continue; }
        }
        SCOPED_TRACE(comma_flag ? "comma locale" : "process locale");
        body();
    }
}

struct InfoCase
{
    const char* kind;
    const char* name;
    const char* unit;
    // 0 for the continuous volume and ratio, 1 for the parameters that switch between two states.
    int         range_type;
    // True when the parameter also derives from MidiModParam.
    bool        midi_flag;
};

TEST(ParamFxGlobal, NamesUnitsRangeTypesAndModulation)
{
    const InfoCase rows[] = {
        {"vol", "Master Vol", "dB", 0, true},   {"frq", "Frq Lnk", "", 1, false},
        {"mode", "Frq Lnk Mode", "", 1, false}, {"rat", "Frq Lnk Rat", "%", 0, true},
        {"dly", "Dly Lnk", "", 1, false},       {"s12", "Band 1-2", "", 1, false},
        {"s34", "Band 3-4", "", 1, false},      {"sg", "Band 12-34", "", 1, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.kind);
        auto param = make_global(r.kind);
        char txt_0[64];
        param->get_name(txt_0, sizeof(txt_0));
        EXPECT_STREQ(txt_0, r.name);
        param->get_unit(txt_0, sizeof(txt_0));
        EXPECT_STREQ(txt_0, r.unit);
        EXPECT_EQ(param->get_range_type(), r.range_type);
        EXPECT_EQ(param->get_category(), 3);
        // A cross-cast from the interface: it gives null for the switches, which have no modulated
        // base, and the row says which result is right.
        auto* mod = dynamic_cast<mppi::MidiModParam*>(param.get());
        EXPECT_EQ(mod != nullptr, r.midi_flag);
        // Modulation target 0 has to carry the same name that get_name writes.
        if (mod != nullptr) { EXPECT_EQ(mod->use_dest(0).get_name(), r.name); }
    }
}

struct CurveCase
{
    const char* name;
    const char* kind;
    // Normalised position in 0..1; d is the natural value expected for it.
    float       n;
    double      d;
};

class ParamFxGlobalCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(ParamFxGlobalCurve, MapsNormalisedToNatural)
{
    const auto& c     = GetParam();
    auto        param = make_global(c.kind);
    EXPECT_NEAR(param->denormalize_val(c.n), c.d, 1e-9);
}

// Switches change over at one half: 0.49 gives 0 and 0.5 gives 1. The ratio runs in a straight
// line from -1 to 1. The volume is exponential, 10 * (1000^n - 1) / 999, so that position 0 is
// true silence; the middle gives 10 * (31.62 - 1) / 999, about 0.307.
INSTANTIATE_TEST_SUITE_P(
    ZdLib, ParamFxGlobalCurve,
    ::testing::Values(CurveCase{"FlagBelowHalf", "frq", 0.49f, 0},
                      CurveCase{"FlagHalf", "dly", 0.5f, 1}, CurveCase{"SerialOn", "sg", 1.f, 1},
                      CurveCase{"ModeBelowHalf", "mode", 0.49f, 0},
                      CurveCase{"ModeHalf", "mode", 0.5f, 1}, CurveCase{"RatioLow", "rat", 0.f, -1},
                      CurveCase{"RatioMid", "rat", 0.5f, 0}, CurveCase{"RatioHigh", "rat", 1.f, 1},
                      CurveCase{"VolumeZero", "vol", 0.f, 0},
                      CurveCase{"VolumeMid", "vol", 0.5f, 10 * (std::sqrt(1000.0) - 1) / 999},
                      CurveCase{"VolumeTop", "vol", 1.f, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamFxGlobal, NormalisesOnAndRatioExactly)
{
    EXPECT_EQ(make_global("frq")->normalize_val(1), 1.f);
    // A switch rounds before it normalises, so 0.4 becomes 0 and not a position in between.
    EXPECT_EQ(make_global("s12")->normalize_val(0.4), 0.f);
    EXPECT_EQ(make_global("mode")->normalize_val(1), 1.f);
    EXPECT_EQ(make_global("vol")->normalize_val(10), 1.f);
    using Rat = zd_lib::ParamCutoffLinkVal;
    // The ratio maps by d = 2n - 1 and n = (d + 1) / 2. These inputs and results are exact binary
    // fractions, which is why equality can be asked for.
    EXPECT_EQ(Rat::conv_n_to_d(0.25f), -0.5);
    EXPECT_EQ(Rat::conv_d_to_n(0.5), 0.75f);
    EXPECT_EQ(make_global("rat")->normalize_val(0.5), 0.75f);
}

struct PrintCase
{
    const char* name;
    const char* kind;
    double      val;
    const char* expected;
};

class ParamFxGlobalPrint : public ::testing::TestWithParam<PrintCase>
{
};

TEST_P(ParamFxGlobalPrint, ShowsValue)
{
    const auto& c = GetParam();
    in_both_locales(
        [&]
        {
            // Built inside the body, so init as well as printing runs under the locale being
            // tested.
            auto param = make_global(c.kind);
            EXPECT_EQ(tvx::test::print_of(*param, c.val), c.expected);
        });
}

// Switches round the value to a table index: 1.49 becomes 1 and prints "On", while 1.5 becomes 2
// and -0.6 becomes -1, both outside the two names, so the error text appears. The ratio prints as
// a percentage cut to five characters, sign and point included, which turns -100.00 into "-100.".
// The volume prints decibels with one decimal: 0.5 is 20 * log10(0.5) = -6.02, shown as "-6.0",
// and 0 has no logarithm and prints as "-oo".
INSTANTIATE_TEST_SUITE_P(ZdLib, ParamFxGlobalPrint,
                         ::testing::Values(PrintCase{"FlagOff", "frq", 0, "Off"},
                                           PrintCase{"FlagOn", "dly", 1, "On"},
                                           PrintCase{"FlagRoundsToOn", "frq", 1.49, "On"},
                                           PrintCase{"FlagPastTable", "frq", 1.5, "### ERROR ###"},
                                           PrintCase{"FlagNegative", "dly", -0.6, "### ERROR ###"},
                                           PrintCase{"SerialOff", "s12", 0, "//"},
                                           PrintCase{"SerialOn", "s34", 1, "Serial"},
                                           PrintCase{"SerialGlobalOn", "sg", 1, "Serial"},
                                           PrintCase{"ModeHarmonic", "mode", 0, "Harmonic"},
                                           PrintCase{"ModeLinear", "mode", 1, "Linear"},
                                           PrintCase{"ModePastTable", "mode", 2, "### ERROR ###"},
                                           PrintCase{"RatioQuarter", "rat", 0.25, "25.00"},
                                           PrintCase{"RatioHalf", "rat", 0.5, "50.00"},
                                           PrintCase{"RatioMinusHalf", "rat", -0.5, "-50.0"},
                                           PrintCase{"RatioFull", "rat", 1, "100.0"},
                                           PrintCase{"RatioMinusFull", "rat", -1, "-100."},
                                           PrintCase{"VolumeHalf", "vol", 0.5, "-6.0"},
                                           PrintCase{"VolumeSilent", "vol", 0, "-oo"},
                                           PrintCase{"VolumeUnity", "vol", 1, "0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScanCase
{
    const char* name;
    const char* kind;
    const char* txt;
    bool        ok;
    // Not compared when ok is false; such rows just hold 0.
    double      val;
};

class ParamFxGlobalScan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(ParamFxGlobalScan, ReadsText)
{
    const auto& c = GetParam();
    in_both_locales(
        [&]
        {
            auto         param = make_global(c.kind);
            // Starts as false, so an accepting scan has to set the flag itself.
            bool         ok    = false;
            const double val   = param->scan_val(c.txt, ok);
            EXPECT_EQ(ok, c.ok);
            if (c.ok) { EXPECT_NEAR(val, c.val, 1e-4); }
        });
}

// Link switches search for the words in either case and let "off" win, so "On or Off" gives 0 and
// "online" gives 1; they refuse numbers. The mode does take numbers and clamps them to its two
// states, 7 to 1 and -3 to 0. The ratio reads a percentage and clamps it, 150 to 1. The volume
// reads decibels: -6 is 10^(-6/20) = 0.501187, and 30 dB, about 31.6, is limited to 10.
INSTANTIATE_TEST_SUITE_P(ZdLib, ParamFxGlobalScan,
                         ::testing::Values(ScanCase{"FlagOnInWord", "frq", "online", true, 1},
                                           ScanCase{"FlagOnCapitals", "dly", "ON", true, 1},
                                           ScanCase{"FlagOff", "frq", "off", true, 0},
                                           ScanCase{"FlagOffBeforeOn", "dly", "On or Off", true, 0},
                                           ScanCase{"FlagNumberRejected", "frq", "1", false, 0},
                                           ScanCase{"SerialParallel", "s12", "//", true, 0},
                                           ScanCase{"SerialWord", "s34", "SERIAL", true, 1},
                                           ScanCase{"SerialGlobalWord", "sg", "serial", true, 1},
                                           ScanCase{"SerialNumberRejected", "sg", "1", false, 0},
                                           ScanCase{"ModeLargeNumber", "mode", "7", true, 1},
                                           ScanCase{"ModeNegative", "mode", "-3", true, 0},
                                           ScanCase{"ModeZero", "mode", "0", true, 0},
                                           ScanCase{"ModeLinearSmall", "mode", "linear", true, 1},
                                           ScanCase{"ModeHarmonicCapitals", "mode", "HARMONIC",
                                                    true, 0},
                                           ScanCase{"ModeNothing", "mode", "abc", false, 0},
                                           ScanCase{"RatioClampedUp", "rat", "150", true, 1},
                                           ScanCase{"RatioClampedDown", "rat", "-150", true, -1},
                                           ScanCase{"RatioDecimal", "rat", "12.5", true, 0.125},
                                           ScanCase{"RatioNothing", "rat", "x", false, 0},
                                           ScanCase{"VolumeMinusSix", "vol", "-6", true, 0.501187},
                                           ScanCase{"VolumeInfinity", "vol", "-oo", true, 0},
                                           ScanCase{"VolumeLimited", "vol", "30", true, 10},
                                           ScanCase{"VolumeNothing", "vol", "loud", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// All base classes must share one stored value. If the inheritance gave each base its own copy of
// the interface, a value written through the modulated base would not reach the readers that use
// the others.
TEST(ParamFxGlobal, MasterVolumeKeepsOneStateThroughEveryBase)
{
    zd_lib::ParamMasterVol                vol;
    mppi::MidiModParam&                   mod   = vol;
    zd_lib::ParamVolumeMixin<10>&         mixin = vol;
    const mppi::NormalizedParamInterface& iface = vol;
    mod.init(0.5, 1);
    EXPECT_EQ(iface.get_val_nat(), 0.5);
    EXPECT_EQ(mixin.get_val(), iface.normalize_val(0.5));
    // Takes a normalised position, so 1 is the top of the curve and both readers have to see the
    // natural value 10.
    mod.set_val(1.f);
    EXPECT_EQ(mixin.get_val_nat(), 10);
    EXPECT_EQ(iface.get_val_nat(), 10);
}

}  // namespace
