/*
 * Supplies the names, value texts and stereo conversions of the noise parameters. The gain's curve
 * and the percent ranges come from the base classes, so what is added here is mainly presentation.
 * Colour prints a signed percentage followed by the nearest colour name, and the stereo switch
 * uses one name table for both printing and scanning.
 */
#include "engine/voice/param/ParamNoise.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"
#include "mppi/param/PercentFnc.h"

namespace
{
// Ordered from value -1 to +1 in steps of 0.5, as the colour printer's index expects.
const char* const color_arr[5]  = {"Red", "Pink", "White", "Blue-sky", "Violet"};
const char* const stereo_arr[2] = {"Off", "On"};
}  // namespace

void ParamNoiseAmount::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Noise Gain", max_len);
}

void ParamNoiseColor::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Noise Color", max_len);
}

void ParamNoiseColor::do_print_val(char* txt_0, long max_len, double val) const
{
    // Maps -1..1 onto 0..4: -1 is Red, 0 is White, and 0.5 gives 3, Blue-sky. With an unsigned
    // index, the one test below covers both ends of the table.
    const unsigned index   = unsigned(param_nearest(2 * (val + 1)));
    const char*    color_0 = (index < 5) ? color_arr[index] : "### ERROR ###";
    char           tmp_0[400];
    // The number keeps its sign and two decimals, so 0.5 reads "+50.00 Blue-sky". The text is
    // built in a local buffer first, then cut to the caller's size.
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%+3.2f %s", 100 * val, color_0);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

void ParamNoiseBalance::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Noise Balance", max_len);
}

void ParamNoiseBalance::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_signed(txt_0, max_len, val);
}

void ParamNoiseStereo::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Noise Stereo", max_len);
}

void ParamNoiseStereo::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamNoiseStereo::denormalize_val(float val) const { return two_steps_n_to_d(val); }

float ParamNoiseStereo::normalize_val(double val) const { return two_steps_d_to_n(val); }

void ParamNoiseStereo::do_print_val(char* txt_0, long max_len, double val) const
{
    print_name_list(txt_0, max_len, val, stereo_arr, 2);
}

double ParamNoiseStereo::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_name_list(txt_0, ok_flag, stereo_arr, 2);
}
