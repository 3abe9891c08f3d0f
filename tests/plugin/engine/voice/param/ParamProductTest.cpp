/*
 * Builds each parameter class from a short string key and compares its behaviour with tables of
 * literal expected results. The factory returns them behind the common normalised interface, so
 * two table-driven tests can treat them alike. The first runs a row per key through the name,
 * unit, range, mapping, printing and reading calls. The second runs single points such as range
 * ends, refused texts and short name buffers. Both use a fixture that holds the comma locale and
 * the two unit objects, which exist before a parameter is made and outlive it.
 */
#include "engine/fx/ParamBandDryWet.h"
#include "engine/fx/ParamLimiterAmount.h"
#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamNoise.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/param/ParamVoice.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"

#include "support/CommaLocale.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using ParamUptr = std::unique_ptr<mppi::NormalizedParamInterface>;

// Serves the classes whose init takes just the default and one more argument. Constructor
// arguments are forwarded, so the frequency unit reaches the cutoff's constructor as the fixture's
// own object and not as a copy. The default is a natural value, not a normalised one: the cutoff
// gets 20480.0 and the polyphony 8.0.
template <typename P, typename... CtorArgs> ParamUptr make_init(double def, CtorArgs&&... args)
{
    auto param = std::make_unique<P>(std::forward<CtorArgs>(args)...);
    param->init(def, 5);
    return param;
}

// Every product parameter class, initialised as the engine does, by a short key.
ParamUptr make_param(const std::string& key, mppi::FreqUnit& freq, mppi::TimeUnit& time)
{
    // The oscillator index counts from zero while the names count from one: index 0 here reads
    // "Osc 1", and index 1 on the next line reads "Osc 2". The text argument ends up inside the
    // name, as in "Osc 1 Master Transp Coarse".
    if (key == "coarse") { return make_init<ParamOscTranspCoarse>(0.0, 0, "Master"); }
    if (key == "fine") { return make_init<ParamOscTranspFine>(0.0, 1, "Slave"); }
    if (key == "sub_coarse") { return make_init<ParamOscSubTranspCoarse>(0.0); }
    if (key == "sub_fine") { return make_init<ParamOscSubTranspFine>(0.0); }
    if (key == "sync_pos") { return make_init<ParamOscSyncPos>(0.0, 0); }
    if (key == "sync_speed") { return make_init<ParamOscSyncPosSpeed>(0.0, 0); }
    if (key == "link_pitch") { return make_init<ParamOscLinkP2Pr>(0.0, 0); }
    if (key == "link_speed") { return make_init<ParamOscLinkP2Spsl>(1.0, 0); }
    if (key == "auto_gain") { return make_init<ParamOscAutoGain>(1.0, 0); }
    if (key == "sync_style") { return make_init<ParamOscSyncStyle>(0.0, 0); }
    if (key == "pbk_mode") { return make_init<ParamOscPbkMode>(0.0, 0); }
    if (key == "loop") { return make_init<ParamOscLoop>(1.0, 0); }
    if (key == "spread") { return make_init<ParamOscSpread>(0.0); }
    if (key == "bal") { return make_init<ParamOscBal>(0.0); }
    if (key == "sub_gain") { return make_init<ParamOscSubGain>(1.0); }
    if (key == "sub_bright") { return make_init<ParamOscSubBrightness>(0.5); }
    if (key == "flt_type") { return make_init<ParamFilterType>(0.0, "Voice Filter type"); }
    if (key == "cutoff") { return make_init<ParamFilterCutoff>(20480.0, freq); }
    if (key == "reso") { return make_init<ParamFilterReso>(1.0); }
    if (key == "noise_gain") { return make_init<ParamNoiseAmount>(1.0); }
    if (key == "noise_color") { return make_init<ParamNoiseColor>(0.0); }
    if (key == "noise_bal") { return make_init<ParamNoiseBalance>(0.0); }
    if (key == "noise_stereo") { return make_init<ParamNoiseStereo>(0.0); }
    if (key == "vca") { return make_init<ParamVoiceVol>(1.0); }
    if (key == "porta") { return make_init<ParamPortaTime>(0.0); }
    if (key == "poly_mode") { return make_init<ParamPolyMode>(0.0); }
    if (key == "polyphony") { return make_init<ParamPolyphony>(8.0); }
    if (key == "limiter") { return make_init<ParamLimiterAmount>(0.0); }
    // The tempo cannot go through make_init: its two-argument init does nothing without a time
    // unit, so the parameter would stay unset.
    if (key == "tempo")
    {
        auto param = std::make_unique<ParamTempo>();
        param->init(120.0, 5, time);
        return param;
    }
    // This init wants two more arguments, and the band dry/wet below wants one. With zeros the
    // names become "Mix Bus1-B1" and "B1 Dry/Wet".
    if (key == "matrix")
    {
        auto param = std::make_unique<ParamMatrixMixGain>();
        param->init(0.0, 5, 0, 0);
        return param;
    }
    if (key == "dry_wet")
    {
        auto param = std::make_unique<ParamBandDryWet>();
        param->init(0.5, 5, 0);
        return param;
    }
    // An unknown key throws rather than returning null, so a mistyped table row fails with the key
    // as its message instead of dereferencing a null pointer in the test body.
    throw std::invalid_argument(key);
}

