/*
 * Checks mppi::FreqUnit in both directions, text from a frequency and a frequency from text, for
 * its hertz and note display units. Two tables drive parameterised tests: each row sets the unit,
 * makes one call and compares the result, while the fixture holds a comma-decimal locale. A last
 * plain test covers the default unit, the numeric conversions and the unit texts.
 */
#include "mppi/units/FreqUnit.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct PrintFreqCase
{
    const char*          name;
    mppi::FreqUnit::Unit unit;
    double               freq;
    const char*          expected;
};

class FreqUnitPrint : public ::testing::TestWithParam<PrintFreqCase>
{
protected:
    // Lives as long as the fixture, which GoogleTest builds anew for each row, so it is in place
    // before the test body runs.
    tvx::test::CommaLocale _comma;
};

TEST_P(FreqUnitPrint, PrintsHertzOrNoteName)
{
    // Without an active comma locale the rows could pass even if the decimal mark followed the
    // locale, so the case stops here.
    ASSERT_TRUE(_comma.is_active());
    const auto&    c = GetParam();
    mppi::FreqUnit fu;
    fu.set_unit(c.unit);
    char txt_0[128];
    fu.print_freq(txt_0, c.freq, sizeof(txt_0));
    EXPECT_STREQ(txt_0, c.expected);
}

constexpr auto HZ = mppi::FreqUnit::Unit_HZ;
constexpr auto NT = mppi::FreqUnit::Unit_NOTE;

// Hertz rows keep fewer decimals as the number grows: 99.99 has two, 440.0 one, 1234.4 none. Notes
// print as a two-character name plus the octave, counted from C 0: 440 Hz is note 69 = 5 * 12 + 9,
// hence "A 5". Frequencies below the lowest note, zero included, stay at "C 0".
INSTANTIATE_TEST_SUITE_P(Mppi, FreqUnitPrint,
                         ::testing::Values(PrintFreqCase{"A440", HZ, 440.0, "440.0"},
                                           PrintFreqCase{"TwoDecimals", HZ, 99.99, "99.99"},
                                           PrintFreqCase{"RoundsUpAtHalf", HZ, 999.5, "1000"},
                                           PrintFreqCase{"Top", HZ, 20480.0, "20480"},
                                           PrintFreqCase{"Integer", HZ, 1234.4, "1234"},
                                           PrintFreqCase{"NoteA", NT, 440.0, "A 5"},
                                           PrintFreqCase{"NoteC", NT, 261.63, "C 5"},
                                           PrintFreqCase{"NoteSharp", NT, 466.16, "A#5"},
                                           PrintFreqCase{"NoteLowest", NT, 8.18, "C 0"},
                                           PrintFreqCase{"NoteBelowZero", NT, 1.0, "C 0"},
                                           PrintFreqCase{"NoteOfZeroHz", NT, 0.0, "C 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScanFreqCase
{
    const char*          name;
    mppi::FreqUnit::Unit unit;
    const char*          txt;
    bool                 ok;
    double               freq;
};

class FreqUnitScan : public ::testing::TestWithParam<ScanFreqCase>
{
protected:
    tvx::test::CommaLocale _comma;
};

TEST_P(FreqUnitScan, ReadsHertzOrNoteName)
{
    const auto&    c = GetParam();
    mppi::FreqUnit fu;
    fu.set_unit(c.unit);
    // Starts as the opposite of the expected flag, so a scan that leaves it untouched fails.
    bool         ok   = !c.ok;
    const double freq = fu.scan_freq(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    // The tolerance absorbs the rounding in the table: C5 is about 261.6256 Hz against the 261.63
    // written there.
    if (c.ok) { EXPECT_NEAR(freq, c.freq, 0.005); }
}

// A sharp may cross the octave: B#4 is 4 * 12 + 11 + 1 = 60, the same note as C5.
INSTANTIATE_TEST_SUITE_P(Mppi, FreqUnitScan,
                         ::testing::Values(ScanFreqCase{"Hertz", HZ, "123.5", true, 123.5},
                                           ScanFreqCase{"HertzNoNumber", HZ, "A5", false, 0},
                                           ScanFreqCase{"HertzNan", HZ, "nan", false, 0},
                                           ScanFreqCase{"HertzInf", HZ, "-inf", false, 0},
                                           ScanFreqCase{"NoteA", NT, "A5", true, 440.0},
                                           ScanFreqCase{"LowerCase", NT, "a5", true, 440.0},
                                           ScanFreqCase{"Sharp", NT, "A#5", true, 466.16},
                                           ScanFreqCase{"NoteC", NT, "C5", true, 261.63},
                                           ScanFreqCase{"BSharpIsC", NT, "B#4", true, 261.63},
                                           // unreadable names are not failures: -1
                                           ScanFreqCase{"UnknownLetter", NT, "H5", true, -1.0},
                                           ScanFreqCase{"OctaveTooHigh", NT, "A12", true, -1.0},
                                           ScanFreqCase{"NoOctave", NT, "A", true, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FreqUnit, ConversionsAndUnitTexts)
{
    mppi::FreqUnit fu;
    EXPECT_EQ(fu.get_unit(), mppi::FreqUnit::Unit_HZ);
    EXPECT_STREQ(fu.get_unit_txt_0(), "Hz");
    EXPECT_NEAR(fu.convert_hertz_to_note(440.0), 69.0, 1e-12);
    EXPECT_NEAR(fu.convert_note_to_hertz(81.0), 880.0, 1e-9);
    EXPECT_EQ(fu.convert_freq(440.0), 440.0);
    fu.set_unit(mppi::FreqUnit::Unit_NOTE);
    EXPECT_STREQ(fu.get_unit_txt_0(), "");
    // 880 Hz lies one octave above 440 Hz, so the note is 69 + 12 = 81.
    EXPECT_NEAR(fu.convert_freq(880.0), 81.0, 1e-12);
    EXPECT_STREQ(mppi::FreqUnit_notes_0[1], "C#");
    EXPECT_STREQ(mppi::FreqUnit_notes_0[11], "B ");
}

}  // namespace
