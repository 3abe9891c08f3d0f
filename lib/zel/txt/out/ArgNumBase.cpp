/*
 * Arranges the parts of a number: grouped digits, the fill on either side and the sign. The
 * derived class supplies the total width, the sign and the digits through virtual calls.
 * format_filler() must run once the derived class has its final widths and before printing,
 * because the print methods use the fill counts it stores.
 */
#include "zel/txt/out/ArgNumBase.h"

namespace zel::txt::out
{

long ArgNumBase::conv_nbr_digits_to_nbr_char(long nbr_digits) const noexcept
{
    const long g = use_fmt().get_group_size();
    // One blank separates two groups: 7 digits in groups of 3 take 7 + 6 / 3 = 9 characters.
    return (g >= 1) ? nbr_digits + (nbr_digits - 1) / g : nbr_digits;
}

long ArgNumBase::conv_nbr_char_to_nbr_digits(long nbr_char) const noexcept
{
    const long g = use_fmt().get_group_size();
    return (g >= 1) ? nbr_char % (g + 1) + g * (nbr_char / (g + 1)) : nbr_char;
}

void ArgNumBase::format_filler() noexcept
{
    _nbr_fill_pre      = 0;
    _nbr_fill_post     = 0;
    _fill_char_pre     = ' ';
    const FmtInfo& fmt = use_fmt();
    if (!fmt.has_max_len()) { return; }
    long free = fmt.get_max_len() - get_nbr_displayed_chars();
    if (free < 0) { free = 0; }
    switch (fmt.get_justify_mode())
    {
    case 1:
        _nbr_fill_pre  = free;
        _fill_char_pre = fmt.get_whitespace();
        break;
    case 2:
        _nbr_fill_pre  = free / 2;
        // When the free space is odd, the extra character goes to the right.
        _nbr_fill_post = free - free / 2;
        break;
    case 3: _nbr_fill_post = free; break;
    default: break;
    }
}

void ArgNumBase::print_pre_fill(long nbr_digits)
{
    const FmtInfo& fmt = use_fmt();
    const long     g   = fmt.get_group_size();
    if (g >= 1 && _fill_char_pre == '0' && fmt.get_justify_mode() == 1)
    {
        // The zero fill continues the digit grouping.
        const long total = _nbr_fill_pre + nbr_digits + (nbr_digits - 1) / g;
        for (long i = 1; i <= _nbr_fill_pre; ++i)
        {
            // total - i counts the characters still to come in the integer part, so blanks fall
            // where the grouping puts them. For 1234 in 9 columns with groups of 3, total is 9 and
            // the fill "0 00" gives "0 001 234".
            use_output().print_char(((total - i) % (g + 1) == g) ? ' ' : '0');
        }
        return;
    }
    print_repeat(_fill_char_pre, _nbr_fill_pre);
}

void ArgNumBase::print_pre_fill_and_sign(long nbr_digits)
{
    // A zero fill reads as part of the number, so the sign goes in front of it, as in -0042.
    // Otherwise the sign stays next to the digits.
    if (_fill_char_pre == '0')
    {
        print_number_sign();
        print_pre_fill(nbr_digits);
    }
    else
    {
        print_pre_fill(nbr_digits);
        print_number_sign();
    }
}

void ArgNumBase::print_positive_integer(long count, long offset)
{
    const long g = use_fmt().get_group_size();
    if (g < 1)
    {
        print_digit_sequence(count + offset, count);
        return;
    }
    long pos   = count + offset;
    long left  = count;
    // The short group comes first: 7 digits in groups of 3 print as runs of 1, 3 and 3.
    long first = count % g;
    if (first == 0) { first = g; }
    long run = first;
    while (left > 0)
    {
        if (left != count) { use_output().print_char(' '); }
        print_digit_sequence(pos, run);
        pos -= run;
        left -= run;
        run = g;
    }
}

void ArgNumBase::print_post_fill() { print_repeat(_fill_char_post, _nbr_fill_post); }

char ArgNumBase::conv_digit(long d) const noexcept
{
    char c = (d <= 9) ? char('0' + d) : char('A' + (d - 10));
    if (use_fmt().get_case_mode() == 2 && c >= 'A' && c <= 'Z') { c = char(c - 'A' + 'a'); }
    return c;
}

}  // namespace zel::txt::out