class ProductParamFixture
{
protected:
    tvx::test::CommaLocale _comma;  // number texts must ignore the process's decimal mark
    mppi::FreqUnit         _freq;
    mppi::TimeUnit         _time;

    // The length is passed on as the buffer size, so it must not exceed the 128 characters of the
    // local array. Smaller values let a test see how a name is cut.
    static std::string name_of(const mppi::NormalizedParamInterface& param, long len)
    {
        char txt_0[128] = "";
        param.get_name(txt_0, len);
        return txt_0;
    }
    static std::string unit_of(const mppi::NormalizedParamInterface& param)
    {
        char txt_0[128] = "";
        param.get_unit(txt_0, sizeof(txt_0));
        return txt_0;
    }
};

// One row per class: its name, unit and range type, one point of both mappings, one printed
// value and one typed text.
struct ClassCase
{
    // Selects the class in make_param and also becomes the test's name, so it must be unique and
    // hold just letters, digits and underscores, as the test library requires.
    const char* key;
    const char* name;
    const char* unit;
    // In the table, 1 goes with the choice lists, the on/off switches and the voice count, and 0
    // with the continuous values.
    int         range_type;
    float       n;
    double      v;
    // Separate from v, so the printed point may lie elsewhere: sub_gain maps 0.5 to 60/255 but
    // prints 1.0, which is 0.0 dB.
    double      print_v;
    const char* print_txt;
    const char* scan_txt;
    // The natural value after unit conversion and clipping: "-250" cents is -2.5 semitones, which
    // the fine tuning limits to -1.
    double      scan_v;
};

class ProductParamClass : public ProductParamFixture, public ::testing::TestWithParam<ClassCase>
{
};

