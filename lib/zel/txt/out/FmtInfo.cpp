/*
 * Reads the option text of a placeholder from left to right, one letter per option, and stores the
 * results in the fields that the renderers query. Letters that take a number hand over to
 * parse_parameter(), which accepts a literal or a reference into the parameter array. All helpers
 * share one ParserState: each advances the position past what it used, and the first error stops
 * the loop. For example, "rw0m8" means right-justified, filled with zeros, 8 columns wide.
 */
#include "zel/txt/out/FmtInfo.h"

namespace zel::txt::out
{

namespace
{

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

char to_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

int FmtInfo::parse_options(const char* txt_ptr, long len, const long* param_arr,
                           long nbr_param) noexcept
{
    ParserState ps(txt_ptr, len, param_arr, nbr_param);
    while (ps._err == 0 && ps._pos < ps._len)
    {
        const char c = ps._txt_ptr[ps._pos];
        ++ps._pos;
        // Option letters work in either case; only the base letters give the case a meaning, so
        // 255 prints as "ff" with x and "FF" with X.
        switch (to_lower(c))
        {
        case '+': _sign_mode = 2; break;
        case '-': _sign_mode = 1; break;
        case 'b':
            _base      = 2;
            _case_mode = (c == 'B') ? 1 : 2;
            break;
        case 'd':
            _base      = 10;
            _case_mode = (c == 'D') ? 1 : 2;
            break;
        case 'x':
            _base      = 16;
            _case_mode = (c == 'X') ? 1 : 2;
            break;
        case 'l': _justify_mode = 0; break;
        case 'r': _justify_mode = 1; break;
        case 'c': _justify_mode = 2; break;
        case 'k': _justify_mode = 3; break;
        case 'm': parse_max_length_option(ps); break;
        case 'p': parse_nbr_decimals_option(ps); break;
        case 's': parse_group_size_option(ps); break;
        case 'w': parse_whitespace_option(ps); break;
        case 'f': _float_mode = FloatMode_FIXED; break;
        case 'e': parse_fp_disp_mode_option(ps, FloatMode_SCI); break;
        case 'g': parse_fp_disp_mode_option(ps, FloatMode_AUTO); break;
        case 'o': _zero_trail_flag = false; break;
        case 'v': _zero_trail_flag = true; break;
        case 't': _truncated_flag = true; break;
        default: break;  // not an option: skipped
        }
    }
    return ps._err;
}

bool FmtInfo::is_parameter(const ParserState& ps) const noexcept
{
    if (ps._pos >= ps._len) { return false; }
    const char c = ps._txt_ptr[ps._pos];
    return is_digit(c) || c == '!' || c == '$';
}

long FmtInfo::parse_number(ParserState& ps) noexcept
{
    long val = 0;
    while (ps._pos < ps._len && is_digit(ps._txt_ptr[ps._pos]))
    {
        // Checked before multiplying: the largest result is 214748363 * 10 + 9 = 2147483639, which
        // fits a 32-bit long and stays below NO_MAX_LEN.
        if (val >= 214748364)
        {
            ps._err = -1;
            return 0;
        }
        val = val * 10 + (ps._txt_ptr[ps._pos] - '0');
        ++ps._pos;
    }
    return val;
}

long FmtInfo::parse_parameter(ParserState& ps) noexcept
{
    if (!is_parameter(ps))
    {
        ps._err = -1;
        return 0;
    }
    const char c = ps._txt_ptr[ps._pos];
    if (c == '!')
    {
        ++ps._pos;
        if (ps._next_param >= ps._nbr_param)
        {
            ps._err = -1;
            return 0;
        }
        // Each '!' uses up one parameter, so successive ones walk through the array.
        return ps._param_arr[ps._next_param++];
    }
    if (c == '$')
    {
        ++ps._pos;
        // The index is itself a parameter, counted from 1. With parameters 2 and 4, "$2" gives 4,
        // and so does an initial "$!", which reads 2 and uses it as the index.
        const long idx = parse_parameter(ps);
        if (ps._err != 0) { return 0; }
        if (idx < 1 || idx > ps._nbr_param)
        {
            ps._err = -1;
            return 0;
        }
        return ps._param_arr[idx - 1];
    }
    return parse_number(ps);
}

void FmtInfo::parse_max_length_option(ParserState& ps) noexcept
{
    const long v = parse_parameter(ps);
    // A negative length, possible through a parameter, becomes 0. On an error the field keeps its
    // former value.
    if (ps._err == 0) { _max_len = (v < 0) ? 0 : v; }
}

void FmtInfo::parse_nbr_decimals_option(ParserState& ps) noexcept
{
    const long v = parse_parameter(ps);
    if (ps._err == 0) { _nbr_decimals = (v < 0) ? 0 : v; }
}

void FmtInfo::parse_group_size_option(ParserState& ps) noexcept
{
    const long v = parse_parameter(ps);
    if (ps._err == 0) { _group_size = (v < 0) ? 0 : v; }
}

void FmtInfo::parse_whitespace_option(ParserState& ps) noexcept
{
    if (ps._pos >= ps._len)
    {
        ps._err = -1;
        return;
    }
    // The character after 'w' is taken as it is, even if it is a digit or an option letter.
    _whitespace = ps._txt_ptr[ps._pos];
    ++ps._pos;
}

void FmtInfo::parse_fp_disp_mode_option(ParserState& ps, FloatMode mode) noexcept
{
    _float_mode = mode;
    _exp_size   = 0;
    // The exponent size is optional here, so a missing number is no error, unlike for the length,
    // decimals and group options.
    if (is_parameter(ps))
    {
        const long v = parse_parameter(ps);
        // Not clamped: ArgFloat uses the larger of this and the digits needed, so a negative size
        // acts like 0.
        if (ps._err == 0) { _exp_size = v; }
    }
}

}  // namespace zel::txt::out
