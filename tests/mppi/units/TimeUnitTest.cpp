/*
 * Checks mppi::TimeUnit, which shows and reads durations in seconds, milliseconds or beats. Three
 * tables cover beat fractions, printing and scanning, and their fixtures share a comma-locale base
 * class. Durations pass through the interface in seconds and become beats through the tempo, 120
 * by default, so the expected beat values in the tables rest on half a second per beat. Plain
 * tests then cover defaults, copying and a changed tempo, and a last one changes a shared unit
 * from one thread while another converts with it.
 */
#include "mppi/units/TimeUnit.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace
{

// Texts are written and read with '.' whatever the host process's locale: every case runs under
// a locale whose decimal mark is ','.
class CommaLocaleTest
{
protected:
    // Comes in through a second base class, next to the parameterised one, so that each table
    // fixture gets it without its own member.
    tvx::test::CommaLocale _comma;
};

struct FractionCase
{
    const char* name;
    double      beats;
    // Longest text allowed, without the terminating zero: "3 9/64" has six characters and is
    // accepted at 6.
    int         max_nbr_char;
    const char* expected;
};

class TimeUnitBeatFraction : public ::testing::TestWithParam<FractionCase>, public CommaLocaleTest
{
};

TEST_P(TimeUnitBeatFraction, PrintsBestFractionThatFits)
{
    ASSERT_TRUE(_comma.is_active());
    const auto& c = GetParam();
    // Holds the widest limit in the table, 8 characters, plus the terminator with room to spare.
    char        txt_0[32];
    mppi::TimeUnit::print_beat_fraction(txt_0, c.beats, c.max_nbr_char);
    EXPECT_STREQ(txt_0, c.expected);
}

// The whole part is printed first and the fraction only if it still fits: "100 1/2" would need
// seven characters, so 100.5 at width 6 gives "100". When not even the first part fits, the text
// is empty. A value close to a whole number goes to it, as 0.999 gives "1". The best fraction is
// not always the exact one: 0.01 gives 1/96, although "1/100" would fit in eight characters.
INSTANTIATE_TEST_SUITE_P(
    Mppi, TimeUnitBeatFraction,
    ::testing::Values(
        FractionCase{"Zero", 0.0, 6, "0"}, FractionCase{"Half", 0.5, 6, "1/2"},
        FractionCase{"OneAndHalf", 1.5, 6, "1 1/2"}, FractionCase{"Two", 2.0, 6, "2"},
        FractionCase{"AlmostOne", 0.999, 6, "1"}, FractionCase{"Third", 1.0 / 3.0, 6, "1/3"},
        FractionCase{"SevenTenths", 0.7, 6, "7/10"},
        // 17/20 would be better, but its large numerator stops the search
        FractionCase{"SixSevenths", 0.85, 6, "6/7"}, FractionCase{"Pi", 3.1416, 6, "3 9/64"},
        FractionCase{"TwelveAndQuarter", 12.25, 6, "12 1/4"},
        // no room for a fraction: dropped, not rounded
        FractionCase{"HundredAndHalf", 100.5, 6, "100"}, FractionCase{"HalfInTwoChars", 0.5, 2, ""},
        FractionCase{"OneAndHalfInTwoChars", 1.5, 2, "1"},
        FractionCase{"IntegerTooLong", 100.0, 2, ""},
        FractionCase{"WideDenominator", 0.01, 8, "1/96"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrintTimeCase
{
    const char*              name;
    mppi::TimeUnit::UnitType unit;
    double                   sec;
    const char*              expected;
};

class TimeUnitPrint : public ::testing::TestWithParam<PrintTimeCase>, public CommaLocaleTest
{
};

TEST_P(TimeUnitPrint, PrintsSixCharactersInDisplayUnit)
{
    const auto&    c = GetParam();
    mppi::TimeUnit tu;
    tu.set_unit(c.unit);
    // Six characters, the width passed below, plus the terminating zero.
    char txt_0[7];
    tu.print_time(txt_0, c.sec, 6);
    EXPECT_STREQ(txt_0, c.expected);
}

// Six is an upper bound: decimals fill the width ("0.5000", "500.00", "1000.0"), but zero is a
// bare "0". In beats the tempo of 120 doubles the seconds, so 0.75 s is 1.5 beats, "1 1/2", and
// 1e12 s shows as 2e+12.
INSTANTIATE_TEST_SUITE_P(
    Mppi, TimeUnitPrint,
    ::testing::Values(PrintTimeCase{"HalfSecond", mppi::TimeUnit::UnitType_S, 0.5, "0.5000"},
                      PrintTimeCase{"HalfSecondInMs", mppi::TimeUnit::UnitType_MS, 0.5, "500.00"},
                      PrintTimeCase{"OneSecondInMs", mppi::TimeUnit::UnitType_MS, 1.0, "1000.0"},
                      PrintTimeCase{"Zero", mppi::TimeUnit::UnitType_S, 0.0, "0"},
                      PrintTimeCase{"JustBelowDecimal", mppi::TimeUnit::UnitType_S, 0.4999999,
                                    "0.5000"},
                      PrintTimeCase{"BeatsAt120", mppi::TimeUnit::UnitType_BEATS, 0.75, "1 1/2"},
                      // would be exponent form: shown as 0 at this width
                      PrintTimeCase{"TinyDuration", mppi::TimeUnit::UnitType_S, 0.00005, "0"},
                      // no fraction to find: plain number text instead of an overflowing cast
                      PrintTimeCase{"NanBeats", mppi::TimeUnit::UnitType_BEATS,
                                    std::numeric_limits<double>::quiet_NaN(), "nan"},
                      PrintTimeCase{"HugeBeats", mppi::TimeUnit::UnitType_BEATS, 1e12, "2e+12"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScanTimeCase
{
    const char*              name;
    mppi::TimeUnit::UnitType unit;
    const char*              txt;
    bool                     ok;
    // Expected duration in seconds, whatever the unit of the text; not compared when ok is false.
    double                   sec;
};

class TimeUnitScan : public ::testing::TestWithParam<ScanTimeCase>, public CommaLocaleTest
{
};

TEST_P(TimeUnitScan, ReadsUnitFromTextOrDisplayUnit)
{
    const auto&    c = GetParam();
    mppi::TimeUnit tu;
    tu.set_unit(c.unit);
    // Set to the wrong answer first, so the scan has to write the flag on success and on failure
    // alike.
    bool         ok  = !c.ok;
    const double sec = tu.scan_time(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) { EXPECT_DOUBLE_EQ(sec, c.sec); }
}

constexpr auto S  = mppi::TimeUnit::UnitType_S;
constexpr auto B  = mppi::TimeUnit::UnitType_BEATS;
constexpr auto MS = mppi::TimeUnit::UnitType_MS;

INSTANTIATE_TEST_SUITE_P(
    Mppi, TimeUnitScan,
    ::testing::Values(ScanTimeCase{"Milliseconds", S, "250ms", true, 0.25},
                      ScanTimeCase{"MillisecondsUpperCase", B, "100 MS", true, 0.1},
                      ScanTimeCase{"Seconds", B, "1.5 s", true, 1.5},
                      ScanTimeCase{"DisplayUnitSeconds", S, "1.5", true, 1.5},
                      ScanTimeCase{"DisplayUnitMs", MS, "250", true, 0.25},
                      ScanTimeCase{"Fraction", B, "3/4", true, 0.375},
                      ScanTimeCase{"MixedNumber", B, "1 1/2", true, 0.75},
                      ScanTimeCase{"DoubleSlash", B, "1/1/2", true, 0.75},
                      ScanTimeCase{"WholeBeats", B, "2", true, 1.0},
                      // contains an "s": read as seconds
                      ScanTimeCase{"BeatsWordMeansSeconds", B, "2 beats", true, 2.0},
                      ScanTimeCase{"ZeroDenominator", B, "1/0", false, 0},
                      ScanTimeCase{"NegativeSeconds", S, "-5", false, 0},
                      ScanTimeCase{"NegativeMs", MS, "-5", false, 0},
                      ScanTimeCase{"NegativeBeats", B, "-5", false, 0},
                      ScanTimeCase{"NegativeDenominator", B, "1/-2", false, 0},
                      ScanTimeCase{"NoNumberSeconds", S, "abc", false, 0},
                      ScanTimeCase{"NoNumberMs", MS, "xyz", false, 0},
                      ScanTimeCase{"NoNumberBeats", B, "x", false, 0},
                      ScanTimeCase{"Empty", B, "", false, 0},
                      // "nan" and "inf" scan as numbers but are no durations
                      ScanTimeCase{"NanSeconds", S, "nan", false, 0},
                      ScanTimeCase{"InfMs", MS, "inf", false, 0},
                      ScanTimeCase{"NanBeats", B, "nan", false, 0},
                      ScanTimeCase{"OverflowingBeats", B, "1e308/1e-300", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeUnit, DefaultsAndConversions)
{
    mppi::TimeUnit tu;
    EXPECT_EQ(tu.get_unit(), mppi::TimeUnit::UnitType_MS);
    EXPECT_STREQ(tu.get_unit_txt_0(), "ms");
    EXPECT_EQ(tu.get_tempo(), 120.0);
    // One beat at tempo 120 lasts 60 / 120 = 0.5 s; these values are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(tu.convert_beats_to_time(1.0), 0.5);
    EXPECT_EQ(tu.convert_time_to_beats(0.5), 1.0);
    EXPECT_EQ(tu.convert_time(0.5), 500.0);
    tu.set_unit(mppi::TimeUnit::UnitType_BEATS);
    EXPECT_STREQ(tu.get_unit_txt_0(), "beat");
    EXPECT_EQ(tu.convert_time(0.5), 1.0);
    tu.set_unit(mppi::TimeUnit::UnitType_S);
    EXPECT_STREQ(tu.get_unit_txt_0(), "s");
    EXPECT_EQ(tu.convert_time(0.5), 0.5);

    // Covers copy construction and assignment: the tempo set on the copy and the unit set on the
    // original must both arrive back in tu.
    mppi::TimeUnit copy = tu;
    copy.set_tempo(90.0);
    tu = copy;
    EXPECT_EQ(tu.get_tempo(), 90.0);
    EXPECT_EQ(tu.get_unit(), mppi::TimeUnit::UnitType_S);
}

TEST(TimeUnit, BeatsReaderFollowsTempo)
{
    mppi::TimeUnit tu;
    tu.set_unit(mppi::TimeUnit::UnitType_BEATS);
    // At tempo 60 a beat lasts one second, so "3/4" reads as 0.75 s instead of the 0.375 s of the
    // default tempo.
    tu.set_tempo(60.0);
    bool ok = false;
    EXPECT_EQ(tu.scan_time("3/4", ok), 0.75);
    EXPECT_TRUE(ok);
}

// The host's tempo and the editor's unit switch change the shared unit while the audio thread
// converts with it.
TEST(TimeUnitConcurrency, SharedUnitChangedWhileRead)
{
    mppi::TimeUnit    shared;
    std::atomic<bool> stop{false};
    // The lambda captures the locals by reference, so the thread must be joined before they go out
    // of scope.
    std::thread       editor(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                // The copy carries the tempo along with the unit, so assigning it back may restore
                // a tempo older than the one the main loop has just set. For that reason the test
                // expects no exact figures.
                mppi::TimeUnit copy = shared;
                copy.set_unit((i % 2 == 0) ? mppi::TimeUnit::UnitType_S
                                                 : mppi::TimeUnit::UnitType_BEATS);
                shared = copy;
            }
        });
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Tempos run from 60 to 179, so a beat lasts between about 0.335 s and 1 s. Each converted
        // value is positive in whatever unit is current, which makes the final check on the sum
        // hold for any interleaving.
        shared.set_tempo(60.0 + i % 120);
        sum += shared.convert_beats_to_time(1.0) + shared.convert_time(0.5);
    }
    // Has to come before the join, because the editor loop ends only on this flag.
    stop = true;
    editor.join();
    EXPECT_GT(sum, 0.0);
}

}  // namespace