TEST_P(ProductParamClass, NamesMapsPrintsAndReads)
{
    const ClassCase& c     = GetParam();
    ParamUptr        param = make_param(c.key, _freq, _time);
    EXPECT_EQ(name_of(*param, 128), c.name);
    EXPECT_EQ(unit_of(*param), c.unit);
    EXPECT_EQ(param->get_range_type(), c.range_type);
    EXPECT_TRUE(param->is_morphable());
    // The tolerance grows with the value because the normalised input is a float: at 640 Hz it is
    // about 0.00064, and near zero it stays at 0.000001.
    EXPECT_NEAR(param->denormalize_val(c.n), c.v, 1e-6 * (1 + std::fabs(c.v)));
    // The way back must hit the same point, so a row's v has to lie inside the range; a clipped
    // value would not return to n.
    EXPECT_NEAR(param->normalize_val(c.v), c.n, 1e-6);
    EXPECT_EQ(tvx::test::print_of(*param, c.print_v), c.print_txt);
    // Starts as false, so the check below passes only if scan_val itself reports success.
    bool         ok  = false;
    const double val = param->scan_val(c.scan_txt, ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(val, c.scan_v, 1e-4);
}

// The rows can be checked by hand. Coarse runs linearly from -36 to 36, so 0.75 gives -36 + 0.75 *
// 72 = 18. Cutoff and resonance are geometric: 0.5 gives sqrt(20 * 20480) = 640 and sqrt(0.25 *
// 64) = 4. Decibel texts use 20 * log10, so a resonance of 64 prints "36.1" and a typed "+6" reads
// as 10^(6/20) = 1.9952623. Texts beyond the range are clipped, not refused: a link speed of "300"
// percent is 3.0 and becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Engine, ProductParamClass,
    ::testing::Values(
        ClassCase{"coarse", "Osc 1 Master Transp Coarse", "ST", 0, 0.75f, 18, 18, "+18.00", "-40",
                  -36},
        ClassCase{"fine", "Osc 2 Slave Transp Fine", "Cents", 0, 0.75f, 0.5, 0.5, "50.0", "-250",
                  -1},
        ClassCase{"sub_coarse", "Osc Sub Pitch Transp Coarse", "ST", 0, 0.25f, -18, -18, "-18.00",
                  "12.5", 12.5},
        ClassCase{"sub_fine", "Osc Sub Pitch Transp Fine", "Cents", 0, 0.5f, 0, -0.25, "-25.0",
                  "30", 0.3},
        ClassCase{"sync_pos", "Osc 1 Sync Pos", "%", 0, 0.25f, 0.25, 0.5, "50.0", "120", 1},
        ClassCase{"sync_speed", "Osc 1 Sync Speed", "%", 0, 1.f, 4, 4, "+400.00", "-500", -4},
        ClassCase{"link_pitch", "Osc 1 Link Pitch", "%", 0, 0.25f, -0.5, -0.5, "-50.00", "-150",
                  -1},
        ClassCase{"link_speed", "Osc 1 Link Speed", "%", 0, 0.75f, 1.5, 1.5, "150.00", "300", 2},
        ClassCase{"auto_gain", "Osc 1 Auto-Gain", "%", 0, 0.5f, 0.5, 0.25, "25.0", "-5", 0},
        ClassCase{"sync_style", "Osc 1 Sync Style", "", 1, 1.f, 1, 1, "Step", "fade", 0},
        ClassCase{"pbk_mode", "Osc 1 Playback mode", "", 1, 1.f, 1, 1, "Sync", "NORMAL", 0},
        ClassCase{"loop", "Osc 1 Loop", "", 1, 0.f, 0, 0, "Off", "On", 1},
        ClassCase{"spread", "Osc Spread", "%", 0, 0.5f, 0.5, 0.5, "50.00", "50", 0.5},
        ClassCase{"bal", "Osc Balance", "%", 0, 0.75f, 0.5, 0.5, "+50.00", "-50", -0.5},
        ClassCase{"sub_gain", "Osc Sub Gain", "dB", 0, 0.5f, 60.0 / 255, 1.0, "0.0", "+6",
                  1.9952623},
        ClassCase{"sub_bright", "Osc Sub Brightness Amount", "%", 0, 0.3f, 0.3f, 0.3, "30.00", "30",
                  0.3},
        ClassCase{"flt_type", "Voice Filter type", "", 1, 0.5f, 1, 2, "Band Pass", "low pass", 0},
        ClassCase{"cutoff", "Voice Filter Cutoff", "Hz", 0, 0.5f, 640, 640, "640.0", "5", 20},
        ClassCase{"reso", "Voice Filter Reso", "dB", 0, 0.5f, 4, 64, "36.1", "50", 64},
        ClassCase{"noise_gain", "Noise Gain", "dB", 0, 1.f, 4, 4, "12.0", "-oo", 0},
        ClassCase{"noise_color", "Noise Color", "%", 0, 0.f, -1, -1, "-100.00 Red", "50", 0.5},
        ClassCase{"noise_bal", "Noise Balance", "%", 0, 0.5f, 0, -0.25, "-25.00", "-200", -1},
        ClassCase{"noise_stereo", "Noise Stereo", "", 1, 1.f, 1, 1, "On", "off", 0},
        ClassCase{"vca", "VCA", "dB", 0, 0.f, 0, 1, "0.0", "+6", 1.9952623},
        ClassCase{"porta", "Portamento time", "ms", 0, 0.5f, 28.0 / 63, 0.25, "250", "5000", 4},
        ClassCase{"poly_mode", "Polyphony Mode", "", 1, 1.f, 2, 1, "Legato", "mono", 2},
        ClassCase{"polyphony", "Polyphony", "", 1, 1.f, 32, 8, "8", "40", 32},
        ClassCase{"tempo", "Tempo", "BPM", 0, 0.5f, 150, 120, "120.000", "300", 240},
        ClassCase{"matrix", "Mix Bus1-B1", "dB", 0, 0.25f, 0.25, 0.7053886, "-12.0", "-oo", 0},
        ClassCase{"dry_wet", "B1 Dry/Wet", "%", 0, 0.25f, 0.25, 0.25, "[75.0]/[25.0]", "150", 1},
        ClassCase{"limiter", "Limiter Amount", "%", 0, 0.25f, 0.25, 0.009, "Off", "50", 0.5}),
    [](const auto& info) { return std::string(info.param.key); });

