/*
 * Converts the envelope's bipolar sub-parameters to and from percent text, with natural values in
 * -1..+1. The sustain level replaces both text conversions but inherits the unit.
 */
#include "mppi/mod/ParamAdsr.h"

#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

namespace mppi
{

void ParamAdsrBipolar::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamAdsrBipolar::do_print_val(char* txt_0, long max_len, double val) const
{
    print_percent_signed(txt_0, max_len, val);
}

double ParamAdsrBipolar::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    ok_flag = false;  // refused even when the caller left the flag raised
    // The limits are natural values, not percentages: full scale is 1.0, shown as 100 %.
    return scan_percent(txt_0, ok_flag, -1.0, 1.0);
}

void ParamAdsrSusLvl::do_print_val(char* txt_0, long max_len, double val) const
{
    print_percent_cut(txt_0, max_len, val, "%.1f", 5);
}

double ParamAdsrSusLvl::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_hundredths(txt_0, ok_flag, -1.0, 1.0);
}

}  // namespace mppi
