#pragma once

#include "zel/txt/unicode/Char.h"

#include <string>

namespace zel::txt::utf8
{

// UTF-8 encoding, decoding and validation. Stateless; any thread.
class Codec8
{
public:
    using Char = unicode::Char;

    enum Err
    {
        Err_OK          = 0,
        Err_FOLLOW_BYTE = -3493,  // a byte after the lead byte is not 10xxxxxx
        Err_LEAD_BYTE   = -3496,  // 0x80 to 0xC1, or 0xF5 and above
        Err_RANGE       = -3497   // code point negative or above U+10FFFF
    };

    static constexpr int MAX_SEQ_LEN = 4;

    static bool is_valid_utf8_byte(char c) noexcept;
    static bool is_valid_utf8_lead_byte(char c) noexcept;
    static bool is_valid_utf8_follow_byte(char c) noexcept;
    static bool is_char_single_byte(char c) noexcept;

    static int get_char_seq_len_ucs(int& len, Char c);
    static int get_char_seq_len_utf(int& len, char c) noexcept;

    // 1 to 4 bytes, no terminator; nothing written and len 0 on error.
    static int encode_char(char* dst_ptr, Char c, int& len);
    // Up to 5 bytes with the terminating zero; only the zero on error.
    static int encode_char(char* dst_ptr, Char c);
    // Replaces the content; unchanged on error. U+0000 gives an empty string.
    static int encode_char(std::string& dst, Char c);

    // Reads no byte past the first bad one (the terminator included).
    static int decode_char(Char& c, const char* src_ptr, int& len);
    static int decode_char(Char& c, const char* src_ptr);

    // Outside text made safe for a terminal or a line-based record: each control character
    // (C0, DEL and the C1 range, CSI among them) and each byte of a malformed sequence becomes
    // '?'; everything else is kept. Logs nothing.
    static std::string make_printable(const std::string& src);

    static int check_char_valid(const char* src_ptr);
    static int check_string_valid(const char* src_ptr);
    static int check_string_valid(const std::string& src);
};

}  // namespace zel::txt::utf8