// The given points of the classes: texts, typed texts, mapping ends and cut names.
enum class Op
{
    Print,
    Scan,
    ScanFails,
    Denorm,
    Name
};

// Each operation reads just some of the fields, and the rows fill the others with 0 or an empty
// text. Print and Name ignore out, Scan ignores in, and Denorm ignores txt.
struct EdgeCase
{
    const char* name;
    const char* key;
    Op          op;
    double      in;   // value to print or denormalise, or buffer length for names
    const char* txt;  // typed text, or expected text
    double      out;  // expected value
};

class ProductParamEdge : public ProductParamFixture, public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(ProductParamEdge, GivesTheStatedResult)
{
    const EdgeCase& c     = GetParam();
    ParamUptr       param = make_param(c.key, _freq, _time);
    // There is no default arm, so a new operation needs its own case here; without one its rows
    // would pass without checking anything.
    switch (c.op)
    {
    case Op::Print: EXPECT_EQ(tvx::test::print_of(*param, c.in), c.txt); break;
    case Op::Scan:
    {
        bool         ok  = false;
        const double val = param->scan_val(c.txt, ok);
        EXPECT_TRUE(ok);
        EXPECT_NEAR(val, c.out, 1e-4);
        break;
    }
    // A refused text is judged by the flag alone; the number that scan_val returns with it is not
    // looked at.
    case Op::ScanFails:
    {
        bool ok = false;
        param->scan_val(c.txt, ok);
        EXPECT_FALSE(ok);
        break;
    }
    // Compared exactly, unlike the class rows: the inputs 0, 0.5 and 1 have no rounding as floats,
    // and the range ends and middle must come out without error.
    case Op::Denorm: EXPECT_EQ(param->denormalize_val(float(c.in)), c.out); break;
    case Op::Name: EXPECT_EQ(name_of(*param, long(c.in)), c.txt); break;
    }
}

