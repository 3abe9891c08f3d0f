/*
 * Tests the option parser directly, without printing anything. Option strings go into
 * parse_options() together with a small parameter array, and the getters then show which fields
 * were set. A return of 0 means the whole string was accepted and -1 that it failed part way.
 */
#include "zel/txt/out/FmtInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using zel::txt::out::FmtInfo;

struct ParamCase
{
    const char* name;
    const char* options;
    // Values that '!' and '$' in the options can draw on; the array always has four entries,
    // unused ones being 0.
    long        params[4];
    int         result;
    long        max_len;
};

class FmtInfoParam : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(FmtInfoParam, MaxLengthFromNumbersAndParameters)
{
    const ParamCase& c = GetParam();
    FmtInfo          fmt;
    EXPECT_EQ(fmt.parse_options(c.options, long(std::strlen(c.options)), c.params, 4), c.result);
    EXPECT_EQ(fmt.get_max_len(), c.max_len);
}

// '!' takes the next parameter in sequence and '$' picks one by a number counted from 1. The two
// combine: with {2, 5}, "m$!" first reads 2 and then takes parameter 2, which is 5. Five '!' use
// up four parameters, so the fifth fails and the 4 set before it stays. A negative length becomes
// 0, and 2147483639 is the largest number accepted.
INSTANTIATE_TEST_SUITE_P(
    Formatter, FmtInfoParam,
    ::testing::Values(
        ParamCase{"Sequential", "m!", {7, 0, 0, 0}, 0, 7},
        ParamCase{"ByNumber", "m$2", {7, 9, 0, 0}, 0, 9},
        ParamCase{"ByNumberFromSequential", "m$!", {2, 5, 0, 0}, 0, 5},
        ParamCase{"NumberOutOfRange", "m$5", {1, 2, 3, 4}, -1, FmtInfo::NO_MAX_LEN},
        ParamCase{"SequentialExhausted", "m!m!m!m!m!", {1, 2, 3, 4}, -1, 4},
        ParamCase{"MissingValue", "m", {0, 0, 0, 0}, -1, FmtInfo::NO_MAX_LEN},
        ParamCase{"LetterInsteadOfValue", "mr", {0, 0, 0, 0}, -1, FmtInfo::NO_MAX_LEN},
        ParamCase{"LargestNumber", "m2147483639", {0, 0, 0, 0}, 0, 2147483639},
        ParamCase{"NumberTooLarge", "m2147483640", {0, 0, 0, 0}, -1, FmtInfo::NO_MAX_LEN},
        ParamCase{"NegativeParameterGivesZero", "m!", {-3, 0, 0, 0}, 0, 0},
        ParamCase{"FieldsBeforeFailureStay", "m5p", {0, 0, 0, 0}, -1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Drops the result code, so a failing string would still return the fields set before the failure.
// Callers that care about failure must call parse_options() themselves.
FmtInfo parse(const char* options)
{
    FmtInfo    fmt;
    const long params[4] = {};
    fmt.parse_options(options, long(std::strlen(options)), params, 4);
    return fmt;
}

TEST(FmtInfo, DefaultsOfAFreshObject)
{
    const FmtInfo fmt;
    EXPECT_FALSE(fmt.has_max_len());
    EXPECT_EQ(fmt.get_base(), 10);
    EXPECT_EQ(fmt.get_nbr_decimals(), 6);
    EXPECT_EQ(fmt.get_group_size(), 0);
    EXPECT_EQ(fmt.get_exp_size(), 0);
    EXPECT_EQ(fmt.get_justify_mode(), 0);
    EXPECT_EQ(fmt.get_float_mode(), FmtInfo::FloatMode_AUTO);
    EXPECT_EQ(fmt.get_case_mode(), 0);
    EXPECT_EQ(fmt.get_sign_mode(), 0);
    EXPECT_EQ(fmt.get_whitespace(), ' ');
    EXPECT_FALSE(fmt.has_zero_trail());
    EXPECT_FALSE(fmt.is_truncated());
}

TEST(FmtInfo, LettersInEitherCaseAndCaseOfBaseLetters)
{
    // W takes the following character as it is, so the 'x' becomes the fill and isn't read as a
    // base letter; otherwise it would turn the upper case set by X into lower case.
    const FmtInfo up = parse("XRP3S2WxVT");
    EXPECT_EQ(up.get_base(), 16);
    EXPECT_EQ(up.get_case_mode(), 1);
    EXPECT_EQ(up.get_justify_mode(), 1);
    EXPECT_EQ(up.get_nbr_decimals(), 3);
    EXPECT_EQ(up.get_group_size(), 2);
    EXPECT_EQ(up.get_whitespace(), 'x');
    EXPECT_TRUE(up.has_zero_trail());
    EXPECT_TRUE(up.is_truncated());

    EXPECT_EQ(parse("b").get_case_mode(), 2);
    EXPECT_EQ(parse("D").get_case_mode(), 1);
    // The o after v leaves the zero trail off, so the order of these letters matters.
    EXPECT_EQ(parse("vo").has_zero_trail(), false);
}

TEST(FmtInfo, ExponentSizeFollowsEOrGOnlyWhenAValueFollows)
{
    const FmtInfo e3 = parse("e3");
    EXPECT_EQ(e3.get_float_mode(), FmtInfo::FloatMode_SCI);
    EXPECT_EQ(e3.get_exp_size(), 3);
    // The g has no number after it, so it puts the exponent size back to 0 instead of keeping the
    // 3.
    const FmtInfo g = parse("e3g");
    EXPECT_EQ(g.get_float_mode(), FmtInfo::FloatMode_AUTO);
    EXPECT_EQ(g.get_exp_size(), 0);
    EXPECT_EQ(parse("f").get_float_mode(), FmtInfo::FloatMode_FIXED);
}

TEST(FmtInfo, NonOptionCharactersAreSkipped)
{
    EXPECT_EQ(parse("qr").get_justify_mode(), 1);
    const FmtInfo zz = parse("zz");
    EXPECT_EQ(zz.get_justify_mode(), 0);
    EXPECT_FALSE(zz.has_max_len());
    FmtInfo    w;
    const long params[4] = {};
    // A w at the end has no fill character to take, which is an error, unlike an unknown letter.
    EXPECT_EQ(w.parse_options("w", 1, params, 4), -1);
}

}  // namespace
