/*
 * Names the limiter amount and prints it as a percentage or as a word.
 */
#include "engine/fx/ParamLimiterAmount.h"

#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

void ParamLimiterAmount::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Limiter Amount", max_len);
}

void ParamLimiterAmount::do_print_val(char* txt_0, long max_len, double val) const
{
    // 0.005 becomes 0.5 and prints "Off".
    if (100 * val < 1) { basic::strncpy_0(txt_0, "Off", max_len); }
    else { mppi::print_percent_cut(txt_0, max_len, val, "%3.2f", -1); }
}