// The gain floor is exclusive: 1e-5 is -100 dB and still prints "-oo", while a value just above it
// prints "-100.". The matrix value is not the gain itself: -12.0411998 dB is a gain of 0.25, yet
// it reads as 0.7053886. A choice is found by its full name inside the text in any letter case, so
// "HIGH PASS filter" gives 1 but "pass" fails; a number is taken as the index and clipped, so "7"
// gives 2. Name lengths include the ending zero: 10 leaves the nine characters "Osc 1 Mas".
INSTANTIATE_TEST_SUITE_P(
    Engine, ProductParamEdge,
    ::testing::Values(
        EdgeCase{"VcaFullGain", "vca", Op::Print, 4.0, "12.0", 0},
        EdgeCase{"VcaZero", "vca", Op::Print, 0.0, "-oo", 0},
        EdgeCase{"VcaBelowFloor", "vca", Op::Print, 1e-6, "-oo", 0},
        EdgeCase{"VcaAtFloor", "vca", Op::Print, 1e-5, "-oo", 0},
        EdgeCase{"VcaHundredDbCut", "vca", Op::Print, 1.0000001e-5, "-100.", 0},
        EdgeCase{"VcaInfinityText", "vca", Op::Scan, 0, "-oo", 0},
        EdgeCase{"VcaInfinityAnyCase", "vca", Op::Scan, 0, "-OO dB", 0},
        EdgeCase{"VcaAboveMax", "vca", Op::Scan, 0, "30", 4},
        EdgeCase{"VcaNoNumber", "vca", Op::ScanFails, 0, "loud", 0},
        EdgeCase{"MatrixZero", "matrix", Op::Print, 0.0, "-oo", 0},
        EdgeCase{"MatrixQuarterGainText", "matrix", Op::Scan, 0, "-12.0411998", 0.7053886},
        EdgeCase{"MatrixAboveUnity", "matrix", Op::Scan, 0, "6", 1},
        EdgeCase{"ResoLowest", "reso", Op::Print, 0.25, "-12.0", 0},
        EdgeCase{"ResoBelowRange", "reso", Op::Scan, 0, "-40", 0.25},
        EdgeCase{"TempoBelowRange", "tempo", Op::Scan, 0, "20", 60},
        EdgeCase{"TempoCommaIgnored", "tempo", Op::Scan, 0, "99.5", 99.5},
        EdgeCase{"PolyphonyBottom", "polyphony", Op::Denorm, 0.0, "", 1},
        EdgeCase{"PolyphonyTop", "polyphony", Op::Denorm, 1.0, "", 32},
        EdgeCase{"PolyphonyZeroText", "polyphony", Op::Scan, 0, "0", 1},
        EdgeCase{"PolyphonyNoNumber", "polyphony", Op::ScanFails, 0, "many", 0},
        EdgeCase{"SyncSpeedBottom", "sync_speed", Op::Denorm, 0.0, "", -4},
        EdgeCase{"SyncSpeedMiddle", "sync_speed", Op::Denorm, 0.5, "", 0},
        EdgeCase{"SyncSpeedTop", "sync_speed", Op::Denorm, 1.0, "", 4},
        EdgeCase{"LimiterOnePercent", "limiter", Op::Print, 0.01, "1.00", 0},
        EdgeCase{"NoiseColorWhite", "noise_color", Op::Print, 0.0, "+0.00 White", 0},
        EdgeCase{"NoiseColorViolet", "noise_color", Op::Print, 1.0, "+100.00 Violet", 0},
        EdgeCase{"FilterTypeInText", "flt_type", Op::Scan, 0, "HIGH PASS filter", 1},
        EdgeCase{"FilterTypeNoName", "flt_type", Op::ScanFails, 0, "pass", 0},
        EdgeCase{"FilterTypeNumber", "flt_type", Op::Scan, 0, "2", 2},
        EdgeCase{"FilterTypeNumberAbove", "flt_type", Op::Scan, 0, "7", 2},
        EdgeCase{"FilterTypePastList", "flt_type", Op::Print, 3.0, "### ERROR ###", 0},
        EdgeCase{"LoopOn", "loop", Op::Scan, 0, "On", 1},
        EdgeCase{"LoopOffLowerCase", "loop", Op::Scan, 0, "off", 0},
        EdgeCase{"LoopEmpty", "loop", Op::ScanFails, 0, "", 0},
        EdgeCase{"PortaNoNumber", "porta", Op::ScanFails, 0, "slow", 0},
        EdgeCase{"FineCommaIgnored", "fine", Op::Print, -0.125, "-12.5", 0},
        EdgeCase{"CoarseNameCut", "coarse", Op::Name, 10, "Osc 1 Mas", 0},
        EdgeCase{"CoarseNameAfterPrefix", "coarse", Op::Name, 7, "Osc 1 ", 0},
        EdgeCase{"MatrixNameCut", "matrix", Op::Name, 5, "Mix ", 0},
        EdgeCase{"DryWetNameCut", "dry_wet", Op::Name, 3, "B1", 0},
        EdgeCase{"FilterTypeNameCut", "flt_type", Op::Name, 6, "Voice", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
