/*
 * Checks the Malvarin keyboard parameters from three sides: the conversion between the normalized
 * value (0 to 1) and the natural one, the text printed for a natural value, and the natural value
 * read back from typed text. The mapping tests build their parameters directly. The text tests are
 * tables of cases, where a short kind string goes through make_param to pick the class and the
 * result is used through the common parameter interface. A stub manager supplies the mode names
 * that the mode parameter needs.
 */
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/param/MalvKbdOffset.h"
#include "mppi/malv/param/ParamMKbdMidiCh.h"
#include "mppi/malv/param/ParamMKbdMode.h"
#include "mppi/malv/param/ParamMKbdOffset.h"
#include "mppi/malv/param/ParamMKbdSensit.h"
#include "mppi/malv/param/ParamMKbdTime.h"

#include "support/CommaLocale.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A Malvarin manager with a list of mode names and nothing else.
class ModeListMgr : public mppi::MalvAlgoMgrMultiInterface
{
public:
    // Public so that a test can rename a mode after a parameter has been built from this manager.
    std::vector<std::string> _names;

    explicit ModeListMgr(std::vector<std::string> names) : _names(std::move(names)) {}

protected:
    void  do_set_sample_freq(float) override {}
    void  do_tick(long) override {}
    void  do_set_activity(bool) override {}
    bool  do_get_activity() const override { return false; }
    void  do_set_base_key(int) override {}
    int   do_get_base_key() const override { return 0; }
    void  do_set_channel(int) override {}
    int   do_get_channel() const override { return -1; }
    void  do_set_sensitivity(float) override {}
    float do_get_sensitivity() const override { return 0; }
    void  do_set_max_morph_time(float) override {}
    float do_get_max_morph_time() const override { return 0; }
    void  do_set_kbd_loop(bool) override {}
    bool  do_get_kbd_loop() const override { return false; }
    void  do_set_mode(int) override {}
    int   do_get_mode() const override { return 0; }
    int   do_get_nbr_modes() const override { return int(_names.size()); }
    // The index is used without a range check, so mode must lie between 0 and the number of names
    // minus one, and max_len must be at least 1.
    int   do_get_mode_name(int mode, char* txt_0, int max_len) const override
    {
        std::strncpy(txt_0, _names[std::size_t(mode)].c_str(), std::size_t(max_len));
        // strncpy writes no terminator when the name fills the buffer, so the last byte is forced
        // to zero. A long name is cut instead of running on.
        txt_0[max_len - 1] = '\0';
        return 0;
    }
};

// The order is part of the tests: index 3 must stay "LFO Modifier Notes" and index 5 "Mutate",
// because the print and scan cases refer to them by number.
ModeListMgr make_seven_modes()
{
    return ModeListMgr({"Morphing", "Morphing Back&Forth", "LFO Modifier MW", "LFO Modifier Notes",
                        "Multi-parameter Ctrl", "Mutate", "Part mutation"});
}

using tvx::test::print_of;

// ---- mappings

struct MapCase
{
    // Label shown when a check fails; n is the normalized value and d the natural value it stands
    // for.
    const char* name;
    float       n;
    double      d;
};

// Checks one pair in both directions. The natural value must match exactly, since these parameters
// step through whole numbers. The normalized one gets a float tolerance, because fractions such as
// 1/11 have no exact binary form.
template <typename P> void expect_mapping(const P& param, const MapCase& c)
{
    EXPECT_EQ(param.denormalize_val(c.n), c.d) << c.name;
    EXPECT_FLOAT_EQ(param.normalize_val(c.d), c.n) << c.name;
}

