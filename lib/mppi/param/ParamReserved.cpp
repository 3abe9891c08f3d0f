#include "mppi/param/ParamReserved.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

void ParamReserved::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Reserved", max_len);
}

void ParamReserved::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

void ParamReserved::do_print_val(char* txt_0, long max_len, double val) const
{
    char tmp_0[64];
    basic::print_float(tmp_0, val, 6);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double ParamReserved::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    double val = 0;
    // "nan" and "inf" scan as numbers but name no value: refused like text without a number.
    if (basic::sscanf_c(txt_0, "%lf", &val) != 1 || !std::isfinite(val)) { return 0; }
    ok_flag = true;
    return std::clamp(val, 0.0, 1.0);
}

}  // namespace mppi
