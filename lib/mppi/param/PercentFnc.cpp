/*
 * Converts between fractions and percent texts, formatting through a local buffer before the cut
 * and the copy, and clamping what is read.
 */
#include "mppi/param/PercentFnc.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

void print_percent_signed(char* txt_0, long max_len, double val)
{
    // A negative limit turns the character cut off.
    print_percent_cut(txt_0, max_len, val, "%+3.2f", -1);
}

void print_percent_cut(char* txt_0, long max_len, double val, const char* fmt_0, int max_nbr_char)
{
    // The largest double has 309 digits before the point, so two decimals still fit.
    char tmp_0[400];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    basic::snprintf_c(tmp_0, sizeof(tmp_0), fmt_0, 100 * val);  // fmt_0 is always a literal
#pragma GCC diagnostic pop
    // The cut counts characters, not digits: "+12.50" cut to 4 leaves "+12.".
    if (max_nbr_char >= 0 && max_nbr_char < int(sizeof(tmp_0))) { tmp_0[max_nbr_char] = '\0'; }
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

namespace
{

// "%lf" also reads "nan", which no clamp can bring into range: such a text is no number.
bool scan_number(const char* txt_0, double& val)
{
    return basic::sscanf_c(txt_0, "%lf", &val) == 1 && !std::isnan(val);
}

}  // namespace

double scan_percent(const char* txt_0, bool& ok_flag, double min_val, double max_val)
{
    double val = 0;
    if (!scan_number(txt_0, val)) { return 0; }
    // Set before the clamp, so an out-of-range number still counts as read: "250" with a maximum
    // of 1 returns 1.
    ok_flag = true;
    return std::clamp(val / 100, min_val, max_val);
}

double scan_hundredths(const char* txt_0, bool& ok_flag, double min_val, double max_val)
{
    double val = 0;
    if (!scan_number(txt_0, val)) { return 0; }
    ok_flag = true;
    // Not merged with scan_percent: 0.01 has no exact binary form, so the last bit may differ from
    // a division by 100.
    return std::clamp(val * 0.01, min_val, max_val);
}

}  // namespace mppi
