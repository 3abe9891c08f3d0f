/*
 * Integer renderer that keeps its digits in a fixed member array. evaluate_format_and_size() must
 * run before compute_digits(), which reads the value, base and digit count it stores, and
 * print_value() comes last.
 */
#pragma once

#include "zel/txt/out/ArgNumBase.h"

#include <cstdint>

namespace zel::txt::out
{

class ArgInt : public ArgNumBase
{
public:
    using ArgNumBase::ArgNumBase;

    void print(const long long& val);

    long get_nbr_displayed_chars() const override;
    void print_number_sign() override;
    void print_digit_sequence(long pos, long n) override;

    // Number of digits of val in base, minus 1.
    static int log_int(const long long& val, int base) noexcept;

protected:
    void evaluate_format_and_size(const long long& val) noexcept;
    void compute_digits() noexcept;
    void print_value();

private:
    static constexpr int MAX_DIGITS = 64;  // every 64-bit value in base 2

    // At least 1, so that zero still prints one digit.
    long    _nbr_digits            = 1;
    long    _sign                  = 0;
    long    _nbr_sign_chars        = 0;
    char    _sign_char             = ' ';
    int64_t _val                   = 0;
    long    _base                  = 10;
    uint8_t _digit_arr[MAX_DIGITS] = {};  // least significant first
};

}  // namespace zel::txt::out
