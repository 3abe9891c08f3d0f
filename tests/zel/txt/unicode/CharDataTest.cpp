/*
 * Checks the Unicode character tables and the algorithms built on them. One part walks all code
 * points and compares totals of the table layout, or samples single characters for case, category,
 * digit and break properties. The other feeds sequences of property classes, not characters, to
 * the word and line break walks and compares the result position by position. Those walks write
 * into caller-supplied arrays, so the tests add a filled spare slot to catch writes past the end.
 * The last tests plug a handler into the line walk for runs of the complex class.
 */
#include "zel/txt/unicode/CharData.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace zel::txt::unicode;

// Turns a record reference into its table index by subtracting addresses, with the record used for
// -1 as origin. This needs use_info() to return references into one array whose first element is
// that default record.
int info_index(Char c) { return int(&CharData::use_info(c) - &CharData::use_info(-1)); }

TEST(CharDataTables, MeetTheDatabaseInvariants)
{
    // Flags and plain tests per character, not a set's insert and two assertions: the tests'
    // code is not optimised under the sanitizers, and this loop sees over a million characters.
    std::vector<bool>          rec_seen(size_t(CharData::NBR_INFO), false);
    // Counts the records that at least one character uses, so a record nobody refers to doesn't
    // add to it.
    size_t                     nbr_rec = 0;
    // Holds the index list of each mixed page; identical lists collapse into one entry, so the
    // size is the number of distinct page contents.
    std::set<std::vector<int>> index_page_set;
    int                        nbr_uniform  = 0;
    int                        nbr_assigned = 0;
    for (Char page = 0; page < CharData::NBR_PAGES; ++page)
    {
        std::vector<int> rec_list;
        bool             uniform_flag = true;
        for (Char c = page * 256; c < (page + 1) * 256; ++c)
        {
            const int idx = info_index(c);
            // Must come before rec_seen is indexed. FAIL() also leaves the test, so one bad index
            // doesn't flood the output.
            if (idx < 0 || idx >= CharData::NBR_INFO)
            {
                FAIL() << "character " << c << " has record " << idx << ", outside 0.."
                       << CharData::NBR_INFO - 1;
            }
            // A page is uniform when its 256 characters share the record of the first one; the
            // empty list lets that first character pass.
            uniform_flag &= rec_list.empty() || idx == rec_list.front();
            rec_list.push_back(idx);
            if (!rec_seen[size_t(idx)])
            {
                rec_seen[size_t(idx)] = true;
                ++nbr_rec;
            }
            const Categ cat = CharData::get_categ(c);
            // Unassigned code points, surrogates and private use don't count as assigned
            // characters.
            if (cat != Categ_CN && cat != Categ_CS && cat != Categ_CO) { ++nbr_assigned; }
        }
        if (uniform_flag) { ++nbr_uniform; }
        else { index_page_set.insert(rec_list); }
    }
    // 4352 pages of 256 make 1,114,112 code points, exactly 0 to 0x10FFFF. Of these pages 4221 are
    // uniform, and the remaining 131 share 94 distinct contents. The totals describe one state of
    // the database, so regenerating the tables from other data means revising them together.
    EXPECT_EQ(4352, CharData::NBR_PAGES);
    EXPECT_EQ(2283u, nbr_rec);
    EXPECT_EQ(4221, nbr_uniform);
    EXPECT_EQ(94u, index_page_set.size());
    EXPECT_EQ(100713, nbr_assigned);
}

TEST(CharDataTables, UnassignedAndOutOfRangeUseTheDefaultRecord)
{
    // The first five are unassigned code points inside the valid range; the last three lie outside
    // it, one of them negative. Both kinds must end at record 0, so callers may look up any Char
    // value without a range check.
    for (Char c : {Char(0x0378), Char(0x20B8), Char(0x05FF), Char(0xFFFF), Char(0x10FFFF),
                   Char(0x110000), Char(-1), Char(0x7FFFFFFF)})
    {
        SCOPED_TRACE(c);
        const CharData::Info& info = CharData::use_info(c);
        EXPECT_EQ(0, info_index(c));
        // Zero in the case fields goes with a character that maps to itself: the rows below expect
        // 0x110000 to come back unchanged from to_upper().
        EXPECT_EQ(0, info.upper);
        EXPECT_EQ(0, info.lower);
        EXPECT_EQ(0, info.title);
        EXPECT_EQ(0, info.digit);
        EXPECT_EQ(Categ_CN, info.categ);
        EXPECT_EQ(GraphemeBreakProp_OTHER, info.grapheme);
        EXPECT_EQ(LineBreakProp_XX, info.line);
        EXPECT_EQ(WordBreakProp_OTHER, info.word);
        EXPECT_EQ(BidiClass_ON, info.bidi);
    }
}