TEST(ParamMKbdMidiCh, MapsOmniAndSixteenChannels)
{
    const mppi::ParamMKbdMidiCh param;
    // Natural values run from -1 (omni) to 15, which makes 16 steps, so d = n * 16 - 1. For
    // example 0.0625 gives 0 and 0.5 gives 7.
    for (const MapCase& c : {MapCase{"Omni", 0.f, -1}, MapCase{"First", 0.0625f, 0},
                             MapCase{"Last", 1.f, 15}, MapCase{"Ch8", 0.5f, 7}})
    {
        expect_mapping(param, c);
    }
    // The static conversions must agree with the virtual ones above. Exact comparison is possible
    // here because 1/16 is a power of two.
    EXPECT_EQ(mppi::ParamMKbdMidiCh::conv_d_to_n(-1.0), 0.f);
    EXPECT_EQ(mppi::ParamMKbdMidiCh::conv_d_to_n(0.0), 0.0625f);
    EXPECT_EQ(mppi::ParamMKbdMidiCh::conv_n_to_d(1.f), 15.0);
    EXPECT_EQ(param.get_range_type(), 1);
}

TEST(ParamMKbdOffset, MapsOffAndTenOctaves)
{
    const mppi::ParamMKbdOffset param;
    // Here the range is -1 to 9, ten steps, so 0.1 * 10 - 1 = 0. The float 0.1f is not exactly a
    // tenth, yet the result must be exactly 0.
    for (const MapCase& c :
         {MapCase{"Off", 0.f, -1}, MapCase{"Ten", 1.f, 9}, MapCase{"One", 0.1f, 0}})
    {
        expect_mapping(param, c);
    }
    const mppi::ParamMKbdOffsetLoop loop;
    // The loop variant starts one step lower, at -2, so it has eleven steps and "Off" moves from 0
    // to 1/11.
    for (const MapCase& c :
         {MapCase{"All", 0.f, -2}, MapCase{"Ten", 1.f, 9}, MapCase{"Off", 1.f / 11, -1}})
    {
        expect_mapping(loop, c);
    }
    EXPECT_EQ(loop.get_range_type(), 1);
}

TEST(ParamMKbdMode, MapsSevenModes)
{
    const ModeListMgr         mgr = make_seven_modes();
    const mppi::ParamMKbdMode param(mgr);
    EXPECT_EQ(param.get_nbr_modes(), 7);
    // Seven modes give indices 0 to 6, so the middle of the range is 0.5 * 6 = 3.
    EXPECT_EQ(param.denormalize_val(0.5f), 3.0);
    EXPECT_EQ(param.denormalize_val(0.f), 0.0);
    EXPECT_EQ(param.normalize_val(6.0), 1.f);
    EXPECT_EQ(param.get_range_type(), 1);
}

TEST(ParamMKbdMode, KeepsNamesCopiedAtConstruction)
{
    ModeListMgr         mgr({"Alpha", "Beta"});
    mppi::ParamMKbdMode param(mgr);
    // Renaming the mode in the manager after construction must not show: printing value 1 still
    // gives the old name, so the parameter cannot be reading the manager at print time.
    mgr._names[1] = "Changed";
    param.init(1.0, 0);
    char txt_0[128];
    param.print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Beta");
}

TEST(ParamMKbdTime, CurveOfBeats)
{
    mppi::TimeUnit                                           unit;
    mppi::ParamMKbdTime<mppi::TimeUnit::BasicUnitType_BEATS> param;
    param.init(2.0, 0, unit);
    EXPECT_EQ(param.get_val_nat(), 2.0);
    // The curve is logarithmic: n = ln(d / 256 * 65535 + 1) / ln(65536), where the long divisor is
    // ln(65536). Two beats give ln(512.99) / 11.0904, about 0.56267.
    EXPECT_NEAR(param.get_val(), std::log(2.0 / 256 * 65535 + 1) / 11.090354888959125, 1e-7);
    EXPECT_NEAR(param.get_val(), 0.56267, 1e-5);
    EXPECT_EQ(param.denormalize_val(0.f), 0.0);
    EXPECT_NEAR(param.denormalize_val(1.f), 256.0, 1e-9);
    // The inverse is 256 * (65536^n - 1) / 65535. At n = 0.5 the power is 256, so half way up the
    // range is only about 0.996 beats.
    EXPECT_NEAR(param.denormalize_val(0.5f), 256.0 * 255 / 65535, 1e-9);
    EXPECT_EQ(param.get_range_type(), 0);
}

