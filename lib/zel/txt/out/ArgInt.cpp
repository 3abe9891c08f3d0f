/*
 * Prints a signed 64-bit integer in the base of the placeholder. The value is measured first, then
 * split into an array of digits; the base class then arranges fill, sign and groups, calling back
 * print_number_sign() and print_digit_sequence() for the characters. A value wider than the
 * maximum length is replaced by '#' marks.
 */
#include "zel/txt/out/ArgInt.h"

namespace zel::txt::out
{

int ArgInt::log_int(const long long& val, int base) noexcept
{
    int       n = 0;
    long long q = val / base;
    // Division truncates towards zero, so negative values end the loop too. 0 gives 0, and 255 in
    // base 16 gives 1.
    while (q != 0)
    {
        q /= base;
        ++n;
    }
    return n;
}

void ArgInt::print(const long long& val)
{
    evaluate_format_and_size(val);
    compute_digits();
    if (is_displayable()) { print_value(); }
    else { print_not_displayable_value(); }
}

void ArgInt::evaluate_format_and_size(const long long& val) noexcept
{
    set_displayable(true);
    const FmtInfo& fmt = use_fmt();
    _val               = val;
    _base              = fmt.get_base();
    if (_base < 2) { _base = 10; }
    _nbr_digits = log_int(val, int(_base)) + 1;

    _sign           = (val > 0) ? 1 : ((val < 0) ? -1 : 0);
    _nbr_sign_chars = 0;
    _sign_char      = ' ';
    switch (fmt.get_sign_mode())
    {
    case 0:
        if (val < 0)
        {
            _nbr_sign_chars = 1;
            _sign_char      = '-';
        }
        break;
    case 1:
        _nbr_sign_chars = 1;
        _sign_char      = (val < 0) ? '-' : ' ';
        break;
    default:
        _nbr_sign_chars = 1;
        _sign_char      = (val < 0) ? '-' : '+';
        break;
    }
    if (get_nbr_displayed_chars() > fmt.get_max_len()) { set_displayable(false); }
    format_filler();
}

long ArgInt::get_nbr_displayed_chars() const
{
    return _nbr_sign_chars + conv_nbr_digits_to_nbr_char(_nbr_digits);
}

void ArgInt::compute_digits() noexcept
{
    long long v = _val;
    for (long i = 0; i < _nbr_digits; ++i)
    {
        const long long r = v % _base;
        // The remainder takes the sign of the value, so each digit is negated by itself: -37 gives
        // 7, then 3. Negating the whole value would overflow for the smallest 64-bit integer.
        _digit_arr[i]     = uint8_t(r < 0 ? -r : r);
        v /= _base;
    }
}

void ArgInt::print_value()
{
    print_pre_fill_and_sign(_nbr_digits);
    // Offset -1 makes the first position count - 1, the most significant entry of the array.
    print_positive_integer(_nbr_digits, -1);
    print_post_fill();
}

void ArgInt::print_number_sign()
{
    if (_nbr_sign_chars > 0) { use_output().print_char(_sign_char); }
}

void ArgInt::print_digit_sequence(long pos, long n)
{
    for (long i = 0; i < n; ++i, --pos)
    {
        const long d = (pos >= 0 && pos < _nbr_digits) ? _digit_arr[pos] : 0;
        use_output().print_char(conv_digit(d));
    }
}

}  // namespace zel::txt::out
