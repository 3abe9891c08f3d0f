/*
 * Exercises the calls around a format: print() starts a new text, cat() adds to the current one,
 * and arg() supplies values in order until the highest numbered placeholder is served. Only then
 * is the text produced; a format without placeholders is produced at once. PrintNa writes to a
 * caller's buffer, which lets the tests look at single bytes, while Print is read through its own
 * string. Malformed formats, missing or surplus arguments and non-finite numbers are covered too.
 */
#include "zel/txt/out/Print.h"
#include "zel/txt/out/PrintNa.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{

using zel::txt::out::Print;
using zel::txt::out::PrintNa;

// A buffer pre-filled with 'Z' shows exactly what the formatter wrote and where it stopped.
class PrintNaFixture : public ::testing::Test
{
protected:
    // One less than the buffer size, because the terminator is written in addition to the
    // capacity.
    static constexpr long CAP = 1023;

    // The members are initialised before this body runs, so the fill also covers anything the
    // PrintNa constructor might have written.
    PrintNaFixture() { std::memset(_buf, 'Z', sizeof(_buf)); }

    // Needs a terminator in the buffer, so call it only after some text was produced. A test that
    // expects no output looks at _buf[0] instead.
    std::string text() const { return std::string(_buf); }

    char    _buf[CAP + 1];
    PrintNa _p{_buf, CAP};
};

TEST_F(PrintNaFixture, RepeatedAndReorderedPlaceholders)
{
    _p.print("%1% and %1%").arg(5);
    EXPECT_EQ(text(), "5 and 5");
    _p.print("%2%-%1%").arg("a").arg("b");
    EXPECT_EQ(text(), "b-a");
}

TEST_F(PrintNaFixture, FormatWithoutPlaceholdersIsPrintedAtOnceAndIgnoresSurplusArgs)
{
    _p.print("create_dsp begin");
    EXPECT_EQ(text(), "create_dsp begin");
    _p.arg(1).arg(2.5).arg("x").arg(4);
    EXPECT_EQ(text(), "create_dsp begin");
    EXPECT_EQ(_p.get_string_len(), 16);
}

struct LiteralCase
{
    const char* name;
    const char* format;
    const char* expected;
};

class PrintLiteral : public ::testing::TestWithParam<LiteralCase>
{
};

TEST_P(PrintLiteral, PercentSignsOutsidePlaceholders)
{
    Print p;
    p.print(GetParam().format).arg(7);
    EXPECT_EQ(p.get_str(), GetParam().expected);
}

