#pragma once

#include "zel/math/FloatMultiPrecPrint.h"
#include "zel/txt/out/ArgNumBase.h"

namespace zel::txt::out
{

// Floating-point renderer. Digits never come from binary floating-point arithmetic: the value is
// converted exactly and the shortest identifying digits are generated, then placed in fixed-point
// or scientific notation after rounding at the last printed position.
class ArgFloat : public ArgNumBase
{
public:
    using ArgNumBase::ArgNumBase;

    // Throws std::runtime_error for an infinity or a NaN.
    void print(const long double& val);

    long get_nbr_displayed_chars() const override;
    void print_number_sign() override;
    void print_digit_sequence(long pos, long n) override;

protected:
    using Num = math::FloatMultiPrec<4>;

    void evaluate_format_and_size(const long double& val);
    void find_display_format() noexcept;
    void format_exponent() noexcept;
    void format_mantissa_integer_part() noexcept;
    long compute_dig_at(int pos, bool& valid_flag);
    long compute_dig_at(int pos);
    long get_decimal_trail_length();
    long get_exp() const noexcept;  // position of the leading digit
    void print_value();
    void print_exponent();

private:
    void load_engine(double mag);
    void load_engine(const Num& mag, long precision);

    math::FloatMultiPrecPrint<4> _engine;
    long                         _nbr_int_digits     = 0;
    long                         _nbr_decimals       = 0;
    long                         _sign               = 0;
    long                         _nbr_sign_chars     = 0;
    long                         _point              = 0;
    char                         _sign_char          = ' ';
    long                         _exponent           = 0;
    long                         _nbr_exp_digits     = 0;
    long                         _nbr_exp_sign_chars = 0;
    char                         _exp_letter         = 'e';
    char                         _exp_sign           = '+';
    long                         _base               = 10;
    long                         _digit_pos          = 0;
    bool                         _sci_flag           = false;
    bool                         _zero_flag          = false;
    long                         _nbr_mant_chars = 0;  // everything but the point and the decimals
};

}  // namespace zel::txt::out
