/*
 * Exercises the text and number helpers of basic, from bounded C-string copying and searching to
 * tokenizing, wildcard matching and rounding to int. Groups with many inputs are table driven: a
 * case struct carries input and expected result, a TEST_P body runs one case, and a generator
 * lambda turns the case's name into the test's suffix. The tests share no state, so their order
 * does not matter. Many expectations pin down behaviour at a limit, such as a size of 0, an empty
 * string or an out-of-range number, and callers may rely on them.
 */
#include "basic/fnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

TEST(StrBounded, CopyTruncatesAndTerminates)
{
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    // The size counts the terminator, so 4 leaves room for three characters. The result is 4 here,
    // neither the 3 characters kept nor the 6 of the source.
    EXPECT_EQ(basic::strncpy_0(buf, "abcdef", 4), 4);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');  // nothing written past size

    std::memset(buf, 'x', sizeof(buf));
    basic::strncpy_0(buf, "abcdef", 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(buf[1], 'x');

    std::memset(buf, 'x', sizeof(buf));
    basic::strncpy_0(buf, "ab", 8);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(buf[3], 'x');  // the rest is not filled
}

TEST(StrBounded, CopyWithNoRoomWritesNothing)
{
    // The array holds no terminator, so it is compared through a string of explicit length;
    // EXPECT_STREQ would read past its end.
    char buf[4] = {'x', 'x', 'x', 'x'};
    basic::strncpy_0(buf, "abc", 0);
    basic::strncpy_0(buf, "abc", -3);
    EXPECT_EQ(std::string(buf, 4), "xxxx");
}

TEST(StrBounded, ConcatStaysInsideSize)
{
    char buf[8] = "abc";
    // The size is that of the whole buffer, not the room left: 3 characters present, 4 appended
    // and the terminator make 8, and "hij" is dropped.
    basic::strncat_0(buf, "defghij", 8);
    EXPECT_STREQ(buf, "abcdefg");

    char full[6] = "abcde";
    basic::strncat_0(full, "x", 5);  // already holds size characters: unchanged
    EXPECT_STREQ(full, "abcde");
}

TEST(StrBounded, JumpToEndCountsRoom)
{
    char  buf[8] = "abc";
    char* p      = buf;
    long  room   = 8;
    // False means that the terminator was found within the room. The pointer moves 3 characters
    // and the room drops from 8 to 5, so the terminator's own place still counts as room.
    EXPECT_FALSE(basic::str_jump_to_end(p, room));
    EXPECT_EQ(p, buf + 3);
    EXPECT_EQ(room, 5);
    const char* q     = "abcd";
    long        room2 = 4;
    // All 4 places are used up before a terminator is seen, which gives true and a room of 0.
    EXPECT_TRUE(basic::str_jump_to_end(q, room2));
    EXPECT_EQ(room2, 0);
}

TEST(StrSearch, CaseInsensitive)
{
    EXPECT_EQ(basic::search_str_ci("LFO", "Rate lfo 2"), 5);
    EXPECT_EQ(basic::search_str_ci("", "abc"), 0);
    EXPECT_EQ(basic::search_str_ci("abc", "ab"), -1);
    // The attempt at index 0 fails on its third character, so the search has to resume at index 1,
    // inside the part that had already matched.
    EXPECT_EQ(basic::search_str_ci("aab", "aaab"), 1);
    EXPECT_EQ(basic::search_str_ci("x", ""), -1);
    EXPECT_TRUE(basic::strcmp_ci("Off", "oFF"));
    // A common prefix is not equality, whichever of the two strings is the longer.
    EXPECT_FALSE(basic::strcmp_ci("off", "offset"));
    EXPECT_FALSE(basic::strcmp_ci("offset", "off"));
    EXPECT_TRUE(basic::strcmp_ci("", ""));
    EXPECT_TRUE(basic::is_delimiter(' ', " \t"));
    // The delimiter list ends with a '\0' of its own, which must not count as a member; a plain
    // strchr would find it.
    EXPECT_FALSE(basic::is_delimiter('\0', " \t"));
}

TEST(StrCase, AsciiOnlyConversion)
{
    // 0xE9 lies outside ASCII and must come through both conversions unchanged. The '-' also ends
    // the hex escape, which would swallow a hex digit placed there.
    std::string s = "aZ\xE9-1";
    EXPECT_EQ(basic::to_ucase(s), "AZ\xE9-1");
    EXPECT_EQ(basic::to_lcase(s), "az\xE9-1");
    char buf[] = "MiXeD";
    basic::to_lcase_inplace(buf);
    EXPECT_STREQ(buf, "mixed");
    basic::to_ucase_inplace(buf);
    EXPECT_STREQ(buf, "MIXED");
}

TEST(StrGen, RepeatsByDoubling)
{
    EXPECT_EQ(basic::gen_string(' ', 0), "");
    // The second argument is the length of the result, not a number of copies. Lengths that are no
    // multiple of the pattern cut the last copy: "ab" to 5 gives "ababa", and "abc" to 2 gives
    // less than one copy.
    EXPECT_EQ(basic::gen_string('-', 13), std::string(13, '-'));
    EXPECT_EQ(basic::gen_string("ab", 5), "ababa");
    EXPECT_EQ(basic::gen_string(std::string("abc"), 2), "ab");
    EXPECT_EQ(basic::gen_string("abc", 9), "abcabcabc");
    // Repeating an empty pattern can never reach 4 characters, so the result is empty.
    EXPECT_EQ(basic::gen_string("", 4), "");
}

TEST(StrTrim, BothEnds)
{
    std::string s = "  x  ";
    basic::trim_string(s, " ");
    EXPECT_EQ(s, "x");
    // With nothing but trimmed characters the two ends meet, and the string must become empty.
    s = " \t \t";
    basic::trim_string(s, " \t");
    EXPECT_EQ(s, "");
    s = " a b ";
    basic::trim_string(s, "");
    EXPECT_EQ(s, " a b ");
}

struct CompactCase
{
    const char* name;
    const char* txt;
    long        max_len;
    const char* expected;

    // GoogleTest finds this by argument-dependent lookup; without it, failures would show the
    // struct as raw bytes.
    friend void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }
};

