/*
 * Converts between ratios and percent text: 0.5 prints as +50.00, and "50" scans as 0.5.
 */
#include "mppi/PercentFnc.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>

namespace mppi
{

void print_percent_signed(char* txt_0, long max_len, double val)
{
    char tmp_0[400];
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%+3.2f", 100 * val);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double scan_percent(const char* txt_0, bool& ok_flag, double min_val, double max_val)
{
    double val = 0;
    // Text that doesn't start with a number returns 0 unclamped and leaves ok_flag as the caller
    // set it.
    if (basic::sscanf_c(txt_0, "%lf", &val) != 1) { return 0; }
    ok_flag = true;
    return std::clamp(val / 100, min_val, max_val);
}

}  // namespace mppi
