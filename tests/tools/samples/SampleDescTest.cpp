/*
 * Descriptions in text form are given to read_sample_desc, and the tests compare the parsed fields
 * or the message of a refusal. Two valid texts, kCycle and kLoop, are the base; most fault rows
 * change one line of them so that a single rule is broken. A refused text must leave the output
 * list empty and give a message that starts with its line. The rule for names is tested on its own
 * through is_valid_sample_name.
 */
#include "samples/SampleDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using samplegen::Change;
using samplegen::Kind;
using samplegen::SampleDesc;
using samplegen::Spectrum;

// One period in 512 frames at middle C, 261.6256 Hz, needs a rate of 133952.3, rounded to 133952;
// that is why 133950 is refused below. The header is exactly five characters long, and kCycle + 5
// relies on this to put another header in its place.
const char* const kCycle = "[Saw]\n"
                           "about = a saw\n"
                           "kind = cycle\n"
                           "frames = 512\n"
                           "rate = 133952\n"
                           "channels = 1\n"
                           "spectrum = saw\n"
                           "seed = 3\n";

// 88158 frames hold 523 whole periods at 261.6246 Hz, within 0.1 cent of middle C. With 88200
// frames the nearest whole count gives 261.5 Hz, about 0.8 cent low, and the LoopOffTune row uses
// that.
const char* const kLoop = "[Wide Pad]\n"
                          "about = two sides\n"
                          "kind = loop\n"
                          "frames = 88158\n"
                          "rate = 44100\n"
                          "channels = 2\n"
                          "spectrum = partials 1:1 1.5:-0.25\n"
                          "change = detune -2 0 2\n"
                          "right_change = drift 0.5 3\n"
                          "seed = 9\n";

// kCycle with one line replaced (or added when the key is new).
std::string cycle_with(const std::string& key, const std::string& line)
{
    std::string text = kCycle;
    // The newline in front ties the match to the start of a line, and the " =" behind it stops a
    // key from matching a longer one that begins the same way.
    const auto  pos  = text.find("\n" + key + " =");
    // The KeyTwice row depends on this branch: it asks for seed2, which is not there, so its "seed
    // = 4" is added as a second seed line.
    if (pos == std::string::npos) { return text + line + "\n"; }
    const auto end = text.find('\n', pos + 1);
    // Both newlines around the old line stay, so the other lines keep their numbers. An empty
    // replacement leaves a blank line, which is how MissingSeed drops its key.
    return text.substr(0, pos + 1) + line + text.substr(end);
}

}  // namespace

TEST(SampleDesc, ReadsEveryField)
{
    std::vector<SampleDesc> arr;
    std::string             err;
    ASSERT_TRUE(
        samplegen::read_sample_desc(std::string("# set\n\n") + kCycle + "\n" + kLoop, arr, err))
        << err;
    ASSERT_EQ(2u, arr.size());
    EXPECT_EQ("Saw", arr[0].name);
    EXPECT_EQ("a saw", arr[0].about);
    EXPECT_EQ(Kind::CYCLE, arr[0].kind);
    EXPECT_EQ(3, arr[0].line);
    EXPECT_EQ(1, arr[0].get_fundamental_bin());

    const SampleDesc& d = arr[1];
    EXPECT_EQ("Wide Pad", d.name);
    EXPECT_EQ(Kind::LOOP, d.kind);
    EXPECT_EQ(88158, d.frames);
    EXPECT_EQ(44100, d.rate);
    EXPECT_EQ(2, d.channels);
    EXPECT_EQ(9u, d.seed);
    EXPECT_EQ(523, d.get_fundamental_bin());  // 523 x 44100 / 88158 Hz is middle C
    ASSERT_EQ(Spectrum::Type::PARTIALS, d.spectrum_arr[1].type);  // the right takes the left's
    ASSERT_EQ(2u, d.spectrum_arr[1].partial_arr.size());
    // Exact comparison works because 1.5, -0.25 and 0.5 have exact binary forms.
    EXPECT_EQ(1.5, d.spectrum_arr[1].partial_arr[1].ratio);
    EXPECT_EQ(-0.25, d.spectrum_arr[1].partial_arr[1].amp);
    EXPECT_EQ(Change::Type::DETUNE, d.change_arr[0].type);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<int>{-2, 0, 2}), d.change_arr[0].offset_arr);
    EXPECT_EQ(Change::Type::DRIFT, d.change_arr[1].type);
    EXPECT_EQ(0.5, d.change_arr[1].depth);
    EXPECT_EQ(3, d.change_arr[1].rate);
}

TEST(SampleDesc, ReadsFormantGroups)
{
    std::vector<SampleDesc> arr;
    std::string             err;
    // Two vowels need a morph, which a single cycle cannot do.
    EXPECT_FALSE(samplegen::read_sample_desc(
        cycle_with("spectrum", "spectrum = formants 730:90:1 1090:110:0.5 | 270:60:1"), arr, err));
    EXPECT_NE(std::string::npos, err.find("need change morph")) << err;
    ASSERT_TRUE(samplegen::read_sample_desc(
        cycle_with("spectrum", "spectrum = formants 730:90:1 1090:110:0.5"), arr, err))
        << err;
    ASSERT_EQ(1u, arr[0].spectrum_arr[0].vowel_arr.size());
    ASSERT_EQ(2u, arr[0].spectrum_arr[0].vowel_arr[0].size());
    // A group is written frequency:width:gain, and a bar starts the next vowel.
    EXPECT_EQ(1090.0, arr[0].spectrum_arr[0].vowel_arr[0][1].freq);
    EXPECT_EQ(110.0, arr[0].spectrum_arr[0].vowel_arr[0][1].width);
    EXPECT_EQ(0.5, arr[0].spectrum_arr[0].vowel_arr[0][1].gain);
}

