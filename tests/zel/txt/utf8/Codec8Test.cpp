/*
 * Checks a UTF-8 codec in both directions, together with its length, validity and logging
 * behaviour. Tables of rows drive shared test bodies: an encoding row is turned into bytes and
 * decoded back, and a decoding row fixes what comes out of malformed input. The expected results
 * are 0 for success, -3497 for a code point out of range, -3496 for an unusable lead byte and
 * -3493 for a bad follow byte. The decoder is also used to build a case-insensitive name order,
 * and a last table covers the replacement of unprintable bytes.
 */
#include "zel/txt/utf8/Codec8.h"

#include "zel/txt/unicode/CharData.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using zel::txt::utf8::Codec8;
using Char = zel::txt::unicode::Char;

struct EncodeRow
{
    const char* name;
    Char        c;
    std::string bytes;
};

class Codec8Encode : public ::testing::TestWithParam<EncodeRow>
{
};

TEST_P(Codec8Encode, WritesTheStandardPattern)
{
    const EncodeRow& row = GetParam();
    char             buf[8];
    // The filler makes stray writes visible: a byte that the encoder does not touch still reads
    // 'Z' afterwards.
    std::memset(buf, 'Z', sizeof(buf));
    int len = -1;
    // This has to be an ASSERT, because len starts at -1 and would become a huge size_t in the
    // string built below.
    ASSERT_EQ(0, Codec8::encode_char(buf, row.c, len));
    EXPECT_EQ(int(row.bytes.size()), len);
    EXPECT_EQ(row.bytes, std::string(buf, size_t(len)));
    EXPECT_EQ('Z', buf[len]);  // no terminator in this form

    int seq_len = 0;
    EXPECT_EQ(0, Codec8::get_char_seq_len_ucs(seq_len, row.c));
    EXPECT_EQ(len, seq_len);
    EXPECT_EQ(0, Codec8::get_char_seq_len_utf(seq_len, row.bytes[0]));
    EXPECT_EQ(len, seq_len);

    Char back    = -1;
    int  dec_len = 0;
    EXPECT_EQ(0, Codec8::decode_char(back, row.bytes.c_str(), dec_len));
    EXPECT_EQ(row.c, back);
    EXPECT_EQ(len, dec_len);
}