// ---- texts

struct TextCase
{
    const char* name;
    const char* param;  // which class
    // Natural value, not normalized: channel 15 is the sixteenth channel.
    double      val;
    const char* expected;
};

// Builds the parameter for a kind string. Any string not listed falls through to the time
// parameter, so a misspelt kind in a table gives a time parameter and no error.
std::unique_ptr<mppi::NormalizedParamInterface>
make_param(const std::string& kind, const ModeListMgr& mgr, mppi::TimeUnit& unit)
{
    if (kind == "ch") { return std::make_unique<mppi::ParamMKbdMidiCh>(); }
    if (kind == "mode") { return std::make_unique<mppi::ParamMKbdMode>(mgr); }
    if (kind == "off") { return std::make_unique<mppi::ParamMKbdOffset>(); }
    if (kind == "loop") { return std::make_unique<mppi::ParamMKbdOffsetLoop>(); }
    if (kind == "sens") { return std::make_unique<mppi::ParamMKbdSensit>(); }
    auto t = std::make_unique<mppi::ParamMKbdTime<mppi::TimeUnit::BasicUnitType_BEATS>>();
    // The time parameter is the only one initialised here, because it needs the unit object to
    // print and scan.
    t->init(2.0, 0, unit);
    return t;
}

class ParamMKbdPrint : public ::testing::TestWithParam<TextCase>
{
protected:
    // Declared first, so it is in place before the manager and the unit are built and goes away
    // after them. The expected texts keep a decimal point while it is active.
    tvx::test::CommaLocale _comma;
    ModeListMgr            _mgr = make_seven_modes();
    mppi::TimeUnit         _unit;
};

TEST_P(ParamMKbdPrint, ShowsNameOfValue)
{
    const auto& c = GetParam();
    // The unit is chosen before the parameter is built from it; the time cases expect beats, as in
    // "1/2" for 0.5.
    _unit.set_unit(mppi::TimeUnit::UnitType_BEATS);
    auto param = make_param(c.param, _mgr, _unit);
    EXPECT_EQ(print_of(*param, c.val), c.expected);
}