TEST(CharDataTables, RecordsKeepReservedBytesZero)
{
    for (Char c = 0; c <= CHAR_MAX_VALID; ++c)
    {
        const CharData::Info& info = CharData::use_info(c);
        // Joining both bytes with OR lets one check cover them, and ASSERT stops at the first bad
        // character instead of reporting over a million.
        ASSERT_EQ(0, info.reserved_arr[0] | info.reserved_arr[1]) << c;
    }
}

// Names the conversion a row asks for, so one parametrised test can serve three functions.
enum class Map
{
    UPPER,
    LOWER,
    TITLE
};

struct CaseRow
{
    const char* name;
    Map         map;
    Char        c;
    Char        expected;
};

class CharDataCase : public ::testing::TestWithParam<CaseRow>
{
};

TEST_P(CharDataCase, MapsAsTheDatabaseSays)
{
    const CaseRow& row    = GetParam();
    // TITLE is the fallback branch, so a new enumerator would silently be tested as title case
    // until it gets a branch here.
    const Char     result = (row.map == Map::UPPER)   ? CharData::to_upper(row.c)
                            : (row.map == Map::LOWER) ? CharData::to_lower(row.c)
                                                      : CharData::to_title(row.c);
    EXPECT_EQ(row.expected, result);
}

// The dz-caron letter has three separate forms, upper 0x1C4, title 0x1C5 and lower 0x1C6, so title
// case can't be taken for upper case. Sharp s stays as it is, because its usual capital form is
// two letters and these functions return a single character. Characters without a mapping, such as
// digits, and values out of range also come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Unicode, CharDataCase,
    ::testing::Values(CaseRow{"UpperSmallA", Map::UPPER, 0x61, 0x41},
                      CaseRow{"UpperFinalSigma", Map::UPPER, 0x3C2, 0x3A3},
                      CaseRow{"TitleDzCaron", Map::TITLE, 0x1C6, 0x1C5},
                      CaseRow{"TitleOfTitleIsItself", Map::TITLE, 0x1C5, 0x1C5},
                      CaseRow{"UpperOfTitle", Map::UPPER, 0x1C5, 0x1C4},
                      CaseRow{"LowerOfTitle", Map::LOWER, 0x1C5, 0x1C6},
                      CaseRow{"LowerCapitalA", Map::LOWER, 0x41, 0x61},
                      CaseRow{"UpperDigit", Map::UPPER, 0x31, 0x31},
                      CaseRow{"UpperSharpSHasNoSimpleMapping", Map::UPPER, 0xDF, 0xDF},
                      CaseRow{"UpperDeseret", Map::UPPER, 0x10428, 0x10400},
                      CaseRow{"UpperAboveRange", Map::UPPER, 0x110000, 0x110000},
                      CaseRow{"LowerNegative", Map::LOWER, -7, -7}),
    [](const auto& info) { return std::string(info.param.name); });

struct CategRow
{
    const char* name;
    Char        c;
    Categ       expected;
};

class CharDataCateg : public ::testing::TestWithParam<CategRow>
{
};

TEST_P(CharDataCateg, IsTheDatabaseValue)
{
    EXPECT_EQ(GetParam().expected, CharData::get_categ(GetParam().c));
}

