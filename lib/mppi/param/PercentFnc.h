#pragma once

namespace mppi
{

// Percent texts of the parameters whose natural value is a fraction.

// "%+3.2f" of 100 * val: +100.00 for 1.0.
void print_percent_signed(char* txt_0, long max_len, double val);

// "fmt_0" of 100 * val (one double argument), cut to max_nbr_char characters, then copied with
// the caller's buffer size.
void print_percent_cut(char* txt_0, long max_len, double val, const char* fmt_0, int max_nbr_char);

// Reads one number, divides it by 100 and clamps it to [min_val, max_val]. When nothing can be
// read (or only "nan"), ok_flag stays as the caller set it and 0 is returned.
double scan_percent(const char* txt_0, bool& ok_flag, double min_val, double max_val);
// The same, multiplying by 0.01 instead of dividing by 100.
double scan_hundredths(const char* txt_0, bool& ok_flag, double min_val, double max_val);

}  // namespace mppi
