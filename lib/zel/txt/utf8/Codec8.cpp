/*
 * Converts between code points and UTF-8 byte sequences, and checks or cleans text that is already
 * encoded. Encoding first asks get_char_seq_len_ucs() for the length, then spreads the bits over
 * that many bytes; decoding takes the length from the lead byte and folds in six bits per
 * following byte. The string checks walk the text by repeated decoding. Errors come back as
 * negative codes, and no state is kept between calls.
 */
#include "zel/txt/utf8/Codec8.h"

#include "zel/zdbg/LogCall.h"

namespace zel::txt::utf8
{

namespace
{

unsigned u8(char c) noexcept { return static_cast<unsigned char>(c); }

}  // namespace

// C0 and C1 could only start a two-byte form of a value below 0x80, and F5 upwards would start a
// value above U+10FFFF, so these bytes have no place in UTF-8.
bool Codec8::is_valid_utf8_byte(char c) noexcept
{
    return u8(c) != 0xC0 && u8(c) != 0xC1 && u8(c) < 0xF5;
}

bool Codec8::is_valid_utf8_lead_byte(char c) noexcept
{
    return u8(c) < 0x80 || (u8(c) >= 0xC2 && u8(c) <= 0xF4);
}

bool Codec8::is_valid_utf8_follow_byte(char c) noexcept { return (u8(c) & 0xC0) == 0x80; }

bool Codec8::is_char_single_byte(char c) noexcept { return u8(c) < 0x80; }

// Each length adds payload bits: 7, 11, 16, then 21, hence the limits 0x80, 0x800 and 0x10000. For
// a value out of range len is 0, which the terminating encode_char() relies on.
int Codec8::get_char_seq_len_ucs(int& len, Char c)
{
    if (c < 0 || c > unicode::CHAR_MAX_VALID)
    {
        len = 0;
        if (c < 0)
        {
            zdbg::log_write(zdbg::Debugger::Level_ERROR,
                            "get_char_seq_len_ucs(): character out of range (negative 0x%1X%)",
                            long(c));
        }
        else
        {
            zdbg::log_write(zdbg::Debugger::Level_ERROR,
                            "get_char_seq_len_ucs(): character out of range (0x%1X%)", long(c));
        }
        return Err_RANGE;
    }
    len = (c < 0x80) ? 1 : (c < 0x800) ? 2 : (c < 0x10000) ? 3 : 4;
    return Err_OK;
}

int Codec8::get_char_seq_len_utf(int& len, char c) noexcept
{
    const unsigned b = u8(c);
    if (b < 0x80) { len = 1; }
    else if (b >= 0xC2 && b <= 0xDF) { len = 2; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; }
    else
    {
        // A length of 1 even on failure lets a caller step over the bad byte instead of standing
        // still.
        len = 1;
        return Err_LEAD_BYTE;
    }
    return Err_OK;
}

int Codec8::encode_char(char* dst_ptr, Char c, int& len)
{
    const int ret = get_char_seq_len_ucs(len, c);
    if (ret != Err_OK) { return ret; }
    // Unsigned, so the shifts below work on plain bits. U+00E9 has length 2: 0xE9 >> 6 is 3,
    // giving C3, and the low six bits 0x29 give A9.
    const uint32_t u = uint32_t(c);
    switch (len)
    {
    case 1: dst_ptr[0] = char(u); break;
    case 2:
        dst_ptr[0] = char(0xC0 | (u >> 6));
        dst_ptr[1] = char(0x80 | (u & 0x3F));
        break;
    case 3:
        dst_ptr[0] = char(0xE0 | (u >> 12));
        dst_ptr[1] = char(0x80 | ((u >> 6) & 0x3F));
        dst_ptr[2] = char(0x80 | (u & 0x3F));
        break;
    default:
        dst_ptr[0] = char(0xF0 | (u >> 18));
        dst_ptr[1] = char(0x80 | ((u >> 12) & 0x3F));
        dst_ptr[2] = char(0x80 | ((u >> 6) & 0x3F));
        dst_ptr[3] = char(0x80 | (u & 0x3F));
        break;
    }
    return Err_OK;
}

int Codec8::encode_char(char* dst_ptr, Char c)
{
    int       len = 0;
    const int ret = encode_char(dst_ptr, c, len);
    // After a failure len is 0, so the zero lands on the first byte and the buffer still holds a
    // terminated string.
    dst_ptr[len]  = '\0';
    return ret;
}

int Codec8::encode_char(std::string& dst, Char c)
{
    char      seq[MAX_SEQ_LEN + 1];
    const int ret = encode_char(seq, c);
    if (ret == Err_OK) { dst = seq; }
    return ret;
}

// Stops at the first byte that does not fit. On Err_FOLLOW_BYTE len is the length announced by the
// lead byte, not the number of bytes read, and c holds a partial value.
int Codec8::decode_char(Char& c, const char* src_ptr, int& len)
{
    c                   = 0;
    len                 = 1;
    const unsigned lead = u8(src_ptr[0]);
    if (lead < 0x80)
    {
        c = Char(lead);
        return Err_OK;
    }
    if (get_char_seq_len_utf(len, src_ptr[0]) != Err_OK) { return Err_LEAD_BYTE; }
    // Shifting 0x7F by the length keeps only the payload of the lead byte: 0x1F, 0x0F or 0x07 for
    // 2, 3 or 4 bytes. For E2 82 AC c starts at 2, becomes 2 * 64 + 2 = 130, then 130 * 64 + 44 =
    // 8364, which is U+20AC.
    c = Char(lead & (0x7Fu >> len));
    for (int i = 1; i < len; ++i)
    {
        const unsigned b = u8(src_ptr[i]);
        if ((b & 0xC0) != 0x80)
        {
            zdbg::log_write(zdbg::Debugger::Level_ERROR,
                            "decode_char(): Byte index %1% of the %2%-byte UTF-8 sequence is "
                            "invalid (0x%3X%).",
                            i, len, int(b));
            return Err_FOLLOW_BYTE;
        }
        c = c * 64 + Char(b & 0x3F);
    }
    return Err_OK;
}

int Codec8::decode_char(Char& c, const char* src_ptr)
{
    int len = 0;
    return decode_char(c, src_ptr, len);
}

// Decodes by itself rather than through decode_char(), which would log each malformed sequence.
std::string Codec8::make_printable(const std::string& src)
{
    std::string res;
    res.reserve(src.size());
    size_t pos = 0;
    while (pos < src.size())
    {
        const unsigned lead = u8(src[pos]);
        if (lead < 0x80)
        {
            res += (lead < 0x20 || lead == 0x7F) ? '?' : src[pos];
            ++pos;
            continue;
        }
        int  len     = 0;
        // The remaining size is compared before any following byte is read, so a sequence cut off
        // by the end of the string counts as malformed.
        bool ok_flag = get_char_seq_len_utf(len, src[pos]) == Err_OK && len > 1 &&
                       size_t(len) <= src.size() - pos;
        Char c = ok_flag ? Char(lead & (0x7Fu >> len)) : 0;
        for (int i = 1; ok_flag && i < len; ++i)
        {
            const unsigned b = u8(src[pos + size_t(i)]);
            ok_flag          = (b & 0xC0) == 0x80;
            c                = c * 64 + Char(b & 0x3F);
        }
        if (!ok_flag)
        {
            res += '?';
            // Only one byte is skipped, so the bytes after it are judged afresh: E2 41 gives "?A",
            // and the letter is not lost.
            ++pos;
            continue;
        }
        // A well-formed C1 control gives a single '?' for its two bytes: C2 9B decodes to 0x9B and
        // is replaced whole.
        if (c >= 0x80 && c <= 0x9F) { res += '?'; }
        else { res.append(src, pos, size_t(len)); }
        pos += size_t(len);
    }
    return res;
}

int Codec8::check_char_valid(const char* src_ptr)
{
    Char c = 0;
    return decode_char(c, src_ptr);
}

int Codec8::check_string_valid(const char* src_ptr)
{
    while (*src_ptr != '\0')
    {
        Char      c   = 0;
        int       len = 0;
        const int ret = decode_char(c, src_ptr, len);
        if (ret != Err_OK) { return ret; }
        // A successful decode has seen len bytes, none of them a terminator inside a longer
        // sequence, so this step cannot jump over the end of the text.
        src_ptr += len;
    }
    return Err_OK;
}

// Checks up to the first zero byte, even when the string holds more after it.
int Codec8::check_string_valid(const std::string& src) { return check_string_valid(src.c_str()); }

}  // namespace zel::txt::utf8
