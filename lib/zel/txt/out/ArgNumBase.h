#pragma once

#include "zel/txt/out/ArgBase.h"

namespace zel::txt::out
{

// Filling, sign and digit grouping shared by the integer and floating-point renderers.
class ArgNumBase : public ArgBase
{
public:
    using ArgBase::ArgBase;

    virtual long get_nbr_displayed_chars() const = 0;
    virtual void print_number_sign()             = 0;
    // Prints n digits from position pos down.
    virtual void print_digit_sequence(long pos, long n) = 0;

    long conv_nbr_digits_to_nbr_char(long nbr_digits) const noexcept;
    long conv_nbr_char_to_nbr_digits(long nbr_char) const noexcept;
    void format_filler() noexcept;
    void print_pre_fill(long nbr_digits);
    void print_pre_fill_and_sign(long nbr_digits);
    // Prints count digits from position count + offset down, grouped when a group size is set.
    void print_positive_integer(long count, long offset);
    void print_post_fill();

protected:
    // One digit value as a character, cased by the options.
    char conv_digit(long d) const noexcept;

    long _nbr_fill_pre   = 0;
    long _nbr_fill_post  = 0;
    char _fill_char_pre  = ' ';
    char _fill_char_post = ' ';
};

}  // namespace zel::txt::out
