/*
 * Tests the ten band parameters against tables of cases: curves, printed text, scanned text, names
 * and units, and initialisation. Each case asks a BandParamFactory for a parameter by kind, and
 * the factory also holds the time and frequency units that the delay and cutoff texts depend on.
 * Print and scan cases set unit and tempo on the factory and run under two locales. The closing
 * tests check that the different base classes of one object lead to the same state. Factories are
 * declared before the parameters they make, so the shared units are destroyed last.
 */
#include "BandParamFactory.h"
#include "support/AllocGuard.h"
#include "support/CommaLocale.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace param_voice_band_test
{
namespace
{

using tvx::test::BandParamFactory;
using TU = mppi::TimeUnit;

// Must stay in step with the names that make() accepts, since it throws on any other.
const char* const ALL_KINDS[] = {"cutoff", "reso", "fat", "type", "dtype",
                                 "lvl",    "dens", "dly", "gain", "pan"};

// Runs body twice: under the process locale, then with a comma as decimal mark.
template <typename F> void in_both_locales(F body)
{
    for (bool comma_flag : {false, true})
    {
        // Empty on the first pass. On the second it holds the comma locale until the end of the
        // iteration, so that nothing leaks into later tests.
        std::optional<tvx::test::CommaLocale> comma;
        if (comma_flag)
        {
            comma.emplace();
            // Without a usable comma locale there is nothing more to check, so the second pass is
            // left out and does not fail.
            if (!comma->is_active()) { continue; }
        }
        SCOPED_TRACE(comma_flag ? "comma locale" : "process locale");
        body();
    }
}

// The registry finds the modulated base from the interface, so the tests do too.
mppi::MidiModParam* as_mod(mppi::ParamNumbered& param)
{
    // Going up to the interface first and then across with dynamic_cast gives null for a parameter
    // without the modulated base; among the ten kinds that is "type".
    return dynamic_cast<mppi::MidiModParam*>(static_cast<mppi::NormalizedParamInterface*>(&param));
}

// ---- curves

struct CurveCase
{
    const char* name;
    const char* kind;
    float       n;
    double      d;
    double (*n_to_d)(float);  // the static curve, null for the gain
    // Null together with n_to_d; the test looks at n_to_d alone before calling either.
    float (*d_to_n)(double);
    bool round_trip;  // normalising d gives n back
};

class ParamVoiceCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(ParamVoiceCurve, MapsNormalisedToNatural)
{
    const auto&      c = GetParam();
    BandParamFactory f;
    auto             param = f.make(c.kind, 0);
    // The tolerance grows with the expected value: about 2e-8 at 20480, but 1e-12 at 0.
    EXPECT_NEAR(param->denormalize_val(c.n), c.d, 1e-12 * (1 + std::abs(c.d)));
    // The ends of the range must be hit exactly, without rounding residue from the curve.
    if (c.n == 0.f || c.n == 1.f) { EXPECT_EQ(param->denormalize_val(c.n), c.d); }
    if (c.n_to_d != nullptr)
    {
        // The static functions and the virtual ones must agree to the last bit, as callers may use
        // either for the same parameter.
        EXPECT_EQ(c.n_to_d(c.n), param->denormalize_val(c.n));
        EXPECT_EQ(c.d_to_n(c.d), param->normalize_val(c.d));
    }
    if (c.round_trip) { EXPECT_NEAR(param->normalize_val(c.d), c.n, 1e-6); }
    // the modulation wrappers call the curves per tick on the audio thread
    tvx::test::AllocGuard guard;
    // The volatile target keeps the compiler from dropping the two calls, which would make the
    // allocation count meaningless.
    volatile double       sink = param->denormalize_val(c.n) + param->normalize_val(c.d);
    (void)sink;
    EXPECT_EQ(guard.get_count(), 0u);
}

using Cut  = zd_lib::ParamVoiceFiltCutoff;
using Dly  = zd_lib::ParamVoiceDlyTime;
using Pan  = zd_lib::ParamVoicePan;
using Type = zd_lib::ParamVoiceFiltType;
using Reso = zd_lib::ParamVoiceFiltReso;

// The cutoff follows 20 * 1024^n, so the middle is 20 * 32 = 640 Hz. Pan is 2n - 1. The filter
// type has 30 entries and rounds 29n: 0.5 gives 14.5 and so 15, 0.017 gives 0.493 and so 0, and
// 1/58 gives one half and so 1. Those three rows cannot round-trip, because 15 normalises to 15/29
// = 0.517 and not to 0.5. The resonance row expects double(0.3f), since the float 0.3 differs from
// the double 0.3 by more than the tolerance.
INSTANTIATE_TEST_SUITE_P(
    ZdLib, ParamVoiceCurve,
    ::testing::Values(
        CurveCase{"CutoffLow", "cutoff", 0.f, 20, Cut::conv_n_to_d, Cut::conv_d_to_n, true},
        CurveCase{"CutoffMid", "cutoff", 0.5f, 640, Cut::conv_n_to_d, Cut::conv_d_to_n, true},
        CurveCase{"CutoffHigh", "cutoff", 1.f, 20480, Cut::conv_n_to_d, Cut::conv_d_to_n, true},
        CurveCase{"DelayZero", "dly", 0.f, 0, Dly::conv_n_to_d, Dly::conv_d_to_n, true},
        // 4 * (64^0.5 - 1) / 63
        CurveCase{"DelayMid", "dly", 0.5f, 28.0 / 63, Dly::conv_n_to_d, Dly::conv_d_to_n, true},
        CurveCase{"DelayFourBeats", "dly", 1.f, 4, Dly::conv_n_to_d, Dly::conv_d_to_n, true},
        CurveCase{"GainZero", "gain", 0.f, 0, nullptr, nullptr, true},
        // 10 * (1000^0.5 - 1) / 999
        CurveCase{"GainMid", "gain", 0.5f, 10 * (std::sqrt(1000.0) - 1) / 999, nullptr, nullptr,
                  true},
        CurveCase{"GainTen", "gain", 1.f, 10, nullptr, nullptr, true},
        CurveCase{"PanLeft", "pan", 0.f, -1, Pan::conv_n_to_d, Pan::conv_d_to_n, true},
        CurveCase{"PanMid", "pan", 0.5f, 0, Pan::conv_n_to_d, Pan::conv_d_to_n, true},
        CurveCase{"PanRight", "pan", 1.f, 1, Pan::conv_n_to_d, Pan::conv_d_to_n, true},
        CurveCase{"TypeFirst", "type", 0.f, 0, Type::conv_n_to_d, Type::conv_d_to_n, true},
        CurveCase{"TypeHalfIsFifteen", "type", 0.5f, 15, Type::conv_n_to_d, Type::conv_d_to_n,
                  false},
        CurveCase{"TypeBelowHalfStep", "type", 0.017f, 0, Type::conv_n_to_d, Type::conv_d_to_n,
                  false},
        CurveCase{"TypeAtHalfStep", "type", 1.f / 58, 1, Type::conv_n_to_d, Type::conv_d_to_n,
                  false},
        CurveCase{"TypeLast", "type", 1.f, 29, Type::conv_n_to_d, Type::conv_d_to_n, true},
        CurveCase{"ResoLinear", "reso", 0.3f, double(0.3f), Reso::conv_n_to_d, Reso::conv_d_to_n,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- print

struct PrintCase
{
    const char*  name;
    const char*  kind;
    // Only the delay rows depend on it; the others pass MS as a filler.
    TU::UnitType unit;
    double       val;
    const char*  expected;
};

class ParamVoicePrint : public ::testing::TestWithParam<PrintCase>
{
};

TEST_P(ParamVoicePrint, ShowsValue)
{
    const auto& c = GetParam();
    in_both_locales(
        [&]
        {
            BandParamFactory f;
            f._time_unit.set_unit(c.unit);
            // At 120 BPM one beat lasts 0.5 s, which the expected delay texts rely on.
            f._time_unit.set_tempo(120);
            auto param = f.make(c.kind, 0);
            EXPECT_EQ(tvx::test::print_of(*param, c.val), c.expected);
        });
}

constexpr auto MS = TU::UnitType_MS;

// Cutoff and percentage texts are cut to five characters: 12.345 is 1234.5 percent and shows as
// "1234.". From 999.5 Hz upwards the cutoff rounds to a whole number. The filter type rounds to an
// index in 0..29, so 28.5 prints entry 29, while 30 and -1 print the error text. The distortion
// type prints its value twice, as a percentage and as the name at the rounded index: 0.49 is still
// entry 0 and 0.5 is entry 1. Pan shows "Mid" up to 0.005 either side of the centre.
INSTANTIATE_TEST_SUITE_P(
    ZdLib, ParamVoicePrint,
    ::testing::Values(PrintCase{"CutoffTop", "cutoff", MS, 20480, "20480"},
                      PrintCase{"CutoffA", "cutoff", MS, 440, "440.0"},
                      PrintCase{"CutoffBottom", "cutoff", MS, 20, "20.00"},
                      PrintCase{"CutoffBelowRounding", "cutoff", MS, 999.4, "999.4"},
                      PrintCase{"CutoffRoundsUp", "cutoff", MS, 999.5, "1000"},
                      PrintCase{"TypeMoog", "type", MS, 26, "LP Moog"},
                      PrintCase{"TypeFirst", "type", MS, 0, "LP SVF 12dB"},
                      PrintCase{"TypeRoundsHalfUp", "type", MS, 28.5, "Ring Mod"},
                      PrintCase{"TypePastTable", "type", MS, 30, "### ERROR ###"},
                      PrintCase{"TypeNegative", "type", MS, -1, "### ERROR ###"},
                      PrintCase{"DistHalfIsPunch", "dtype", MS, 0.5, "50.0 Pnch"},
                      PrintCase{"DistBelowHalfIsDrive", "dtype", MS, 0.49, "49.0 Odrv"},
                      PrintCase{"DistPastTable", "dtype", MS, 1.6, "160.0 # ERROR #"},
                      PrintCase{"ResoPercent", "reso", MS, 0.25, "25.0"},
                      PrintCase{"FatFull", "fat", MS, 1, "100.0"},
                      PrintCase{"LevelCutToFive", "lvl", MS, 1, "100.0"},
                      PrintCase{"LevelPastRangeCut", "lvl", MS, 12.345, "1234."},
                      PrintCase{"DensityFull", "dens", MS, 1, "100.0"},
                      PrintCase{"PanNearCentre", "pan", MS, 0.004, "Mid"},
                      PrintCase{"PanCentreEdge", "pan", MS, -0.005, "Mid"},
                      PrintCase{"PanJustRight", "pan", MS, 0.006, "R 1"},
                      PrintCase{"PanFullLeft", "pan", MS, -1, "L 100"},
                      PrintCase{"PanSomeRight", "pan", MS, 0.3, "R 30"},
                      PrintCase{"GainUnity", "gain", MS, 1.0, "0.0"},
                      PrintCase{"GainSilent", "gain", MS, 0.000005, "-oo"},
                      PrintCase{"GainTop", "gain", MS, 10, "20.0"},
                      PrintCase{"DelayBeatInSeconds", "dly", TU::UnitType_S, 1, "0.500"},
                      PrintCase{"DelayBeatInMs", "dly", MS, 1, "500.0"},
                      PrintCase{"DelayBeatInBeats", "dly", TU::UnitType_BEATS, 1, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- scan

struct ScanCase
{
    const char*  name;
    const char*  kind;
    // The unit assumed for a delay text that names none itself.
    TU::UnitType unit;
    const char*  txt;
    bool         ok;
    // Natural value expected after clamping; ignored when ok is false.
    double       val;
};

class ParamVoiceScan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(ParamVoiceScan, ReadsText)
{
    const auto& c = GetParam();
    in_both_locales(
        [&]
        {
            BandParamFactory f;
            f._time_unit.set_unit(c.unit);
            f._time_unit.set_tempo(120);
            auto         param = f.make(c.kind, 0);
            // Set to false beforehand, so the rows that expect success prove that scan_val reports
            // it.
            bool         ok    = false;
            const double val   = param->scan_val(c.txt, ok);
            EXPECT_EQ(ok, c.ok);
            if (c.ok) { EXPECT_NEAR(val, c.val, 1e-4); }
        });
}

// Numbers outside the range are clamped, but a negative delay is refused. A filter type needs a
// full table name at the start of the text, in either case; trailing words are ignored and numbers
// are not read. The distortion type is the reverse: it reads a percentage and no names. For pan
// the later of the two letters decides, so "L 20 R 40" gives 0.4, and empty text means the centre.
// A suffix overrides the delay unit: "250ms" under seconds is 0.25 s, or 0.5 beats at 120 BPM, and
// "10s" is 20 beats, clamped to 4.
INSTANTIATE_TEST_SUITE_P(
    ZdLib, ParamVoiceScan,
    ::testing::Values(
        ScanCase{"CutoffClampedUp", "cutoff", MS, "5", true, 20},
        ScanCase{"CutoffFraction", "cutoff", MS, "440.5", true, 440.5},
        ScanCase{"CutoffClampedDown", "cutoff", MS, "30000", true, 20480},
        ScanCase{"CutoffNoNumber", "cutoff", MS, "abc", false, 0},
        ScanCase{"TypeSmallLetters", "type", MS, "lp moog", true, 26},
        ScanCase{"TypeCapitals", "type", MS, "LP MOOG", true, 26},
        ScanCase{"TypeWordAlone", "type", MS, "Moog", false, 0},
        ScanCase{"TypeFollowedByWords", "type", MS, "LP SVF 12dB and some more", true, 0},
        ScanCase{"TypeNumberNotRead", "type", MS, "3", false, 0},
        ScanCase{"TypeLast", "type", MS, "ring mod", true, 29},
        ScanCase{"DistPercent", "dtype", MS, "50", true, 0.5},
        ScanCase{"DistNameNotRead", "dtype", MS, "Pnch", false, 0},
        ScanCase{"ResoPercent", "reso", MS, "50", true, 0.5},
        ScanCase{"ResoDecimal", "reso", MS, "12.5", true, 0.125},
        ScanCase{"ResoNegativeClamped", "reso", MS, "-3", true, 0},
        ScanCase{"FatClamped", "fat", MS, "250", true, 1},
        ScanCase{"LevelNoNumber", "lvl", MS, "x", false, 0},
        ScanCase{"DensityPercent", "dens", MS, "20", true, 0.2},
        ScanCase{"PanLeft", "pan", MS, "L 30", true, -0.3},
        ScanCase{"PanRight", "pan", MS, "R 100", true, 1},
        ScanCase{"PanMinus", "pan", MS, "-20", true, -0.2},
        ScanCase{"PanPlain", "pan", MS, "45", true, 0.45},
        ScanCase{"PanDecimal", "pan", MS, "r 12.5", true, 0.125},
        ScanCase{"PanMid", "pan", MS, "Mid", true, 0}, ScanCase{"PanEmpty", "pan", MS, "", true, 0},
        ScanCase{"PanLetterM", "pan", MS, "m", true, 0},
        ScanCase{"PanLaterRightWins", "pan", MS, "L 20 R 40", true, 0.4},
        ScanCase{"PanLaterLeftWins", "pan", MS, "R 20 L 40", true, -0.4},
        ScanCase{"PanClamped", "pan", MS, "L 300", true, -1},
        ScanCase{"PanWordRejected", "pan", MS, "right 20", false, 0},
        ScanCase{"GainMinusInfinity", "gain", MS, "-oo", true, 0},
        ScanCase{"GainInfinityWord", "gain", MS, "oo", true, 0},
        ScanCase{"GainSixDb", "gain", MS, "6", true, 1.99526},
        ScanCase{"GainLimited", "gain", MS, "30", true, 10},
        ScanCase{"GainNoNumber", "gain", MS, "loud", false, 0},
        ScanCase{"DelayMilliseconds", "dly", TU::UnitType_S, "250ms", true, 0.5},
        ScanCase{"DelaySecondsClamped", "dly", MS, "10s", true, 4},
        ScanCase{"DelayUnitSeconds", "dly", TU::UnitType_S, "0.5", true, 1},
        ScanCase{"DelayUnitMs", "dly", MS, "125", true, 0.25},
        ScanCase{"DelayBeatFraction", "dly", TU::UnitType_BEATS, "1/2", true, 0.5},
        // the "s" of "beats" makes it seconds: 1 s is 2 beats at 120 BPM
        ScanCase{"DelayBeatsWordIsSeconds", "dly", TU::UnitType_BEATS, "1 beats", true, 2},
        ScanCase{"DelayNegativeRefused", "dly", TU::UnitType_S, "-1", false, 0},
        ScanCase{"DelayNoNumber", "dly", MS, "soon", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- names, units, init

struct NameCase
{
    const char* kind;
    // Counted from 0, while the name shows it counted from 1: band 0 prints as "B1".
    int         band;
    const char* name;
    const char* unit;
    // 1 for the filter type alone. The distortion type is 0 although it shows names, because its
    // value is continuous.
    int         range_type;
};

TEST(ParamVoiceBand, NamesUnitsAndRangeTypes)
{
    const NameCase rows[] = {
        {"cutoff", 0, "B1 Flt Frq", "Hz", 0}, {"reso", 1, "B2 Flt Res", "%", 0},
        {"fat", 2, "B3 Flt Fat", "%", 0},     {"type", 3, "B4 Flt Type", "", 1},
        {"dtype", 0, "B1 Dist Type", "", 0},  {"lvl", 1, "B2 Dist Lvl", "%", 0},
        {"dens", 2, "B3 Dist Fat", "%", 0},   {"dly", 2, "B3 Dly", "ms", 0},
        {"gain", 3, "B4 Gain", "dB", 0},      {"pan", 0, "B1 Pan", "%", 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // A new factory for each row, so the expected "Hz" and "ms" are the units a factory starts
        // with.
        BandParamFactory f;
        auto             param = f.make(r.kind, r.band);
        char             txt_0[64];
        param->get_name(txt_0, sizeof(txt_0));
        EXPECT_STREQ(txt_0, r.name);
        param->get_unit(txt_0, sizeof(txt_0));
        EXPECT_STREQ(txt_0, r.unit);
        EXPECT_EQ(param->get_range_type(), r.range_type);
        EXPECT_EQ(param->get_param_nbr(), r.band);
        // The category that make() passes to init for every kind.
        EXPECT_EQ(param->get_category(), 5);
        // the modulation destination carries the full name
        if (auto* mod = as_mod(*param)) { EXPECT_EQ(mod->use_dest(0).get_name(), r.name); }
        else { EXPECT_STREQ(r.kind, "type"); }
    }
}

TEST(ParamVoiceBand, NameStopsWhenBufferIsFull)
{
    BandParamFactory f;
    auto             param    = f.make("cutoff", 0);
    // The filler would show a missing terminator: the text would then read on into the x
    // characters.
    char             txt_0[8] = "xxxxxxx";
    // A size of 3 leaves room for two characters and the terminator, so "B1 Flt Frq" stops after
    // "B1".
    param->get_name(txt_0, 3);
    EXPECT_STREQ(txt_0, "B1");
}

TEST(ParamVoiceBand, UnitTextsFollowTheSharedUnits)
{
    // Both parameters are made before any unit is changed, so the test passes only if they look
    // the unit up at each call and do not keep the one they saw at init.
    BandParamFactory f;
    auto             dly    = f.make("dly", 0);
    auto             cutoff = f.make("cutoff", 0);
    char             txt_0[16];
    const struct
    {
        TU::UnitType unit;
        const char*  txt;
    } rows[] = {{TU::UnitType_S, "s"}, {TU::UnitType_BEATS, "beat"}, {TU::UnitType_MS, "ms"}};
    for (const auto& r : rows)
    {
        f._time_unit.set_unit(r.unit);
        dly->get_unit(txt_0, sizeof(txt_0));
        EXPECT_STREQ(txt_0, r.txt);
    }
    f._freq_unit.set_unit(mppi::FreqUnit::Unit_NOTE);
    // In note mode the unit text is empty, and get_unit still has to write the terminator over the
    // "ms" or older text.
    cutoff->get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "");
    // changing the tempo changes the text, never the stored beats
    dly->set_val_nat(1);
    f._time_unit.set_unit(TU::UnitType_MS);
    f._time_unit.set_tempo(60);
    // At 60 BPM one beat lasts 1000 ms; the cut to five characters leaves the decimal point at the
    // end.
    EXPECT_EQ(tvx::test::print_of(*dly, 1), "1000.");
    EXPECT_EQ(dly->get_val_nat(), 1);
}

// init takes a natural value and has to fill the normalised value and the default from it through
// the same curve. The three kinds cover an exponential, a linear and a stepped curve.
TEST(ParamVoiceBand, InitStoresDefaultInBothForms)
{
    BandParamFactory f;
    auto             cutoff = f.make("cutoff", 1, 20480);
    EXPECT_EQ(cutoff->get_val_nat(), 20480);
    EXPECT_FLOAT_EQ(cutoff->get_val(), 1.f);
    EXPECT_FLOAT_EQ(cutoff->get_default_val(), 1.f);

    auto pan = f.make("pan", 0, -0.4);
    EXPECT_DOUBLE_EQ(pan->get_val_nat(), -0.4);
    // (-0.4 + 1) / 2 = 0.3.
    EXPECT_FLOAT_EQ(pan->get_default_val(), 0.3f);

    auto type = f.make("type", 2, 4);
    EXPECT_EQ(type->get_val_nat(), 4);
    // Index 4 of 0..29 normalises to 4/29, not 4/30, so that the last entry reaches exactly 1.
    EXPECT_FLOAT_EQ(type->get_val(), float(4.0 / 29));
}

// A delay parameter cannot work without a time unit, so the three-argument init of the numbered
// base must change nothing. The 2.0, 7 and 3 passed here have to leave no trace: category, value
// and number keep what the constructor gave them.
TEST(ParamVoiceBand, DelayInitWithoutUnitDoesNothing)
{
    zd_lib::ParamVoiceDlyTime dly;
    mppi::ParamNumbered&      numbered = dly;
    numbered.init(2.0, 7, 3);
    EXPECT_EQ(dly.get_category(), -1);
    EXPECT_EQ(dly.get_val_nat(), 0);
    EXPECT_EQ(dly.get_param_nbr(), 0);
}

// One parameter state whichever base is used: written through the modulated base, read back
// through the interface and the numbered base.
TEST(ParamVoiceBand, OneStateThroughEveryBase)
{
    for (const char* kind : ALL_KINDS)
    {
        SCOPED_TRACE(kind);
        BandParamFactory                f;
        // Band 2, so the name has to begin with "B3"; the last check of the loop reads that digit.
        auto                            param = f.make(kind, 2);
        mppi::NormalizedParamInterface& iface = *param;
        mppi::ParamNumbered&            nbr   = *param;
        if (auto* mod = as_mod(*param))
        {
            mod->set_val(1.f);
            EXPECT_EQ(iface.get_val(), 1.f);
            // The natural value is compared with the parameter's own curve, which lets one check
            // serve kinds with different ranges.
            EXPECT_EQ(nbr.get_val_nat(), iface.denormalize_val(1.f));
            // Equal addresses prove that the object holds a single interface part. With two of
            // them the value checks could still pass by chance, but not this one.
            EXPECT_EQ(&static_cast<mppi::NormalizedParamInterface&>(*mod), &iface);
        }
        else
        {
            // The filter type has no modulated base, so it is written through the numbered one;
            // position 1 is the last entry, index 29.
            nbr.set_val(1.f);
            EXPECT_EQ(iface.get_val_nat(), 29);
        }
        char a_0[64];
        char b_0[64];
        iface.get_name(a_0, sizeof(a_0));
        nbr.get_name(b_0, sizeof(b_0));
        // The name, too, must not depend on which base the call goes through.
        EXPECT_STREQ(a_0, b_0);
        EXPECT_EQ(a_0[1], '3');
    }
}

}  // namespace
}  // namespace param_voice_band_test
