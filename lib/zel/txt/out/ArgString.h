/*
 * String renderer that works on the caller's characters without copying them, so the text must
 * stay alive during print().
 */
#pragma once

#include "zel/txt/out/ArgBase.h"

namespace zel::txt::out
{

class ArgString : public ArgBase
{
public:
    using ArgBase::ArgBase;

    void print(const char* const& txt_ptr);

protected:
    void evaluate_format_and_size(const char* txt_ptr) noexcept;
    void format_filler() noexcept;
    void print_value();
    void print_string();
    void print_string_upper();
    void print_string_lower();

private:
    const char* _txt_ptr        = "";
    long        _len            = 0;
    // Index of the first character printed; above 0 only when justification cuts the start of the
    // text.
    long        _first          = 0;
    long        _nbr_printed    = 0;
    long        _nbr_fill_pre   = 0;
    long        _nbr_fill_post  = 0;
    char        _fill_char_pre  = ' ';
    char        _fill_char_post = ' ';
};

}  // namespace zel::txt::out