TEST(SampleDesc, NameRule)
{
    // The last name has 27 characters, the longest accepted; the refused list ends with the same
    // name one character longer. A hyphen may stand inside a name but not at its start, and a
    // space at neither end.
    for (const char* ok : {"Saw", "Pulse 25", "Saw-2", "A", "abcdefghijklmnopqrstuvwxyz0"})
    {
        EXPECT_TRUE(samplegen::is_valid_sample_name(ok)) << ok;
    }
    for (const char* bad : {"", "Saw/2", "Saw^2", "Saw_2", "Saw.", " Saw", "Saw ", "-Saw",
                            "Saw\xC3\xA9", "abcdefghijklmnopqrstuvwxyz01"})
    {
        EXPECT_FALSE(samplegen::is_valid_sample_name(bad)) << bad;
    }
}

struct FaultCase
{
    // Becomes part of the test's name, so it must be unique and hold letters and digits only.
    const char* name;
    std::string text;
    const char* err;  // expected part of the message
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SampleDescFault : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(SampleDescFault, IsRefusedWithItsLine)
{
    // Starts with one entry, so the empty list below proves that a failed read clears what was
    // there.
    std::vector<SampleDesc> arr(1);
    std::string             err;
    EXPECT_FALSE(samplegen::read_sample_desc(GetParam().text, arr, err));
    EXPECT_TRUE(arr.empty());
    EXPECT_EQ(0u, err.find("line ")) << err;
    EXPECT_NE(std::string::npos, err.find(GetParam().err)) << err;
}

std::string big_set()
{
    // 40 loops of 4 s stereo at 48 kHz: about 61 MB.
    std::string text;
    for (int i = 0; i < 40; ++i)
    {
        // Each loop is valid alone, 4 s being the longest allowed, and the numbered names differ,
        // so only the total can fail. As 16-bit values one loop takes 192000 x 2 x 2 = 768000
        // bytes, and 40 of them come to about 30.7 MB.
        text += "[N" + std::to_string(i) +
                "]\nabout = x\nkind = noise\nframes = 192000\nrate = 48000\nchannels = 2\n"
                "spectrum = white\nseed = 1\n";
    }
    return text;
}

// Some rows sit right at a limit. Harmonic 256 of a 512-frame cycle falls on half the rate, so
// PartialAtNyquist is refused. 220500 frames at 44100 Hz last 5 s, one more than a loop may. In
// PwmWithoutPulse, 22 is the length of the change line that is replaced.
INSTANTIATE_TEST_SUITE_P(
    Rows, SampleDescFault,
    ::testing::Values(
        FaultCase{"Empty", "", "no sample described"},
        FaultCase{"FieldBeforeHeader", std::string("kind = cycle\n") + kCycle, "before the first"},
        FaultCase{"UnknownKey", cycle_with("colour", "colour = red"), "unknown key \"colour\""},
        FaultCase{"KeyTwice", cycle_with("seed2", "seed = 4"), "\"seed\" given twice"},
        FaultCase{"MissingSeed", cycle_with("seed", ""), "needs about"},
        FaultCase{"NotANumber", cycle_with("frames", "frames = 5l2"), "not a whole number"},
        FaultCase{"SlashInName", std::string("[Saw/2]") + (kCycle + 5), "not a sample name"},
        FaultCase{"NameTwiceIgnoringCase", std::string(kCycle) + "[SAW]" + (kCycle + 5),
                  "named twice"},
        FaultCase{"NotAscii", cycle_with("about", "about = caf\xC3\xA9"), "printable ASCII"},
        FaultCase{"CycleNotPowerOfTwo", cycle_with("frames", "frames = 500"), "power of two"},
        FaultCase{"CycleRateOff", cycle_with("rate", "rate = 133950"), "rounded, here 133952"},
        FaultCase{"PartialAtNyquist", cycle_with("spectrum", "spectrum = partials 1:1 256:0.1"),
                  "Nyquist"},
        FaultCase{"CycleFractionalPartial", cycle_with("spectrum", "spectrum = partials 1.5:1"),
                  "whole harmonics"},
        FaultCase{"CycleChanges", cycle_with("change", "change = drift 0.5 2"), "cannot change"},
        FaultCase{"NoiseOnCycle", cycle_with("spectrum", "spectrum = pink"), "noise spectra"},
        FaultCase{"PwmWithoutPulse",
                  std::string(kLoop).replace(std::string(kLoop).find("change = detune -2 0 2"), 22,
                                             "change = pwm 0.3 1"),
                  "pwm needs a pulse"},
        FaultCase{"LoopTooLong",
                  std::string(kLoop).replace(std::string(kLoop).find("88158"), 5, "220500"),
                  "1 to 4 s"},
        FaultCase{"LoopOffTune",
                  std::string(kLoop).replace(std::string(kLoop).find("88158"), 5, "88200"),
                  "0.1 cent"},
        FaultCase{"RightSideOnMono", cycle_with("right_spectrum", "right_spectrum = square"),
                  "two channels"},
        FaultCase{"UnknownSpectrum", cycle_with("spectrum", "spectrum = wobble"),
                  "unknown spectrum"},
        FaultCase{"MissingValue", cycle_with("spectrum", "spectrum = pulse"), "takes 1 value"},
        FaultCase{"WidthOutOfRange", cycle_with("spectrum", "spectrum = pulse 1.5"),
                  "out of range"},
        FaultCase{"HeaderUnclosed", "[Saw\n", "a header is [Name]"},
        FaultCase{"OverSixteenMegabytes", big_set(), "passes 16 MB"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