// Rows sit on both sides of each length change, for example 0x7FF as DF BF and 0x800 as E0 A0 80.
// The surrogate 0xD800 is encoded like any other three-byte value, so callers who must exclude
// surrogates have to test for them.
INSTANTIATE_TEST_SUITE_P(Utf8, Codec8Encode,
                         ::testing::Values(EncodeRow{"Ascii", 0x41, "A"},
                                           EncodeRow{"Last1", 0x7F, "\x7F"},
                                           EncodeRow{"First2", 0x80, "\xC2\x80"},
                                           EncodeRow{"Last2", 0x7FF, "\xDF\xBF"},
                                           EncodeRow{"First3", 0x800, "\xE0\xA0\x80"},
                                           EncodeRow{"Surrogate", 0xD800, "\xED\xA0\x80"},
                                           EncodeRow{"Last3", 0xFFFF, "\xEF\xBF\xBF"},
                                           EncodeRow{"First4", 0x10000, "\xF0\x90\x80\x80"},
                                           EncodeRow{"Last4", 0x10FFFF, "\xF4\x8F\xBF\xBF"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three forms fail differently: with a length, the buffer stays untouched and len becomes 0;
// without one, the buffer is turned into an empty string; the std::string form keeps its old
// content.
TEST(Codec8Encode, RefusesCodePointsOutOfRange)
{
    for (Char c : {Char(0x110000), Char(-1), Char(INT32_MIN)})
    {
        char buf[8];
        std::memset(buf, 'Z', sizeof(buf));
        int len = 7;
        EXPECT_EQ(-3497, Codec8::encode_char(buf, c, len));
        EXPECT_EQ(0, len);
        EXPECT_EQ('Z', buf[0]);
        EXPECT_EQ(-3497, Codec8::encode_char(buf, c));
        EXPECT_EQ('\0', buf[0]);
        EXPECT_EQ('Z', buf[1]);
        std::string s = "keep";
        EXPECT_EQ(-3497, Codec8::encode_char(s, c));
        EXPECT_EQ("keep", s);
        EXPECT_EQ(-3497, Codec8::get_char_seq_len_ucs(len, c));
    }
}

TEST(Codec8Encode, TerminatedAndStringForms)
{
    char buf[8];
    std::memset(buf, 'Z', sizeof(buf));
    EXPECT_EQ(0, Codec8::encode_char(buf, 0x20AC));
    EXPECT_STREQ("\xE2\x82\xAC", buf);
    std::string s = "old";
    EXPECT_EQ(0, Codec8::encode_char(s, 0x10348));
    EXPECT_EQ("\xF0\x90\x8D\x88", s);
    // Code point 0 gives an empty string, not a string holding one NUL.
    EXPECT_EQ(0, Codec8::encode_char(s, 0));
    EXPECT_EQ("", s);
}

struct DecodeRow
{
    const char* name;
    std::string bytes;  // followed by the terminator
    int         ret;
    Char        c;
    int         len;
};

class Codec8Decode : public ::testing::TestWithParam<DecodeRow>
{
};

TEST_P(Codec8Decode, ReportsMalformedInput)
{
    const DecodeRow& row = GetParam();
    // No row expects -7, so a decoder that left an output unset on failure would be caught.
    Char             c   = -7;
    int              len = -7;
    EXPECT_EQ(row.ret, Codec8::decode_char(c, row.bytes.c_str(), len));
    EXPECT_EQ(row.c, c);
    EXPECT_EQ(row.len, len);
    EXPECT_EQ(row.ret, Codec8::check_char_valid(row.bytes.c_str()));
}

// After a bad lead byte the outputs are 0 and length 1. After a bad follow byte, c keeps the bits
// gathered so far and len is the length the lead byte announced: E2 82 gives (2 << 6) | 2 = 0x82
// and 3, though only two bytes precede the terminator. The last two rows pin down that overlong
// three-byte forms and values above 0x10FFFF decode without error.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Codec8Decode,
    ::testing::Values(DecodeRow{"Terminator", "", 0, 0, 1},
                      DecodeRow{"OverlongLead", "\xC0\x80", -3496, 0, 1},
                      DecodeRow{"LeadAboveF4", "\xF5\x80\x80\x80", -3496, 0, 1},
                      DecodeRow{"StrayFollow", "\x80", -3496, 0, 1},
                      DecodeRow{"BadSecond", "\xC3\x28", -3493, 3, 2},
                      DecodeRow{"CutByTerminator", "\xE2\x82", -3493, 0x82, 3},
                      DecodeRow{"OverlongThreeBytesAccepted", "\xE0\x80\xAF", 0, 0x2F, 3},
                      DecodeRow{"AboveRangeAccepted", "\xF4\x90\x80\x80", 0, 0x110000, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec8Log, NamesTheBadFollowByte)
{
    tvx::test::LogCapture log;
    Char                  c = 0;
    EXPECT_EQ(-3493, Codec8::decode_char(c, "\xC3\x28"));
    EXPECT_EQ(1, log.count("ERROR", "decode_char(): Byte index 1 of the 2-byte UTF-8 sequence is "
                                    "invalid (0x28)."));
    EXPECT_EQ(-3493, Codec8::decode_char(c, "\xF0\x9F\x8E\xFF"));
    EXPECT_EQ(1, log.count("ERROR", "decode_char(): Byte index 3 of the 4-byte UTF-8 sequence is "
                                    "invalid (0xFF)."));
    // The terminator itself is the rejected byte at index 2, counted from the lead byte as 0,
    // hence 0x0 in the message. The text names decode_char() although the call was
    // check_string_valid().
    EXPECT_EQ(-3493, Codec8::check_string_valid("\xE2\x82"));
    EXPECT_EQ(1, log.count("ERROR", "decode_char(): Byte index 2 of the 3-byte UTF-8 sequence is "
                                    "invalid (0x0)."));
}

// Unlike a bad follow byte, a bad lead byte is reported through the return value alone.
TEST(Codec8Log, LeadByteErrorsAreSilent)
{
    tvx::test::LogCapture log;
    Char                  c = 0;
    EXPECT_EQ(-3496, Codec8::decode_char(c, "\xC0\x80"));
    EXPECT_EQ(-3496, Codec8::decode_char(c, "\xF5\x80\x80\x80"));
    EXPECT_TRUE(log.get_lines().empty());
}

TEST(Codec8Log, NamesTheCodePointOutOfRange)
{
    tvx::test::LogCapture log;
    int                   len = 0;
    EXPECT_EQ(-3497, Codec8::get_char_seq_len_ucs(len, 0x110000));
    EXPECT_EQ(1, log.count("ERROR", "get_char_seq_len_ucs(): character out of range (0x110000)"));
    EXPECT_EQ(-3497, Codec8::get_char_seq_len_ucs(len, -1));
    const std::vector<std::string> line_list = log.get_lines();
    ASSERT_EQ(2u, line_list.size());
    EXPECT_NE(std::string::npos,
              line_list[1].find("\tget_char_seq_len_ucs(): character out of range (negative 0x"));
}

// E2 announces three bytes, but the heap block holds two and no terminator. A decoder that fetched
// every follow byte before testing them would leave the allocation, which a memory checker can
// report.
TEST(Codec8Decode, StopsAtTheFirstBadByte)
{
    // The byte after the bad one lies past the end of the buffer: it must not be read.
    char* buf_ptr = new char[2]{'\xE2', '\x28'};
    Char  c       = 0;
    int   len     = 0;
    EXPECT_EQ(-3493, Codec8::decode_char(c, buf_ptr, len));
    delete[] buf_ptr;
}

TEST(Codec8Check, WalksTheWholeText)
{
    EXPECT_EQ(0, Codec8::check_string_valid(""));
    EXPECT_EQ(0, Codec8::check_string_valid(std::string("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9")));
    EXPECT_EQ(-3496, Codec8::check_string_valid("\xC3\xA9\xFF"));
    EXPECT_EQ(-3493, Codec8::check_string_valid("ab\xE2\x82"));
}

TEST(Codec8Bytes, ClassifiesSingleBytes)
{
    // Where char is signed, literals such as '\xC0' are negative, so these functions must classify
    // by the unsigned byte value. C0 and C1 could only start overlong forms, and F5 would start a
    // value above 0x10FFFF.
    EXPECT_TRUE(Codec8::is_valid_utf8_byte('\x7F'));
    EXPECT_FALSE(Codec8::is_valid_utf8_byte('\xC0'));
    EXPECT_FALSE(Codec8::is_valid_utf8_byte('\xC1'));
    EXPECT_TRUE(Codec8::is_valid_utf8_byte('\xF4'));
    EXPECT_FALSE(Codec8::is_valid_utf8_byte('\xF5'));
    EXPECT_TRUE(Codec8::is_valid_utf8_lead_byte('a'));
    EXPECT_FALSE(Codec8::is_valid_utf8_lead_byte('\x80'));
    EXPECT_TRUE(Codec8::is_valid_utf8_lead_byte('\xC2'));
    EXPECT_FALSE(Codec8::is_valid_utf8_lead_byte('\xF5'));
    EXPECT_TRUE(Codec8::is_valid_utf8_follow_byte('\xBF'));
    EXPECT_FALSE(Codec8::is_valid_utf8_follow_byte('\xC0'));
    EXPECT_TRUE(Codec8::is_char_single_byte('\x7F'));
    EXPECT_FALSE(Codec8::is_char_single_byte('\x80'));
    int len = 0;
    EXPECT_EQ(-3496, Codec8::get_char_seq_len_utf(len, '\xC1'));
    // The length is 1 even on failure, the same as decode_char() gives for a bad lead byte.
    EXPECT_EQ(1, len);
}

// File names ordered without regard to case: each character decoded and upper-cased.
bool less_ci(const std::string& a, const std::string& b)
{
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    while (true)
    {
        Char ca = 0, cb = 0;
        int  la = 1, lb = 1;
        if (Codec8::decode_char(ca, pa, la) != 0) { ca = Char(static_cast<unsigned char>(*pa)); }
        if (Codec8::decode_char(cb, pb, lb) != 0) { cb = Char(static_cast<unsigned char>(*pb)); }
        ca = zel::txt::unicode::CharData::to_upper(ca);
        cb = zel::txt::unicode::CharData::to_upper(cb);
        // The terminator decodes to 0, so a name that ends first sorts before its longer
        // continuation. Two names ending together compare 0 < 0, which is false, as the strict
        // ordering needed by std::sort requires.
        if (ca != cb || ca == 0) { return ca < cb; }
        pa += la;
        pb += lb;
    }
}

TEST(Codec8CaseInsensitiveOrder, SortsFileNamesThroughUpperCase)
{
    // Expected order follows upper-cased code points: A (0x41), Z (0x5A), É (0xC9), Σ (0x3A3).
    // Where names differ only in case up to the suffix, the space (0x20) sorts before the dot
    // (0x2E), so "alpha 2.vtpb" precedes "Alpha.vtpb".
    std::vector<std::string> name_list = {
        "zebra.vtpb",   "\xC3\xA9t\xC3\xA9.vtpb", "Alpha.vtpb",         "\xC3\x89T\xC3\x89 2.vtpb",
        "alpha 2.vtpb", "\xCF\x83igma.vtpb",      "\xCE\xA3IGMA 0.vtpb"};
    std::sort(name_list.begin(), name_list.end(), less_ci);
    EXPECT_EQ((std::vector<std::string>{"alpha 2.vtpb", "Alpha.vtpb", "zebra.vtpb",
                                        "\xC3\x89T\xC3\x89 2.vtpb", "\xC3\xA9t\xC3\xA9.vtpb",
                                        "\xCE\xA3IGMA 0.vtpb", "\xCF\x83igma.vtpb"}),
              name_list);
    EXPECT_FALSE(less_ci("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));
    EXPECT_FALSE(less_ci("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"));
}

}  // namespace

struct PrintableRow
{
    const char* name;
    std::string src;
    std::string want;
};

class Codec8Printable : public ::testing::TestWithParam<PrintableRow>
{
};

TEST_P(Codec8Printable, ReplacesControlsAndMalformedBytes)
{
    EXPECT_EQ(Codec8::make_printable(GetParam().src), GetParam().want);
}

// A valid two-byte control such as C2 9B becomes one '?', while malformed input costs one '?' per
// bad byte, so E2 82 at the end gives two. After a bad follow byte the scan resumes at that byte,
// which keeps the A in "\303A". Octal escapes stop after three digits; a hex escape would swallow
// the digits or letter that follow. The NUL row passes its length, since the string would
// otherwise end at 'a'.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Codec8Printable,
    ::testing::Values(PrintableRow{"Plain", "Bell Metal.wav", "Bell Metal.wav"},
                      PrintableRow{"C0AndDel", "a\tb\nc\x1B[31m\x7F", "a?b?c?[31m?"},
                      PrintableRow{"LettersKept", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9",
                                   "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
                      PrintableRow{"C1AsUtf8", "Red\302\23331m.wav", "Red?31m.wav"},
                      PrintableRow{"EdgesOfC1", "\xC2\x9F\xC2\xA0", "?\xC2\xA0"},
                      PrintableRow{"RawC1", "Red\23331m", "Red?31m"},
                      PrintableRow{"BadFollow", "\303A", "?A"},
                      PrintableRow{"CutAtTheEnd", "ok\xE2\x82", "ok??"},
                      PrintableRow{"NulInside", std::string("a\0b", 3), "a?b"}),
    [](const auto& info) { return std::string(info.param.name); });