// Categories are given as numbers, so the rows pin the stored value and not just the enumerator's
// name. 0x20B8 is expected to be unassigned while its near neighbour 0x20B5 has a category; tables
// built from a database that assigns it would need this row changed.
INSTANTIATE_TEST_SUITE_P(Unicode, CharDataCateg,
                         ::testing::Values(CategRow{"Letter", 0x41, Categ(0)},
                                           CategRow{"Digit", 0x30, Categ(32)},
                                           CategRow{"Space", 0x20, Categ(80)},
                                           CategRow{"CediSignNewIn51", 0x20B5, Categ(65)},
                                           CategRow{"TengeSignNotYetAssigned", 0x20B8, Categ(100)},
                                           CategRow{"Surrogate", 0xD800, Categ(98)},
                                           CategRow{"PrivateUse", 0xE000, Categ(99)},
                                           CategRow{"PlaneSixteenPrivateUse", 0x10FFFD, Categ(99)},
                                           CategRow{"CjkExtensionB", 0x2A6D6, Categ(4)},
                                           CategRow{"CombiningGrave", 0x300, Categ(16)},
                                           CategRow{"Control", 0x0A, Categ(96)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharDataProps, DigitsCountWithinTheirRunsOfTen)
{
    // Several runs don't start at a multiple of 16: 0x966 has 6 as its low hex digit but the value
    // 0. The digit therefore can't be read from the low bits and must come from the table.
    const Char start_arr[] = {0x30, 0x660, 0x966, 0xFF10, 0x104A0, 0x1D7CE, 0x1D7F6};
    for (Char start : start_arr)
    {
        for (int d = 0; d < 10; ++d)
        {
            EXPECT_EQ(d, CharData::use_info(start + d).digit) << std::hex << start + d;
            // The category is needed beside the value, because a character that is no digit also
            // reports 0, as the two checks after the loop show.
            EXPECT_EQ(Categ_ND, CharData::get_categ(start + d));
        }
    }
    EXPECT_EQ(0, CharData::use_info(0xB2).digit);  // superscript two is no decimal digit
    EXPECT_EQ(0, CharData::use_info(0x41).digit);
}

TEST(CharDataProps, BreakAndBidiPropertiesComeFromTheDatabase)
{
    EXPECT_EQ(LineBreakProp_SP, CharData::get_line_break_prop(0x20));
    EXPECT_EQ(LineBreakProp_LF, CharData::get_line_break_prop(0x0A));
    EXPECT_EQ(LineBreakProp_SA, CharData::get_line_break_prop(0x0E01));
    EXPECT_EQ(LineBreakProp_OP, CharData::get_line_break_prop(0x28));
    EXPECT_EQ(LineBreakProp_AI, CharData::get_line_break_prop(0xA7));
    EXPECT_EQ(LineBreakProp_SG, CharData::get_line_break_prop(0xDC00));
    EXPECT_EQ(LineBreakProp_XX, CharData::get_line_break_prop(0xE000));

    EXPECT_EQ(WordBreakProp_ALETTER, CharData::get_word_break_prop(0x61));
    // The apostrophe, colon and comma fall into three different classes; the word rows further
    // down depend on that difference, for instance in "can't" against "3,5".
    EXPECT_EQ(WordBreakProp_MIDNUMLET, CharData::get_word_break_prop(0x27));
    EXPECT_EQ(WordBreakProp_MIDLETTER, CharData::get_word_break_prop(0x3A));
    EXPECT_EQ(WordBreakProp_MIDNUM, CharData::get_word_break_prop(0x2C));
    EXPECT_EQ(WordBreakProp_NUMERIC, CharData::get_word_break_prop(0x30));
    EXPECT_EQ(WordBreakProp_KATAKANA, CharData::get_word_break_prop(0x30A2));
    EXPECT_EQ(WordBreakProp_EXTENDNUMLET, CharData::get_word_break_prop(0x5F));
    EXPECT_EQ(WordBreakProp_NEWLINE, CharData::get_word_break_prop(0x85));

    EXPECT_EQ(GraphemeBreakProp_L, CharData::get_grapheme_break_prop(0x1100));
    EXPECT_EQ(GraphemeBreakProp_V, CharData::get_grapheme_break_prop(0x1161));
    EXPECT_EQ(GraphemeBreakProp_T, CharData::get_grapheme_break_prop(0x11A8));
    // Precomposed Hangul syllables come in blocks of 28: the first of a block, such as 0xAC00, has
    // no final consonant and is LV, and the next 27 are LVT.
    EXPECT_EQ(GraphemeBreakProp_LV, CharData::get_grapheme_break_prop(0xAC00));
    EXPECT_EQ(GraphemeBreakProp_LVT, CharData::get_grapheme_break_prop(0xAC01));
    EXPECT_EQ(GraphemeBreakProp_EXTEND, CharData::get_grapheme_break_prop(0x300));
    EXPECT_EQ(GraphemeBreakProp_SPACINGMARK, CharData::get_grapheme_break_prop(0x903));

    EXPECT_EQ(BidiClass_L, CharData::get_bidi_class(0x41));
    EXPECT_EQ(BidiClass_R, CharData::get_bidi_class(0x5D0));
    EXPECT_EQ(BidiClass_AL, CharData::get_bidi_class(0x627));
    EXPECT_EQ(BidiClass_EN, CharData::get_bidi_class(0x30));
    EXPECT_EQ(BidiClass_AN, CharData::get_bidi_class(0x660));
    EXPECT_EQ(BidiClass_NSM, CharData::get_bidi_class(0x300));
    EXPECT_EQ(BidiClass_WS, CharData::get_bidi_class(0x20));
    EXPECT_EQ(BidiClass_B, CharData::get_bidi_class(0x0A));
}

// A pair of neighbouring characters and whether a cluster may end between them.
struct GraphemeRow
{
    const char* name;
    Char        before;
    Char        after;
    bool        boundary;
};

class CharDataGrapheme : public ::testing::TestWithParam<GraphemeRow>
{
};

TEST_P(CharDataGrapheme, BoundaryFollowsTheSegmentationRules)
{
    const GraphemeRow& row = GetParam();
    EXPECT_EQ(row.boundary, CharData::is_grapheme_cluster_boundary(row.before, row.after));
}

// CR and LF stay together only in that order, and a combining mark joins a letter but not a
// control such as CR. Hangul parts join only in the order of a syllable: a final consonant may
// follow an LV syllable, but a vowel after an LVT syllable starts a new cluster. Two values out of
// range count as ordinary characters, so there is a boundary between them.
INSTANTIATE_TEST_SUITE_P(Unicode, CharDataGrapheme,
                         ::testing::Values(GraphemeRow{"CrLf", 0x0D, 0x0A, false},
                                           GraphemeRow{"LfCr", 0x0A, 0x0D, true},
                                           GraphemeRow{"LetterGrave", 0x61, 0x300, false},
                                           GraphemeRow{"CrGrave", 0x0D, 0x300, true},
                                           GraphemeRow{"LetterCr", 0x61, 0x0D, true},
                                           GraphemeRow{"JamoLV", 0x1100, 0x1161, false},
                                           GraphemeRow{"SyllableLvT", 0xAC00, 0x11A8, false},
                                           GraphemeRow{"SyllableLvtV", 0xAC01, 0x1161, true},
                                           GraphemeRow{"JamoTL", 0x11A8, 0x1100, true},
                                           GraphemeRow{"SpacingMark", 0x915, 0x903, false},
                                           GraphemeRow{"TwoLetters", 0x61, 0x62, true},
                                           GraphemeRow{"OutOfRange", -1, 0x110000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The only pairs without a word boundary.
TEST(CharDataWordTable, JoinsExactlyTheListedPairs)
{
    const WordBreakProp A = WordBreakProp_ALETTER, N = WordBreakProp_NUMERIC,
                        K = WordBreakProp_KATAKANA, E = WordBreakProp_EXTENDNUMLET;
    // Codes 13 and 14 join with letters only, and 15 and 16 with numerics only, on either side. CR
    // with LF is not in the set, although find_word_breaks() keeps the two together in the CrLf
    // row below.
    const std::set<std::pair<int, int>> join_set = {
        {A, A},  {A, 13}, {A, 14}, {13, A}, {14, A}, {N, N}, {A, N}, {N, A}, {N, 15}, {N, 16},
        {15, N}, {16, N}, {K, K},  {A, E},  {N, E},  {K, E}, {E, E}, {E, A}, {E, N},  {E, K}};
    for (int l = 0; l < 17; ++l)
    {
        for (int r = 0; r < 17; ++r)
        {
            // The loops try all 289 ordered pairs, so a join that is missing here shows up as a
            // failure just like a missing boundary.
            const bool join = join_set.count({l, r}) != 0;
            EXPECT_EQ(!join, CharData::is_word_boundary(WordBreakProp(l), WordBreakProp(r)))
                << l << " " << r;
        }
    }
}

// The expected list has one entry per position, 1 where a word boundary follows that position and
// 0 where the text runs on. The last entry of a non-empty text is therefore 1.
struct WordRow
{
    const char*                name;
    std::vector<WordBreakProp> prop_list;
    std::vector<int>           expected;
};

class CharDataWords : public ::testing::TestWithParam<WordRow>
{
};

TEST_P(CharDataWords, BoundariesFollowTheWordRules)
{
    const WordRow&             row = GetParam();
    // One byte more than the text, filled with a value that is neither 0 nor 1. It also keeps
    // data() usable for the empty row.
    std::vector<unsigned char> out(row.prop_list.size() + 1, 0xAA);
    CharData::find_word_breaks(out.data(), row.prop_list.data(), row.prop_list.size());
    EXPECT_EQ(0xAA, out.back());  // nothing written past the text
    out.pop_back();
    // Widened to int so that a failure prints numbers and not raw characters.
    EXPECT_EQ(row.expected, std::vector<int>(out.begin(), out.end()));
}

constexpr WordBreakProp W_O = WordBreakProp_OTHER, W_CR = WordBreakProp_CR, W_LF = WordBreakProp_LF,
                        W_X = WordBreakProp_EXTEND, W_F = WordBreakProp_FORMAT,
                        W_K = WordBreakProp_KATAKANA, W_A = WordBreakProp_ALETTER,
                        W_ML = WordBreakProp_MIDLETTER, W_MN = WordBreakProp_MIDNUM,
                        W_MNL = WordBreakProp_MIDNUMLET, W_N = WordBreakProp_NUMERIC,
                        W_E = WordBreakProp_EXTENDNUMLET;

// An apostrophe joins only with letters on both sides: in CantStop position 3 stays inside the
// word, while in TrailingApostrophe a break comes before it. A comma does the same between
// numerics, but not between a number and a letter. Extend and format characters cling to what
// precedes them and are looked through when neighbours are compared, so letter, apostrophe, mark,
// letter is one word. After a line feed there is nothing to cling to, and the mark stands alone.
INSTANTIATE_TEST_SUITE_P(
    Unicode, CharDataWords,
    ::testing::Values(WordRow{"CantStop",
                              {W_A, W_A, W_A, W_MNL, W_A, W_O, W_A, W_A, W_A, W_A},
                              {0, 0, 0, 0, 1, 1, 0, 0, 0, 1}},
                      WordRow{"Empty", {}, {}}, WordRow{"Single", {W_A}, {1}},
                      WordRow{"CrLf", {W_A, W_CR, W_LF, W_A}, {1, 0, 1, 1}},
                      WordRow{"MidLetterNeedsLettersBothSides", {W_A, W_ML, W_O}, {1, 1, 1}},
                      WordRow{"TrailingApostrophe", {W_A, W_MNL}, {1, 1}},
                      WordRow{"DecimalNumber", {W_N, W_MN, W_N, W_MNL, W_N}, {0, 0, 0, 0, 1}},
                      WordRow{"NumberThenCommaThenLetter", {W_N, W_MN, W_A}, {1, 1, 1}},
                      WordRow{"ExtendJoinsItsBase", {W_A, W_X, W_F, W_A, W_O}, {0, 0, 0, 1, 1}},
                      WordRow{"ExtendInsideApostrophe", {W_A, W_MNL, W_X, W_A}, {0, 0, 0, 1}},
                      WordRow{"ExtendAtTheEnd", {W_O, W_A, W_X, W_X}, {1, 0, 0, 1}},
                      WordRow{"ExtendAfterNewline", {W_LF, W_X, W_A}, {1, 1, 1}},
                      WordRow{"ExtendBeforeNewline", {W_A, W_X, W_LF}, {0, 1, 1}},
                      WordRow{"Katakana", {W_K, W_K, W_A}, {0, 1, 1}},
                      WordRow{"ExtendNumLetJoins", {W_A, W_E, W_N, W_E, W_K}, {0, 0, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair table exactly as the line breaking algorithm gives it, row = before, column = after.
const char* const line_table_row_arr[26] = {
    "44444444444444444443444444",  // OP
    "04114444110000110042400000",  // CL
    "44111444111111111142411111",  // QU
    "14111444111111111142411111",  // GL
    "04111444000000110042400000",  // NS
    "04111444000000110042400000",  // EX
    "04111444001000110042400000",  // SY
    "04111444001100110042400000",  // IS
    "14111444001110110042411111",  // PR
    "14111444001100110042400000",  // PO
    "04111444111101110042400000",  // NU
    "04111444001101110042400000",  // AL
    "04111444010001110042400000",  // ID
    "04111444000001110042400000",  // IN
    "04101444001000110042400000",  // HY
    "04101444000000110042400000",  // BA
    "14111444111111111142411111",  // BB
    "04111444000000110442400000",  // B2
    "00000000000000000040000000",  // ZW
    "04111444001101110042400000",  // CM
    "14111444111111111142411111",  // WJ
    "04111444010001110042400011",  // H2
    "04111444010001110042400001",  // H3
    "04111444010001110042411110",  // JL
    "04111444010001110042400011",  // JV
    "04111444010001110042400001",  // JT
};

TEST(CharDataLineTable, IsThePairTable)
{
    // Covers the 26 classes that have a row and a column; a digit is the number of the expected
    // action. An alphabetic before an opening parenthesis reads '0', a direct break, and the
    // reverse order reads '4', prohibited.
    for (int b = 0; b < 26; ++b)
    {
        for (int a = 0; a < 26; ++a)
        {
            EXPECT_EQ(line_table_row_arr[b][a] - '0',
                      CharData::get_line_break_action(LineBreakProp(b), LineBreakProp(a)))
                << b << " " << a;
        }
    }
}

TEST(CharDataLineTable, ClassesOutsideTheTableCountAsAlphabetic)
{
    // Besides named classes without a row, this tries 200 and -3, which would index far outside a
    // 26 by 26 table if they weren't replaced first.
    for (LineBreakProp p : {LineBreakProp_AI, LineBreakProp_SG, LineBreakProp_XX, LineBreakProp_SA,
                            LineBreakProp_UNUSED, LineBreakProp(200), LineBreakProp(-3)})
    {
        for (int o = 0; o < 26; ++o)
        {
            // Compared as the class before and then as the class after, since the two arguments
            // may be mapped separately.
            EXPECT_EQ(CharData::get_line_break_action(LineBreakProp_AL, LineBreakProp(o)),
                      CharData::get_line_break_action(p, LineBreakProp(o)));
            EXPECT_EQ(CharData::get_line_break_action(LineBreakProp(o), LineBreakProp_AL),
                      CharData::get_line_break_action(LineBreakProp(o), p));
        }
    }
}

// A direct break is allowed with nothing between the two characters, an indirect one only when
// blanks stand between them. Explicit marks the end of the line or of the text.
constexpr LineBreakAction L_D = LineBreakAction_DIRECT, L_I = LineBreakAction_INDIRECT,
                          L_CI = LineBreakAction_COMBINING_INDIRECT,
                          L_CP = LineBreakAction_COMBINING_PROHIBITED,
                          L_P = LineBreakAction_PROHIBITED, L_E = LineBreakAction_EXPLICIT;
constexpr LineBreakProp P_AL = LineBreakProp_AL, P_SP = LineBreakProp_SP, P_OP = LineBreakProp_OP,
                        P_CR = LineBreakProp_CR, P_LF = LineBreakProp_LF, P_BK = LineBreakProp_BK,
                        P_NL = LineBreakProp_NL, P_SA = LineBreakProp_SA, P_CM = LineBreakProp_CM,
                        P_ID = LineBreakProp_ID, P_CL = LineBreakProp_CL, P_XX = LineBreakProp_XX,
                        P_CB = LineBreakProp_CB, P_NU = LineBreakProp_NU;

// The expected list may be shorter than the class list, because the walk ends after a hard break
// and leaves the rest for another call.
struct LineRow
{
    const char*                  name;
    std::vector<LineBreakProp>   prop_list;
    std::vector<LineBreakAction> expected;  // actions written; the rest stays untouched
};

class CharDataLines : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(CharDataLines, ActionsFollowThePairTable)
{
    const LineRow&               row       = GetParam();
    // A value that is none of the actions, so slots the walk skipped can be told from slots it
    // decided.
    const LineBreakAction        untouched = LineBreakAction(0x55);
    std::vector<LineBreakAction> out(row.prop_list.size() + 1, untouched);
    // The result is the number of positions decided, which is also where a caller would continue
    // with the next line.
    const unsigned long          nbr =
        CharData::find_line_breaks(out.data(), row.prop_list.data(), row.prop_list.size());
    EXPECT_EQ(row.expected.size(), nbr);
    // Goes through the spare slot as well, so both a write past the text and one after a hard
    // break are noticed.
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ(i < row.expected.size() ? row.expected[i] : untouched, out[i]) << i;
    }
}

// An action belongs to the gap after its position. For letter, blank, letter the gap before the
// blank is prohibited and the one after it indirect. An indirect pair without a blank is written
// as prohibited, as for numeric then unknown. Blanks pass on the class before them, so an opening
// parenthesis still forbids the break two blanks later. LoneCrEndsTheLine returns 2 of 3
// positions. Without a handler a complex run gets no break inside, and its edges follow the
// alphabetic rules: closer then complex breaks directly.
INSTANTIATE_TEST_SUITE_P(
    Unicode, CharDataLines,
    ::testing::Values(
        LineRow{"ABlankB", {P_AL, P_SP, P_AL}, {L_P, L_I, L_E}},
        LineRow{"AParenB", {P_AL, P_OP, P_AL}, {L_D, L_P, L_E}},
        LineRow{"CrLfStopsAfterTheHardBreak", {P_CR, P_LF, P_AL}, {L_P, L_E}},
        LineRow{"Empty", {}, {}}, LineRow{"Single", {P_AL}, {L_E}},
        LineRow{"LeadingLineFeed", {P_LF, P_AL}, {L_E}},
        LineRow{"LoneCrEndsTheLine", {P_AL, P_CR, P_AL}, {L_P, L_E}},
        LineRow{"CrAtTheEnd", {P_AL, P_CR}, {L_P, L_E}},
        LineRow{"MandatoryBreakInside", {P_AL, P_BK, P_AL}, {L_P, L_E}},
        LineRow{"NextLine", {P_ID, P_NL, P_ID}, {L_P, L_E}},
        LineRow{"IdeographsBreakDirectly", {P_ID, P_ID, P_CL}, {L_D, L_P, L_E}},
        LineRow{"CombiningMarkStaysWithItsBase", {P_AL, P_CM, P_AL}, {L_P, L_P, L_E}},
        LineRow{"CombiningMarkAfterSpace", {P_AL, P_SP, P_CM, P_AL}, {L_P, L_CI, L_P, L_E}},
        LineRow{"CombiningMarkAfterOpenParen", {P_OP, P_CM, P_AL}, {L_CP, L_P, L_E}},
        LineRow{"LeadingSpaceActsAsWordJoiner", {P_SP, P_ID}, {L_I, L_E}},
        LineRow{"LeadingSpaceBeforeCloser", {P_SP, P_CL}, {L_P, L_E}},
        LineRow{"SpacesCarryTheClassBefore", {P_OP, P_SP, P_SP, P_AL}, {L_P, L_P, L_P, L_E}},
        LineRow{"UnknownCountsAsAlphabetic", {P_NU, P_XX, P_SP, P_XX}, {L_P, L_P, L_I, L_E}},
        LineRow{"ContingentBreakBreaksAround", {P_AL, P_CB, P_AL}, {L_D, L_D, L_E}},
        LineRow{"ComplexRunHasNoBreakInside",
                {P_AL, P_SP, P_SA, P_SA, P_SA, P_SP, P_AL},
                {L_P, L_I, L_P, L_P, L_P, L_I, L_E}},
        LineRow{"ComplexRunAgainstOtherClasses",
                {P_OP, P_SA, P_SA, P_CL, P_SA},
                {L_P, L_P, L_P, L_D, L_E}},
        LineRow{"ComplexRunBeforeHardBreak", {P_SA, P_SA, P_LF, P_AL}, {L_P, L_P, L_E}}),
    [](const auto& info) { return std::string(info.param.name); });

// A dictionary-based handler decides inside the run; a misbehaving one cannot stall the walk or
// leave positions undecided.
struct ComplexSpy
{
    // Static because the handler is passed as a plain function and has no object to keep state in.
    // The contents outlive a test, so clear the list before each walk.
    static inline std::vector<std::pair<int, unsigned long>> call_list;
    // The count the handler will claim to have decided; 0 or a value beyond the run plays a faulty
    // handler.
    static inline unsigned long                              answer = 0;

    // Records the class and count it was given, then marks the first positions as direct breaks.
    // It expects nbr_char to be at least 1, since nbr_char - 1 is unsigned and would wrap at 0.
    static unsigned long handle(LineBreakAction out_arr[], const LineBreakProp prop_arr[],
                                LineBreakProp cls_before, unsigned long nbr_char)
    {
        call_list.emplace_back(int(cls_before), nbr_char);
        (void)prop_arr;
        // For a bad answer it fills all but the last position, so the spy stays inside the array
        // even when it reports 1000.
        const unsigned long k = (answer == 0 || answer >= nbr_char) ? nbr_char - 1 : answer;
        for (unsigned long j = 0; j < k; ++j) { out_arr[j] = LineBreakAction_DIRECT; }
        // Returns the raw answer and not k, so the walk has to cope with a count that doesn't
        // match what was written.
        return answer;
    }
};

TEST(CharDataComplexLines, HandlerDecidesTheRun)
{
    const std::vector<LineBreakProp> prop = {P_AL, P_SA, P_SA, P_SA, P_AL};
    std::vector<LineBreakAction>     out(prop.size());
    ComplexSpy::call_list.clear();
    ComplexSpy::answer = 3;
    EXPECT_EQ(
        5u, CharData::find_line_breaks(out.data(), prop.data(), prop.size(), &ComplexSpy::handle));
    ASSERT_EQ(2u, ComplexSpy::call_list.size());  // the run, then its far end
    EXPECT_EQ(std::make_pair(int(P_AL), 5ul), ComplexSpy::call_list[0]);
    // The first call was offered 5 positions and decided 3, so 2 remain, now with the complex
    // class before them. The answer of 3 is too large for those 2, so the spy writes just one.
    EXPECT_EQ(std::make_pair(int(P_SA), 2ul), ComplexSpy::call_list[1]);
    // The spy writes only direct breaks, so the explicit action at the end comes from the walk
    // itself.
    EXPECT_EQ((std::vector<LineBreakAction>{L_D, L_D, L_D, L_D, L_E}), out);
}

TEST(CharDataComplexLines, BadCountsStillDecideEveryPosition)
{
    const std::vector<LineBreakProp> prop = {P_SA, P_SA, P_SA, P_SA};
    // 0 would leave the walk on the same spot if it were taken literally, and 1000 would carry it
    // past the four characters.
    for (unsigned long answer : {0ul, 1000ul})
    {
        std::vector<LineBreakAction> out(prop.size() + 1, LineBreakAction(0x55));
        ComplexSpy::call_list.clear();
        ComplexSpy::answer = answer;
        EXPECT_EQ(4u, CharData::find_line_breaks(out.data(), prop.data(), prop.size(),
                                                 &ComplexSpy::handle));
        EXPECT_EQ(L_E, out[3]);
        EXPECT_EQ(LineBreakAction(0x55), out[4]);
        // Only asks that the inner positions were decided, not how, because the outcome for a
        // faulty handler isn't fixed here.
        for (int i = 0; i < 3; ++i) { EXPECT_NE(LineBreakAction(0x55), out[i]); }
    }
}

}  // namespace