// Channels and offsets print one more than their value, so 15 shows "16". Channel 40 lies past the
// end and shows the last name. Sensitivity prints as a signed percentage: 0.5 becomes "+50.00".
INSTANTIATE_TEST_SUITE_P(
    Mppi, ParamMKbdPrint,
    ::testing::Values(
        TextCase{"ChOmni", "ch", -1, "Omni"}, TextCase{"Ch16", "ch", 15, "16"},
        TextCase{"ChOne", "ch", 0, "1"}, TextCase{"ChOutOfTableStaysInside", "ch", 40, "16"},
        TextCase{"ModeThree", "mode", 3, "LFO Modifier Notes"},
        TextCase{"OffOff", "off", -1, "Off"}, TextCase{"OffOne", "off", 0, "1"},
        TextCase{"OffTen", "off", 9, "10"}, TextCase{"LoopAll", "loop", -2, "All"},
        TextCase{"SensFull", "sens", 1.0, "+100.00"}, TextCase{"SensHalf", "sens", 0.5, "+50.00"},
        TextCase{"TimeTwoBeats", "time", 2.0, "2"}, TextCase{"TimeHalfBeat", "time", 0.5, "1/2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScanCase
{
    const char* name;
    const char* param;
    const char* txt;
    bool        ok;
    // Compared only when ok is true; the failing cases hold a filler 0.
    double      val;
};

class ParamMKbdScan : public ::testing::TestWithParam<ScanCase>
{
protected:
    tvx::test::CommaLocale _comma;
    ModeListMgr            _mgr = make_seven_modes();
    mppi::TimeUnit         _unit;
};

TEST_P(ParamMKbdScan, ReadsNamesAndNumbers)
{
    const auto&  c     = GetParam();
    auto         param = make_param(c.param, _mgr, _unit);
    // Starts as false, so a successful case passes only if scan_val really sets it.
    bool         ok    = false;
    const double val   = param->scan_val(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) { EXPECT_DOUBLE_EQ(val, c.val); }
}

// Names match without regard to case, whether the text is part of a name ("Om") or holds one
// ("mode: mutate please" gives 5). Numbers out of range are clamped, so mode 9 becomes 6. One
// second reads as 2 beats, and 1000 s would be 2000 beats, cut to 256. A negative time is refused,
// not clamped.
INSTANTIATE_TEST_SUITE_P(
    Mppi, ParamMKbdScan,
    ::testing::Values(
        ScanCase{"Ch16", "ch", "16", true, 15}, ScanCase{"Ch2", "ch", "2", true, 1},
        ScanCase{"Ch1", "ch", "1", true, 0},
        // no name contains it: read as a number and clamped
        ScanCase{"Ch99", "ch", "99", true, 15},
        ScanCase{"ChHugeNumber", "ch", "-99999999999999999999", true, -1},
        ScanCase{"ChOmniUpper", "ch", "OMNI", true, -1},
        ScanCase{"ChOmniShort", "ch", "Om", true, -1}, ScanCase{"ChNothing", "ch", "x", false, 0},
        ScanCase{"ModeNameInText", "mode", "mode: mutate please", true, 5},
        ScanCase{"ModeNumberClamped", "mode", "9", true, 6},
        ScanCase{"ModeNegative", "mode", "-3", true, 0},
        ScanCase{"ModeNothing", "mode", "zz", false, 0}, ScanCase{"OffTen", "off", "10", true, 9},
        ScanCase{"OffOf", "off", "of", true, -1}, ScanCase{"OffX", "off", "x", false, 0},
        ScanCase{"OffAllRefused", "off", "all", false, 0},
        ScanCase{"LoopAll", "loop", "all", true, -2}, ScanCase{"LoopOne", "loop", "1", true, 0},
        ScanCase{"SensFifty", "sens", "50", true, 0.5},
        ScanCase{"SensAbove", "sens", "150", true, 1.0},
        ScanCase{"SensBelow", "sens", "-5", true, 0.0},
        ScanCase{"SensNothing", "sens", "abc", false, 0},
        ScanCase{"TimeSeconds", "time", "1 s", true, 2.0},
        ScanCase{"TimeTooLong", "time", "1000 s", true, 256.0},
        ScanCase{"TimeNegative", "time", "-1 s", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamMKbd, NamesAndUnits)
{
    const ModeListMgr mgr = make_seven_modes();
    mppi::TimeUnit    unit;
    unit.set_unit(mppi::TimeUnit::UnitType_S);
    // Both buffers start uninitialised and are reused by each row, so a parameter without a unit
    // still has to write an empty string.
    char name_0[128];
    char unit_0[128];
    struct Row
    {
        const char* kind;
        const char* name;
        const char* unit;
    };
    // Both offset classes share one name and unit, so the name alone cannot tell them apart.
    for (const Row& r :
         {Row{"ch", "Malvarin Kbd Channel", ""}, Row{"mode", "Malvarin Kbd Mode", ""},
          Row{"off", "Malvarin Kbd Offset", "Octave"}, Row{"loop", "Malvarin Kbd Offset", "Octave"},
          Row{"sens", "Malvarin Kbd Sens", "%"}, Row{"time", "Malvarin morph time", "s"}})
    {
        auto param = make_param(r.kind, mgr, unit);
        param->get_name(name_0, sizeof(name_0));
        param->get_unit(unit_0, sizeof(unit_0));
        EXPECT_STREQ(name_0, r.name);
        EXPECT_STREQ(unit_0, r.unit);
    }
    // The table is indexed by value + 2: "All" (-2) is entry 0, and value 9 is entry 11, shown as
    // "10".
    EXPECT_STREQ(mppi::MalvKbdOffset::_type_name_short[0], "All");
    EXPECT_STREQ(mppi::MalvKbdOffset::_type_name_short[11], "10");
}

}  // namespace
