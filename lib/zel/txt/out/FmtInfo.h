/*
 * Holds the formatting options of one placeholder, with defaults that apply when an option is
 * absent. parse_options() fills the fields through a ParserState that lives for that one call, and
 * the renderers then read them through the getters. Parsing does not reset the fields first, so a
 * second call on the same object adds to the earlier options.
 */
#pragma once

namespace zel::txt::out
{

// Options of one placeholder, parsed from the text between its number and its closing '%'.
class FmtInfo
{
public:
    // AUTO leaves the choice to ArgFloat, which decides by the size of the value.
    enum FloatMode : long
    {
        FloatMode_AUTO  = 0,
        FloatMode_FIXED = 1,
        FloatMode_SCI   = 2
    };

    // Stands for no limit. Renderers can still compare widths with it directly, but must test
    // has_max_len() before filling, or they would pad to this length.
    static constexpr long NO_MAX_LEN = 2147483647;

    // Cursor over the option text plus the parameters it may refer to. It borrows both arrays, and
    // the text is bounded by _len, so it needs no terminating null.
    class ParserState
    {
    public:
        ParserState(const char* txt_ptr, long len, const long* param_arr, long nbr_param) noexcept
            : _txt_ptr(txt_ptr), _len(len), _param_arr(param_arr), _nbr_param(nbr_param)
        {
        }

        const char* _txt_ptr    = nullptr;
        long        _len        = 0;
        const long* _param_arr  = nullptr;
        long        _nbr_param  = 0;
        int         _err        = 0;
        // Index from 0 of the parameter the next '!' takes; a '$' followed by a literal index does
        // not move it.
        long        _next_param = 0;
        long        _pos        = 0;
    };

    virtual ~FmtInfo() = default;

    // 0 when the whole text was read, -1 when an option failed (earlier fields stay set).
    int parse_options(const char* txt_ptr, long len, const long* param_arr,
                      long nbr_param) noexcept;

    long      get_max_len() const noexcept { return _max_len; }
    bool      has_max_len() const noexcept { return _max_len != NO_MAX_LEN; }
    long      get_base() const noexcept { return _base; }
    long      get_nbr_decimals() const noexcept { return _nbr_decimals; }
    long      get_group_size() const noexcept { return _group_size; }
    long      get_exp_size() const noexcept { return _exp_size; }
    long      get_justify_mode() const noexcept { return _justify_mode; }
    FloatMode get_float_mode() const noexcept { return _float_mode; }
    long      get_case_mode() const noexcept { return _case_mode; }
    long      get_sign_mode() const noexcept { return _sign_mode; }
    char      get_whitespace() const noexcept { return _whitespace; }
    bool      has_zero_trail() const noexcept { return _zero_trail_flag; }
    bool      is_truncated() const noexcept { return _truncated_flag; }

protected:
    long parse_parameter(ParserState& ps) noexcept;
    long parse_number(ParserState& ps) noexcept;
    // Looks at the next character without consuming it, so optional numbers can be detected.
    bool is_parameter(const ParserState& ps) const noexcept;
    void parse_max_length_option(ParserState& ps) noexcept;
    void parse_nbr_decimals_option(ParserState& ps) noexcept;
    void parse_group_size_option(ParserState& ps) noexcept;
    void parse_whitespace_option(ParserState& ps) noexcept;
    void parse_fp_disp_mode_option(ParserState& ps, FloatMode mode) noexcept;

private:
    long      _max_len         = NO_MAX_LEN;
    long      _base            = 10;
    // Upper limit for the decimals printed; in automatic mode it also sets how small a value may
    // be before scientific notation is used.
    long      _nbr_decimals    = 6;
    // Digits per group, 0 for none. In scientific notation the exponent is also a multiple of it.
    long      _group_size      = 0;
    // Minimum number of exponent digits; shorter exponents get leading zeros.
    long      _exp_size        = 0;
    long      _justify_mode    = 0;  // 0 none, 1 right, 2 centred, 3 left and padded
    FloatMode _float_mode      = FloatMode_AUTO;
    long      _case_mode       = 0;  // 0 as is, 1 upper, 2 lower
    long      _sign_mode       = 0;  // 0 negatives only, 1 '-' or blank, 2 '-' or '+'
    char      _whitespace      = ' ';
    // When false, zeros at the end of the decimals are dropped, and the point too if no decimals
    // remain.
    bool      _zero_trail_flag = false;
    // When true, digits past the last printed one are cut off instead of rounded.
    bool      _truncated_flag  = false;
};

}  // namespace zel::txt::out
