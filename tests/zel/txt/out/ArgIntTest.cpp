/*
 * Renders one integer per case through a Print format and compares the whole string, covering
 * base, sign, grouping, width and justification. The values travel as long long, so the most
 * negative one is included.
 */
#include "zel/txt/out/Print.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

struct IntCase
{
    const char* name;
    const char* format;
    long long   value;
    const char* expected;
};

class ArgIntRender : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(ArgIntRender, PrintsUnderOptions)
{
    zel::txt::out::Print p;
    p.print(GetParam().format).arg(GetParam().value);
    EXPECT_EQ(p.get_str(), GetParam().expected);
}

// Groups are counted from the right, so 0x123456 with s4 gives "12 3456". Zero fill keeps that
// grid: 123 in eight columns becomes "000 123", and the eighth column falls on a separator, hence
// the leading blank. A number that doesn't fit is never cut: it shows one '#', or fills the width
// with '#' when justified. Centring -42 in six columns puts the odd blank on the right.
INSTANTIATE_TEST_SUITE_P(
    Formatter, ArgIntRender,
    ::testing::Values(
        IntCase{"HexUpper", "%1X%", 255, "FF"}, IntCase{"HexLower", "%1x%", 255, "ff"},
        IntCase{"Binary", "%1b%", 255, "11111111"}, IntCase{"Right", "%1m6r%", -42, "   -42"},
        IntCase{"RightZeroFillAfterSign", "%1m6rw0%", -42, "-00042"},
        IntCase{"Centred", "%1m6c%", -42, " -42  "}, IntCase{"LeftPadded", "%1m6k%", -42, "-42   "},
        IntCase{"NoJustify", "%1m6%", -42, "-42"}, IntCase{"PlusSign", "%1+%", 42, "+42"},
        IntCase{"SignPosition", "%1-%", 42, " 42"}, IntCase{"PlusZero", "%1+%", 0, "+0"},
        IntCase{"Grouped", "%1s3%", 1234567, "1 234 567"},
        IntCase{"ZeroFillKeepsGrouping", "%1s3m8rw0%", 123, " 000 123"},
        IntCase{"TooLong", "%1m3%", 123456, "#"},
        IntCase{"TooLongJustified", "%1m3r%", 123456, "###"},
        IntCase{"TooLongZeroWidth", "%1m0%", 5, ""},
        IntCase{"MostNegative", "%1%", LLONG_MIN, "-9223372036854775808"},
        IntCase{"MostNegativeBinary", "%1b%", LLONG_MIN,
                "-1000000000000000000000000000000000000000000000000000000000000000"},
        IntCase{"Zero", "%1%", 0, "0"}, IntCase{"ExactFit", "%1m3r%", -42, "-42"},
        IntCase{"GroupedShortHead", "%1s4x%", 0x123456, "12 3456"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