// A placeholder whose options fail prints nothing, but the text around it survives: "a%1m$5%b"
// gives "ab". A percent sign followed by neither a digit nor another percent sign stays literal.
INSTANTIATE_TEST_SUITE_P(
    Formatter, PrintLiteral,
    ::testing::Values(LiteralCase{"DoublePercent", "50%% done", "50% done"},
                      LiteralCase{"PercentLetter", "%s", "%s"},
                      LiteralCase{"PercentBlank", "a % b", "a % b"},
                      LiteralCase{"ZeroPlaceholderPrintsNothing", "[%0%]", "[]"},
                      LiteralCase{"MaxLenWithoutValueFails", "[%1m%]", "[]"},
                      LiteralCase{"BadOptionKeepsRestOfText", "a%1m$5%b", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintNaFixture, UnterminatedPlaceholderDropsTheFormat)
{
    for (const char* f : {"done 100%", "x %12", "x %1abc"})
    {
        // Puts a known, terminated text in the buffer, so that the check below can tell an
        // untouched buffer from an emptied one.
        _p.print("old");
        _p.print(f).arg(1);
        EXPECT_EQ(_p.get_string_len(), 0) << f;
        EXPECT_EQ(text(), "old") << f;  // nothing written, not even a terminator
    }
}

TEST_F(PrintNaFixture, SixtyFourPlaceholdersAtMost)
{
    _p.print("%65%").arg(1);
    EXPECT_EQ(_p.get_string_len(), 0);

    // The highest number sets how many arguments are awaited, so 63 values go in without output
    // although none of them will be shown.
    _p.print("%64%");
    for (int i = 1; i < 64; ++i) { _p.arg(i); }
    EXPECT_EQ(_p.get_string_len(), 0);  // still waiting
    _p.arg(64);
    EXPECT_EQ(text(), "64");
    _p.arg(65);  // the 65th argument changes nothing
    EXPECT_EQ(text(), "64");
}

TEST_F(PrintNaFixture, MissingArgumentLeavesBufferUntouched)
{
    _p.print("%1%");
    EXPECT_EQ(_p.get_string_len(), 0);
    EXPECT_EQ(_buf[0], 'Z');
}

TEST(PrintNa, TruncatesAtCapacityAndCountsTheFullLength)
{
    char buf[16];
    std::memset(buf, 'Z', sizeof(buf));
    PrintNa p(buf, 5);
    p.print("abcdefgh");
    // Five characters fit and the terminator goes to index 5, so index 6 must still hold the fill.
    // The length reports all 8 characters, which tells a caller how much room was needed.
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(buf[5], '\0');
    EXPECT_EQ(buf[6], 'Z');
    EXPECT_TRUE(p.is_truncated());
    EXPECT_EQ(p.get_string_len(), 8);
    p.print("abcde");
    EXPECT_FALSE(p.is_truncated());
}

TEST(Print, CatAppendsToTheProducedText)
{
    Print p;
    p.print("x=%1%").arg(1);
    // Placeholder numbers start again at 1 for the appended format.
    p.cat(", y=%1%").arg(2);
    EXPECT_EQ(p.get_str(), "x=1, y=2");

    Print fresh;
    fresh.cat("abc");
    EXPECT_EQ(fresh.get_str(), "abc");
}

TEST(Print, DroppedCatErasesEarlierText)
{
    char    buf[32];
    PrintNa p(buf, 31);
    p.print("abc");
    p.cat("oops %");
    // The stray percent sign drops the appended format, and the length falls to 0 instead of
    // staying at 3.
    EXPECT_EQ(p.get_string_len(), 0);
}

TEST(Print, WaitingTextKeepsStringEmptyAfterPrintButNotAfterCat)
{
    Print p;
    p.print("a");
    p.print("%1%");
    EXPECT_EQ(p.get_str(), "");
    p.arg("b");
    // A pending cat() leaves "b" readable until its argument arrives, whereas the pending print()
    // above had already cleared "a".
    p.cat("%1%");
    EXPECT_EQ(p.get_str(), "b");
    p.arg("c");
    EXPECT_EQ(p.get_str(), "bc");
}

TEST(Print, ResetForgetsThePendingFormat)
{
    Print p;
    p.print("%1%");
    p.reset();
    p.arg(3);
    EXPECT_EQ(p.get_str(), "");
}

TEST(Print, ArgumentTypes)
{
    Print       p;
    const char* null_txt = nullptr;
    p.print("[%1%]").arg(null_txt);
    EXPECT_EQ(p.get_str(), "[]");

    // 64-bit unsigned values are printed as signed, so 2^63 comes out negative. The 32-bit maximum
    // below fits and stays positive.
    p.print("%1%").arg(1ULL << 63);
    EXPECT_EQ(p.get_str(), "-9223372036854775808");
    p.print("%1%").arg(4294967295u);
    EXPECT_EQ(p.get_str(), "4294967295");
    p.print("%1%").arg(-7L);
    EXPECT_EQ(p.get_str(), "-7");
    p.print("%1%").arg(LLONG_MIN);
    EXPECT_EQ(p.get_str(), "-9223372036854775808");
    p.print("%1x%").arg(reinterpret_cast<const void*>(0x1234));
    EXPECT_EQ(p.get_str(), "1234");
    p.print("%1%").arg(2.5L);
    EXPECT_EQ(p.get_str(), "2.5");
    p.print("%1%").arg(0.5f);
    EXPECT_EQ(p.get_str(), "0.5");
}

TEST(Print, NonFiniteFloatThrowsLeavingDeviceStarted)
{
    Print p;
    p.print("a%1%b");
    try
    {
        p.arg(std::numeric_limits<double>::infinity());
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "zel::math::FloatMultiPrec::from_dbl(): provided data is NaN");
    }
    // The text before the placeholder was already out when the conversion threw; the "b" after it
    // never follows.
    EXPECT_EQ(p.get_str(), "a");
}

TEST(Print, GuardedFloatPrintsNonFiniteAsText)
{
    Print p;
    // Finite values pass through with their options intact: 1.257 with p2 gives 1.26.
    p.print("%1% %2% %3% %4p2%")
        .arg_guard(std::numeric_limits<double>::quiet_NaN())
        .arg_guard(std::numeric_limits<double>::infinity())
        .arg_guard(-std::numeric_limits<double>::infinity())
        .arg_guard(1.257);
    EXPECT_EQ(p.get_str(), "nan inf -inf 1.26");
}

TEST(PrintNa, FormattingAllocatesNothing)
{
    char                  buf[1024];
    PrintNa               p(buf, 1023);
    // Created after the buffer and the printer, so that only the formatting calls are counted.
    tvx::test::AllocGuard guard;
    p.print("%1% %2m10r% %3e% %4s3X% %5p20%")
        .arg("text")
        .arg(-42)
        .arg(12345.678)
        .arg(0x7FFFFFFFFFFFLL)
        .arg(1.0 / 3.0);
    p.cat(" %1%").arg(1.7976931348623157e308);
    EXPECT_EQ(guard.get_count(), 0u);
    // A third printed with p20 stops after 16 decimals, since those already read back as the same
    // double.
    EXPECT_STREQ(buf, "text        -42 1.234568e4 7FF FFF FFF FFF 0.3333333333333333 1.797693e308");
}

}  // namespace