class StrCompact : public ::testing::TestWithParam<CompactCase>
{
};

TEST_P(StrCompact, Result)
{
    const CompactCase& c   = GetParam();
    const std::string  res = basic::compact_string_for_display(c.txt, c.max_len, "/");
    EXPECT_EQ(res, c.expected);
    // This also checks the table: an expected text longer than max_len fails here even if the
    // result equals it.
    EXPECT_LE(long(res.size()), c.max_len);
}

// The three dots count towards the limit. With 7, four characters remain, two for each end; with
// 8, five remain and the odd one goes to the tail, giving "aa...ddd". That last case falls back to
// a plain cut because even "aaaa/.../dddd" takes 13 characters. At a limit of 5 the text is cut
// without dots.
INSTANTIATE_TEST_SUITE_P(
    Basic, StrCompact,
    ::testing::Values(CompactCase{"Short", "abc", 3, "abc"},
                      CompactCase{"TinyLimit", "abcdefgh", 5, "abcde"},
                      CompactCase{"NoSeparator", "abcdefghij", 7, "ab...ij"},
                      CompactCase{"WidensBothSides", "Samples/Drums/Kits/Acoustic/Snare 01.wav", 30,
                                  "Samples/.../Snare 01.wav"},
                      CompactCase{"MiddlePairFits", "aa/bb/cc/dd", 10, "aa/.../dd"},
                      CompactCase{"OneSeparatorFallsBack", "abcdef/ghijkl", 9, "abc...jkl"},
                      CompactCase{"CandidatesExhausted", "aaaa/bbbb/cccc/dddd", 8, "aa...ddd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase
{
    const char*              name;
    const char*              line;
    std::vector<std::string> tokens;

    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class StrParseLine : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(StrParseLine, Tokens)
{
    const ParseCase&         c = GetParam();
    // The entry already present shows that parse_line appends to the list, while its result counts
    // just the new tokens.
    std::vector<std::string> list{"kept"};
    const long               n = basic::parse_line(list, c.line, " \t");
    EXPECT_EQ(n, long(c.tokens.size()));
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    EXPECT_EQ(list, expected);
}

// A quote ends the token before it, and text after a closing quote starts a new one, with no blank
// needed. An unclosed quote runs to the end of the line. A closed empty pair gives an empty token,
// but a lone quote as the last character gives none.
INSTANTIATE_TEST_SUITE_P(
    Basic, StrParseLine,
    ::testing::Values(ParseCase{"QuotedGroup", "a  \"b c\" d", {"a", "b c", "d"}},
                      ParseCase{"EmptyQuotes", "x \"\"", {"x", ""}},
                      ParseCase{"UnclosedQuote", "\"open", {"open"}},
                      ParseCase{"QuoteAtEnd", "a \"", {"a"}}, ParseCase{"OnlyBlanks", "  \t ", {}},
                      ParseCase{"Empty", "", {}},
                      ParseCase{"QuoteInsideToken", "ab\"c d\"", {"ab", "c d"}},
                      ParseCase{"TextAfterClosingQuote", "\"a\"b", {"a", "b"}},
                      ParseCase{"Tabs", "\tk\t=\tv", {"k", "=", "v"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FilenameCase
{
    const char* name;
    const char* file;
    const char* patterns;
    bool        match;

    friend void PrintTo(const FilenameCase& c, std::ostream* os) { *os << c.name; }
};

class StrTestFilename : public ::testing::TestWithParam<FilenameCase>
{
};

TEST_P(StrTestFilename, Match)
{
    const FilenameCase& c = GetParam();
    EXPECT_EQ(basic::test_filename(c.file, c.patterns), c.match);
}

// Commas separate the alternatives, and a blank after a comma belongs to the pattern. A trailing
// comma adds an empty alternative, which matches just the empty name. "a.b.wav" fails against
// "*.wav" because the star is not retried at the second dot. A final ".*" also accepts a name
// without a dot.
INSTANTIATE_TEST_SUITE_P(
    Basic, StrTestFilename,
    ::testing::Values(FilenameCase{"ExtensionCaseIgnored", "Kick.WAV", "*.wav", true},
                      FilenameCase{"SecondAlternative", "kick.aif", "*.wav,*.aif", true},
                      FilenameCase{"NoAlternative", "kick.mp3", "*.wav,*.aif", false},
                      FilenameCase{"StarDotStarWithoutDot", "README", "*.*", true},
                      FilenameCase{"QuestionOne", "a.txt", "?.txt", true},
                      FilenameCase{"QuestionTooMany", "ab.txt", "?.txt", false},
                      FilenameCase{"NameThenDotStar", "abc", "abc.*", true},
                      FilenameCase{"EmptyPatternNonEmptyName", "a", "", false},
                      FilenameCase{"EmptyPatternEmptyName", "", "", true},
                      FilenameCase{"TrailingStar", "abcdef", "ab*", true},
                      FilenameCase{"StarThenQuestionNeedsRoom", "ab.c", "*???.c", false},
                      FilenameCase{"StarThenQuestionFits", "abc.c", "*?.c", true},
                      FilenameCase{"NoBacktracking", "a.b.wav", "*.wav", false},
                      FilenameCase{"BlanksKept", "a.wav", "*.aif, *.wav", false},
                      FilenameCase{"EmptyLastAlternative", "", "*.wav,", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrPrintFloat, WidthSix)
{
    char buf[16];
    // The width includes sign and point. Decimals are cut, not rounded (3.1415, not 3.1416),
    // whereas the form without decimals rounds, so 12345.6 becomes 12346.
    EXPECT_STREQ(basic::print_float(buf, 3.14159265, 6), "3.1415");
    EXPECT_STREQ(basic::print_float(buf, -12.5, 6), "-12.50");
    EXPECT_STREQ(basic::print_float(buf, 12345.6, 6), "12346");
    EXPECT_STREQ(basic::print_float(buf, -1234.4, 6), "-1234");
    EXPECT_STREQ(basic::print_float(buf, 9999.4, 6), "9999.4");
    EXPECT_STREQ(basic::print_float(buf, -999.4, 6), "-999.4");
    EXPECT_STREQ(basic::print_float(buf, -999.6, 6), "-1000");
}

TEST(StrCompileDate, Decodes)
{
    int y = 0, m = 0, d = 0;
    // Month and day come out zero-based: December is 11 and the 2nd is 1. The two blanks follow
    // the layout of __DATE__, which pads a one-digit day.
    basic::decode_compile_date(y, m, d, "Dec  2 2009");
    EXPECT_EQ(y, 2009);
    EXPECT_EQ(m, 11);
    EXPECT_EQ(d, 1);
    basic::decode_compile_date(y, m, d, "dec 25 2009");
    EXPECT_EQ(y, 2009);
    EXPECT_EQ(m, 11);
    EXPECT_EQ(d, 24);
    // An unknown month gives -1 without stopping the decoding of day and year.
    basic::decode_compile_date(y, m, d, "Foo 1 2000");
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(d, 0);
    basic::decode_compile_date(y, m, d, "Ja");  // shorter than the day's position
    EXPECT_EQ(m, -1);
    EXPECT_EQ(d, -1);
}

TEST(NumRounding, HalvesAndSigns)
{
    EXPECT_EQ(basic::round_int(2.5), 3);
    // Halves go up, not away from zero: the rule is floor(x + 0.5), so -2.5 gives -2.
    EXPECT_EQ(basic::round_int(-2.5), -2);
    EXPECT_EQ(basic::round_int(-0.5), 0);
    EXPECT_EQ(basic::round_int(-1.5), -1);
    EXPECT_EQ(basic::floor_int(-0.1), -1);
    EXPECT_EQ(basic::ceil_int(2.0), 2);
    EXPECT_EQ(basic::ceil_int(2.1), 3);
}

TEST(NumRounding, MatchesLibraryOverRange)
{
    for (int i = -4000; i <= 4000; ++i)
    {
        // The last two fractions sit just beside an integer, where a loss of precision would
        // change the result: 4000 + 1e-9 must still have a ceiling of 4001.
        for (double frac : {0.0, 0.25, 0.5, 0.75, 0.999999, 1e-9})
        {
            const double x = i + frac;
            // ASSERT stops at the first mismatch, as the loops make about 144,000 comparisons.
            ASSERT_EQ(basic::round_int(x), int(std::floor(x + 0.5))) << x;
            ASSERT_EQ(basic::floor_int(x), int(std::floor(x))) << x;
            ASSERT_EQ(basic::ceil_int(x), int(std::ceil(x))) << x;
        }
    }
    const double big = 1073741823.0;  // just below 2^30
    EXPECT_EQ(basic::floor_int(big + 0.5), 1073741823);
    EXPECT_EQ(basic::ceil_int(-big - 0.5), -1073741823);
}

TEST(NumRounding, SaturatesOutOfRange)
{
    // The limits are -2^30 and 2^30 - 1 for rounding, but ceil_int reaches +2^30, the mirror image
    // of the lower limit. NaN ends at the lower limit.
    EXPECT_EQ(basic::round_int(1e12), 1073741823);
    EXPECT_EQ(basic::round_int(-1e12), -1073741824);
    EXPECT_EQ(basic::ceil_int(1e12), 1073741824);
    EXPECT_EQ(basic::round_int(std::nan("")), -1073741824);
}

}  // namespace
