/*
 * Prints and scans the sensitivity as a percentage through the shared percent helpers, while the
 * value itself stays a fraction.
 */
#include "mppi/malv/param/ParamMKbdSensit.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

namespace mppi
{

void ParamMKbdSensit::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Malvarin Kbd Sens", max_len);
}

void ParamMKbdSensit::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamMKbdSensit::do_print_val(char* txt_0, long max_len, double val) const
{
    print_percent_signed(txt_0, max_len, val);
}

double ParamMKbdSensit::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // The bounds are natural values, so 1.0 stands for 100 %.
    return scan_percent(txt_0, ok_flag, 0.0, 1.0);
}

}  // namespace mppi
