/*
 * Runs text arguments through Print with width, justification, fill and case options. The
 * parametrised cases share the text "abcdef", so the format alone accounts for the differences
 * between their results.
 */
#include "zel/txt/out/Print.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct StringCase
{
    const char* name;
    const char* format;
    const char* expected;
};

class ArgStringRender : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(ArgStringRender, CutsFillsAndCases)
{
    zel::txt::out::Print p;
    p.print(GetParam().format).arg("abcdef");
    EXPECT_EQ(p.get_str(), GetParam().expected);
}

// Text that is too long is cut, not replaced by '#' as numbers are, and the justification decides
// which part survives: four columns keep "abcd" by default, "cdef" with r and "bcde" with c. The
// character right after w is the fill, so "w." pads with dots.
INSTANTIATE_TEST_SUITE_P(Formatter, ArgStringRender,
                         ::testing::Values(StringCase{"CutKeepsHead", "%1m4%", "abcd"},
                                           StringCase{"RightKeepsTail", "%1m4r%", "cdef"},
                                           StringCase{"CentreKeepsMiddle", "%1m4c%", "bcde"},
                                           StringCase{"CentreFill", "%1m8c%", " abcdef "},
                                           StringCase{"RightFillWhitespace", "%1m8rw.%",
                                                      "..abcdef"},
                                           StringCase{"LeftPadded", "%1m8k%", "abcdef  "},
                                           StringCase{"Upper", "%1X%", "ABCDEF"},
                                           StringCase{"UpperByD", "%1D%", "ABCDEF"},
                                           StringCase{"Lower", "%1x%", "abcdef"},
                                           StringCase{"EmptyWidth", "[%1m0%]", "[]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArgString, LowerCasesUpperText)
{
    zel::txt::out::Print p;
    // The letter d sets lower case here even though the argument is text and not a number; the
    // digit and the blank pass through unchanged.
    p.print("%1d%").arg("MiXeD 1");
    EXPECT_EQ(p.get_str(), "mixed 1");
}

}  // namespace
