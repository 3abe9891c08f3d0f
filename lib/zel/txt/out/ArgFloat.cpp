/*
 * Lays out a floating-point value and prints it digit by digit. print() first has
 * evaluate_format_and_size() choose the notation, round, and count the characters of each part,
 * and only then emits anything, so a value that does not fit becomes '#' marks without partial
 * output. The layout fields are state that the print methods only read. Digits are addressed by
 * position, 0 being the units and -1 the first decimal, and compute_dig_at() fetches them from the
 * engine, which runs from the leading digit downwards.
 */
#include "zel/txt/out/ArgFloat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zel::txt::out
{

namespace
{

// Significant bits of a finite non-zero double: 53, or fewer for a subnormal.
long get_precision(double x) noexcept
{
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    if (((bits >> 52) & 0x7FF) != 0) { return 53; }
    const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    // A subnormal has no implicit leading bit, so its precision is the place of its highest set
    // bit: frac = 5 has 61 leading zeros and gives 3 bits.
    return (frac == 0) ? 0 : 64 - __builtin_clzll(frac);
}

long count_digits(long val, long base) noexcept
{
    long n = 1;
    while (val >= base)
    {
        val /= base;
        ++n;
    }
    return n;
}

}  // namespace

void ArgFloat::print(const long double& val)
{
    set_displayable(true);
    evaluate_format_and_size(val);
    if (is_displayable()) { print_value(); }
    else { print_not_displayable_value(); }
}

void ArgFloat::load_engine(const Num& mag, long precision)
{
    _engine.set_value(mag, precision);
    _engine.set_base(_base);
    _engine.prepare();
    // _digit_pos must always name the position of the digit the engine holds, and a started engine
    // holds the leading one.
    _digit_pos = get_exp();
    _engine.start();
}

void ArgFloat::load_engine(double mag)
{
    Num m;
    m.from_dbl(mag);
    load_engine(m, get_precision(mag));
}

void ArgFloat::evaluate_format_and_size(const long double& val)
{
    const FmtInfo& fmt = use_fmt();
    // From here on the value has double precision; any further long double bits are dropped.
    const double   x   = double(val);
    _sign              = (x > 0) ? 1 : ((x < 0) ? -1 : 0);
    _nbr_sign_chars    = (fmt.get_sign_mode() != 0 || x < 0) ? 1 : 0;
    double mag         = std::fabs(x);
    _base              = fmt.get_base();
    if (_base < 2) { _base = 10; }

    _zero_flag = !(x != 0);
    if (!_zero_flag) { load_engine(mag); }

    _nbr_decimals = 0;
    // Rounding can carry into a new leading digit and change the layout, hence a second pass. With
    // 6 decimals, 9.9999999 has exponent 0; adding 0.0000005 gives 10.0000004 with exponent 1, so
    // the second pass counts two integer digits. It leaves before the rounding step, which would
    // otherwise add the half unit twice.
    for (int pass = 0; pass < 2; ++pass)
    {
        find_display_format();
        format_exponent();
        format_mantissa_integer_part();
        if (is_displayable())
        {
            _nbr_decimals = fmt.get_nbr_decimals();
            if (_nbr_decimals > 0)
            {
                // The 1 is for the point. With a maximum length of 6, 3.14159265 has 1 mantissa
                // character, so 4 of the 6 default decimals remain.
                const long room = fmt.get_max_len() - _nbr_mant_chars - 1;
                if (room < _nbr_decimals) { _nbr_decimals = room; }
                if (_nbr_decimals < 0) { _nbr_decimals = 0; }
            }
        }
        if (_zero_flag || fmt.is_truncated() || pass > 0) { break; }

        // Round at the last printed position: add half a unit of it, then start again from
        // the double nearest to the sum.
        const long old_e = get_exp();
        Num        half  = Num::make_pow_int(int(_base), _exponent - _nbr_decimals);
        half.scale2_int(-1);
        Num sum;
        sum.from_dbl(mag);
        sum += half;
        const double rounded = sum.to_dbl();
        if (std::isinf(rounded))
        {
            // Past the largest double: keep the sum at double precision instead of failing.
            sum.round_to_dbl_prec();
            load_engine(sum, 53);
        }
        else
        {
            mag = rounded;
            load_engine(mag);
        }
        // With the same exponent the layout is the same, so the widths already counted hold for
        // the rounded digits.
        if (get_exp() == old_e) { break; }
    }

    if (!fmt.has_zero_trail() && _nbr_decimals > 0)
    {
        _nbr_decimals = _zero_flag ? 0 : get_decimal_trail_length();
    }
    if (_nbr_decimals == 0) { _point = 0; }
    format_filler();
}

// Zero counts as having its leading digit at the units place, because the engine is not loaded for
// it.
long ArgFloat::get_exp() const noexcept { return _zero_flag ? 0 : _engine.get_nbr_digits() - 1; }

void ArgFloat::find_display_format() noexcept
{
    const FmtInfo& fmt = use_fmt();
    switch (fmt.get_float_mode())
    {
    case FmtInfo::FloatMode_FIXED: _sci_flag = false; break;
    case FmtInfo::FloatMode_SCI: _sci_flag = true; break;
    default:
    {
        const long e = get_exp();
        // Automatic mode keeps fixed notation for exponents from minus the requested decimals up
        // to 9. Below that, the leading digit would lie past the last decimal.
        if (e > 9) { _sci_flag = true; }
        else { _sci_flag = (e < -fmt.get_nbr_decimals()); }
        break;
    }
    }
}

void ArgFloat::format_exponent() noexcept
{
    const FmtInfo& fmt  = use_fmt();
    _exponent           = 0;
    _nbr_exp_digits     = 0;
    _nbr_exp_sign_chars = 0;
    _exp_letter         = 'e';
    _exp_sign           = '+';
    if (!_sci_flag) { return; }
    long g = fmt.get_group_size();
    if (g < 1) { g = 1; }
    const long e = get_exp();
    long       q = e / g;
    // Division truncates towards zero, so a negative exponent is stepped down to the multiple
    // below it. In scientific mode with groups of 3, 0.00012 has e = -4, which gives q = -2 and
    // exponent -6; that leaves 3 integer digits and prints 120e-6.
    if (e % g != 0 && e < 0) { --q; }
    _exponent           = q * g;
    _nbr_exp_sign_chars = (_exponent < 0 || fmt.get_sign_mode() != 0) ? 1 : 0;
    _exp_sign           = (_exponent < 0) ? '-' : '+';
    const long nd       = count_digits((_exponent < 0) ? -_exponent : _exponent, _base);
    _nbr_exp_digits     = (fmt.get_exp_size() > nd) ? fmt.get_exp_size() : nd;
    if (fmt.get_case_mode() == 1) { _exp_letter = 'E'; }
}

void ArgFloat::format_mantissa_integer_part() noexcept
{
    const FmtInfo& fmt = use_fmt();
    _sign_char         = (_sign < 0) ? '-' : ((fmt.get_sign_mode() == 2) ? '+' : ' ');
    const long e       = get_exp();
    if (_sci_flag) { _nbr_int_digits = e - _exponent + 1; }
    else { _nbr_int_digits = (e < 0) ? 1 : e + 1; }
    _point     = (fmt.get_nbr_decimals() >= 1) ? 1 : 0;
    long chars = _nbr_sign_chars + conv_nbr_digits_to_nbr_char(_nbr_int_digits);
    if (_sci_flag) { chars += _nbr_exp_sign_chars + _nbr_exp_digits + 1; }
    _nbr_mant_chars = chars;
    // The flag is only cleared here, and print() sets it again for the next value. Point and
    // decimals do not count against the limit because they can be cut down to nothing.
    if (chars > fmt.get_max_len()) { set_displayable(false); }
}

long ArgFloat::get_nbr_displayed_chars() const
{
    long n =
        _nbr_sign_chars + conv_nbr_digits_to_nbr_char(_nbr_int_digits) + _point + _nbr_decimals;
    if (_sci_flag) { n += _nbr_exp_sign_chars + _nbr_exp_digits + 1; }
    return n;
}

long ArgFloat::compute_dig_at(int pos, bool& valid_flag)
{
    valid_flag = true;
    if (_zero_flag)
    {
        valid_flag = false;
        return 0;
    }
    const long e = get_exp();
    if (pos > e) { return 0; }
    // The engine only steps downwards, so a higher position means starting again from the leading
    // digit. This happens when get_decimal_trail_length() has read the decimals before
    // print_value() asks for the integer part.
    if (pos > _digit_pos)
    {
        _engine.start();
        _digit_pos = e;
    }
    while (pos < _digit_pos)
    {
        if (_engine.is_done()) { _engine.invalidate_digit(); }
        else { _engine.iterate_internal(); }
        --_digit_pos;
    }
    if (_engine.get_digit_index() >= 0) { return _engine.get_digit(); }
    valid_flag = false;
    return 0;
}

long ArgFloat::compute_dig_at(int pos)
{
    bool valid_flag = true;
    return compute_dig_at(pos, valid_flag);
}

long ArgFloat::get_decimal_trail_length()
{
    long last = 0;
    for (long i = 1; i <= _nbr_decimals; ++i)
    {
        bool       valid_flag = true;
        const long d          = compute_dig_at(int(_exponent - i), valid_flag);
        // After the last generated digit only zeros follow, so the search can stop. Zeros ahead of
        // the leading digit, as in 0.05, are valid and do not stop it.
        if (!valid_flag) { break; }
        if (d != 0) { last = i; }
    }
    return last;
}

void ArgFloat::print_value()
{
    print_pre_fill_and_sign(_nbr_int_digits);
    // The first position is count + _exponent - 1: in scientific notation, 3 digits at exponent -6
    // start at -4, the leading digit.
    print_positive_integer(_nbr_int_digits, _exponent - 1);
    if (_point != 0)
    {
        use_output().print_char('.');
        print_digit_sequence(_exponent - 1, _nbr_decimals);
    }
    if (_sci_flag)
    {
        use_output().print_char(_exp_letter);
        if (_nbr_exp_sign_chars > 0) { use_output().print_char(_exp_sign); }
        print_exponent();
    }
    print_post_fill();
}

void ArgFloat::print_exponent()
{
    long       mag = (_exponent < 0) ? -_exponent : _exponent;
    const long nd  = count_digits(mag, _base);
    for (long i = nd; i < _nbr_exp_digits; ++i) { use_output().print_char('0'); }
    long div = 1;
    for (long i = 1; i < nd; ++i) { div *= _base; }
    // div starts at the weight of the top digit, so 120 is printed with div 100, 10 and 1. For 0,
    // nd is 1 and a single '0' comes out.
    for (; div > 0; div /= _base)
    {
        use_output().print_char(conv_digit(mag / div));
        mag %= div;
    }
}

void ArgFloat::print_number_sign()
{
    if (_nbr_sign_chars > 0) { use_output().print_char(_sign_char); }
}

void ArgFloat::print_digit_sequence(long pos, long n)
{
    for (long i = 0; i < n; ++i, --pos)
    {
        use_output().print_char(conv_digit(compute_dig_at(int(pos))));
    }
}

}  // namespace zel::txt::out
