// UTF-8 text from files and hosts: decoding never reads past the terminator. The decoder lets
// overlong forms and values above U+10FFFF through on purpose (the character tables map those to
// their default record), so the round trip is checked from the code point: every valid code point
// it yields encodes to a sequence that decodes back to it.
#include "zel/txt/utf8/Codec8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using zel::txt::utf8::Codec8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string txt(reinterpret_cast<const char*>(data), size);
    const char*       ptr = txt.c_str();
    Codec8::check_string_valid(txt);
    while (*ptr != '\0')
    {
        Codec8::Char c   = 0;
        int          len = 0;
        if (Codec8::decode_char(c, ptr, len) != Codec8::Err_OK || len <= 0)
        {
            ++ptr;  // skip the bad byte, as a lenient reader would
            continue;
        }
        if (c <= zel::txt::unicode::CHAR_MAX_VALID)
        {
            char         enc[Codec8::MAX_SEQ_LEN + 1] = {};
            int          enc_len                      = 0;
            Codec8::Char back                         = -1;
            int          back_len                     = 0;
            if (Codec8::encode_char(enc, c, enc_len) != Codec8::Err_OK ||
                Codec8::decode_char(back, enc, back_len) != Codec8::Err_OK || back != c ||
                back_len != enc_len || enc_len > len)
            {
                std::abort();
            }
        }
        ptr += len;
    }
    // Any 32-bit value: a code point is encoded or refused, never written past the sequence.
    if (size >= 4)
    {
        Codec8::Char c = 0;
        std::memcpy(&c, data, sizeof(c));
        std::string out;
        Codec8::encode_char(out, c);
    }
    return 0;
}
