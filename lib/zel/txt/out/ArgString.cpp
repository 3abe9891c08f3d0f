/*
 * Prints a C string padded or cut to the maximum length. The text is measured, then the
 * justification decides both where the fill goes and which part of a long text survives, and the
 * case mode picks the loop that prints it.
 */
#include "zel/txt/out/ArgString.h"

#include <cstring>

namespace zel::txt::out
{

void ArgString::print(const char* const& txt_ptr)
{
    evaluate_format_and_size(txt_ptr);
    // Needs _len and _nbr_printed from the call before, and may move _first.
    format_filler();
    print_value();
}

void ArgString::evaluate_format_and_size(const char* txt_ptr) noexcept
{
    set_displayable(true);
    // A null pointer prints as an empty text, so the field still gets its fill.
    _txt_ptr           = (txt_ptr != nullptr) ? txt_ptr : "";
    _len               = long(std::strlen(_txt_ptr));
    const FmtInfo& fmt = use_fmt();
    _nbr_printed       = (fmt.get_max_len() < _len) ? fmt.get_max_len() : _len;
    _first             = 0;
}

void ArgString::format_filler() noexcept
{
    _nbr_fill_pre      = 0;
    _nbr_fill_post     = 0;
    _fill_char_pre     = ' ';
    const FmtInfo& fmt = use_fmt();
    if (!fmt.has_max_len()) { return; }
    // Never negative, as _nbr_printed is at most the maximum length. At least one of free and cut
    // is 0.
    const long free = fmt.get_max_len() - _nbr_printed;
    const long cut  = _len - _nbr_printed;
    switch (fmt.get_justify_mode())
    {
    case 1:
        _nbr_fill_pre  = free;
        _fill_char_pre = fmt.get_whitespace();
        // Right justification keeps the end of the text: "abcdef" in 4 columns prints "cdef".
        // Centred it prints "bcde", and in the other modes "abcd".
        _first         = cut;
        break;
    case 2:
        _nbr_fill_pre  = free / 2;
        _nbr_fill_post = free - free / 2;
        _first         = cut / 2;
        break;
    case 3: _nbr_fill_post = free; break;
    default: break;
    }
}

void ArgString::print_value()
{
    print_repeat(_fill_char_pre, _nbr_fill_pre);
    switch (use_fmt().get_case_mode())
    {
    case 1: print_string_upper(); break;
    case 2: print_string_lower(); break;
    default: print_string(); break;
    }
    print_repeat(_fill_char_post, _nbr_fill_post);
}

void ArgString::print_string()
{
    for (long i = 0; i < _nbr_printed; ++i) { use_output().print_char(_txt_ptr[_first + i]); }
}

void ArgString::print_string_upper()
{
    for (long i = 0; i < _nbr_printed; ++i)
    {
        // Only the letters a to z change; other bytes, such as those of a UTF-8 sequence, pass
        // through unchanged.
        const char c = _txt_ptr[_first + i];
        use_output().print_char((c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c);
    }
}

void ArgString::print_string_lower()
{
    for (long i = 0; i < _nbr_printed; ++i)
    {
        const char c = _txt_ptr[_first + i];
        use_output().print_char((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
    }
}

}  // namespace zel::txt::out
