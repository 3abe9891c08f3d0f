/*
 * Shared set-up, unit and text of the band parameters that run from 0 to 1, shown as 0 to 100
 * percent.
 */
#include "zd_lib/param/ParamVoicePercent.h"

#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"
#include "zd_lib/param/ParamTextFnc.h"

namespace zd_lib
{

void ParamVoicePercent::init(double val_nat, int category, int band)
{
    init_band_mod(val_nat, category, band, *this);
}

void ParamVoicePercent::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamVoicePercent::do_print_val(char* txt_0, long max_len, double val) const
{
    // No cut here: 0.125 prints as "12.5".
    print_num_cut(txt_0, max_len, "%.1f", 100 * val, -1);
}

double ParamVoicePercent::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // The bounds are natural values, not percentages.
    return mppi::scan_percent(txt_0, ok_flag, 0.0, 1.0);
}

}  // namespace zd_lib
