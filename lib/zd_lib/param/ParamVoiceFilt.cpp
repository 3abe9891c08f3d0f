/*
 * Converts, prints and reads the filter parameters of a band. The cutoff does its own curve and
 * hands its texts to a frequency unit, which must be set by init first; resonance and fatness only
 * add a label to the percent base. The type turns the normalised range into an index into the name
 * table, which serves both printing and reading.
 */
#include "zd_lib/param/ParamVoiceFilt.h"

#include "basic/fnc.h"
#include "mppi/units/FreqUnit.h"
#include "zd_lib/param/ParamTextFnc.h"

#include <algorithm>
#include <cmath>

namespace zd_lib
{

// ---- cutoff ----

void ParamVoiceFiltCutoff::init(double val_nat, int category, int band, mppi::FreqUnit& unit)
{
    _unit_ptr = &unit;
    init_band_mod(val_nat, category, band, *this);
}

void ParamVoiceFiltCutoff::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _unit_ptr->get_unit_txt_0(), max_len);
}

double ParamVoiceFiltCutoff::conv_n_to_d(float val) noexcept
{
    // Ten octaves over the range, so each 0.1 doubles the frequency and 0.5 gives 20 * 32 = 640
    // Hz.
    return 20 * std::pow(1024.0, double(val));  // exact at both ends
}

float ParamVoiceFiltCutoff::conv_d_to_n(double val) noexcept
{
    // Inverse of the curve: 0.05 divides by 20 and the last factor is 1 / ln 1024, so 640 Hz gives
    // ln 32 / ln 1024 = 0.5. The value must be above 0 for the logarithm to be finite.
    return float(std::log(0.05 * val) * 0.14426950408889633);
}

void ParamVoiceFiltCutoff::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Flt Frq", max_len);
}

void ParamVoiceFiltCutoff::do_print_val(char* txt_0, long max_len, double val) const
{
    if (max_len < 1) { return; }
    // The unit takes its length as an int, so the long is capped before it is narrowed.
    _unit_ptr->print_freq(txt_0, val, int(std::min(max_len, 1024L)));
}

double ParamVoiceFiltCutoff::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    bool         read_flag = false;
    const double freq      = _unit_ptr->scan_freq(txt_0, read_flag);
    if (!read_flag) { return 0; }
    ok_flag = true;
    // Readable but out-of-range text still counts as read and lands on the nearer end: 5 Hz
    // becomes 20.
    return std::clamp(freq, 20.0, 20480.0);
}

// ---- resonance and fatness ----

void ParamVoiceFiltReso::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Flt Res", max_len);
}

void ParamVoiceFiltFatness::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Flt Fat", max_len);
}

// ---- type ----

const char* const ParamVoiceFiltType::TYPE_NAME_0[NBR_FILTER_TYPES] = {
    "LP SVF 12dB", "LP SVF 24dB", "LP SVF 36dB",  "LP STD 6dB",   "LP STD 12dB",  "LP STD 24dB",
    "LP STD 36dB", "HP SVF 12dB", "HP SVF 24dB",  "HP SVF 36dB",  "HP STD 6dB",   "HP STD 12dB",
    "HP STD 24dB", "HP STD 36dB", "BP SVF 6dB",   "BP SVF 12dB",  "BP SVF 18dB",  "BP STD 6dB",
    "BP STD 12dB", "BP STD 18dB", "Peak SVF 2-p", "Peak SVF 4-p", "Peak STD 2-p", "Peak STD 4-p",
    "Notch SVF",   "Notch STD",   "LP Moog",      "Comb +",       "Comb -",       "Ring Mod"};

void ParamVoiceFiltType::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamVoiceFiltType::conv_n_to_d(float val) noexcept
{
    const float scaled = float(NBR_FILTER_TYPES - 1) * val;
    // Rounds to the nearest of 30 indices, halves up: 0.5 scales to 14.5 and gives 15, "BP SVF
    // 12dB".
    return std::floor(double(scaled) + 0.5);
}

float ParamVoiceFiltType::conv_d_to_n(double val) noexcept
{
    // The factor is 1 / 29, so index 29 maps to 1 and each index comes back unchanged through the
    // rounding in conv_n_to_d.
    return float(val * 0.034482758620689655);
}

void ParamVoiceFiltType::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Flt Type", max_len);
}

void ParamVoiceFiltType::do_print_val(char* txt_0, long max_len, double val) const
{
    print_name_list(txt_0, max_len, val, TYPE_NAME_0, NBR_FILTER_TYPES);
}

double ParamVoiceFiltType::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    const int index = find_name_in_txt(txt_0, TYPE_NAME_0, NBR_FILTER_TYPES);
    // Text without a known name leaves ok_flag as it was; the 0 returned is then no choice of the
    // first type.
    if (index < 0) { return 0; }
    ok_flag = true;
    return index;
}

}  // namespace zd_lib
