/*
 * Gives the global parameters their names, units and conversions between text and value. The
 * two-state switches share ParamSwitchBase, which prints and scans through the pair of texts its
 * subclass returns from use_name_list. ParamCutoffLinkMode extends the scan to numbers.
 */
#include "zd_lib/param/ParamFxGlobal.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"
#include "zd_lib/param/ParamTextFnc.h"

#include <algorithm>

namespace zd_lib
{

void ParamMasterVol::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Master Vol", max_len);
}

void ParamCutoffLinkVal::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamCutoffLinkVal::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Frq Lnk Rat", max_len);
}

void ParamCutoffLinkVal::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_cut(txt_0, max_len, val, "%3.2f", 5);
}

double ParamCutoffLinkVal::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // The limits are in the parameter's own range, where 1.0 is 100 %.
    return mppi::scan_percent(txt_0, ok_flag, -1.0, 1.0);
}

void ParamSwitchBase::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

// Both conversions round, so a value between the states lands on one of them: 0.7 becomes 1.
double ParamSwitchBase::denormalize_val(float val) const { return two_steps_n_to_d(val); }

float ParamSwitchBase::normalize_val(double val) const { return two_steps_d_to_n(val); }

void ParamSwitchBase::do_print_val(char* txt_0, long max_len, double val) const
{
    print_name_list(txt_0, max_len, val, use_name_list(), 2);
}

double ParamSwitchBase::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    const int index = find_name_in_txt(txt_0, use_name_list(), 2);
    // ok_flag is left untouched on failure, so the 0 returned here counts as a value only if the
    // flag says so.
    if (index < 0) { return 0; }
    ok_flag = true;
    return index;
}

// In each pair the position is the value, so swapping two texts would swap the meaning of the
// states. The scan tries the first text before the second.
const char* const ParamCutoffLinkFlag::_name_list_0[2]   = {"Off", "On"};
const char* const ParamDlyTimeLinkFlag::_name_list_0[2]  = {"Off", "On"};
const char* const ParamCutoffLinkMode::_mode_name_0[2]   = {"Harmonic", "Linear"};
const char* const ParamSerialFlag12::_name_list_0[2]     = {"//", "Serial"};
const char* const ParamSerialFlag34::_name_list_0[2]     = {"//", "Serial"};
const char* const ParamSerialFlagGlobal::_name_list_0[2] = {"//", "Serial"};

void ParamCutoffLinkFlag::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Frq Lnk", max_len);
}

void ParamDlyTimeLinkFlag::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Dly Lnk", max_len);
}

void ParamCutoffLinkMode::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Frq Lnk Mode", max_len);
}

double ParamCutoffLinkMode::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // Texts come first; a number is tried only when neither is found.
    const int index = find_name_in_txt(txt_0, _mode_name_0, 2);
    if (index >= 0)
    {
        ok_flag = true;
        return index;
    }
    int mode = 0;
    // Reads a leading whole number, so "0.7" is taken as 0. Text without one leaves ok_flag
    // untouched.
    if (basic::sscanf_c(txt_0, "%d", &mode) != 1) { return 0; }
    ok_flag = true;
    // Numbers beyond the two modes go to the nearer one: 5 gives 1 and -3 gives 0.
    return std::clamp(mode, 0, 1);
}

void ParamSerialFlag12::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Band 1-2", max_len);
}

void ParamSerialFlag34::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Band 3-4", max_len);
}

void ParamSerialFlagGlobal::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Band 12-34", max_len);
}

}  // namespace zd_lib
