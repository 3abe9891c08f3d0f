/*
 * Gives the voice parameters their names, units, value curves and text forms. For each parameter
 * written here in full, one pair of methods converts between the normalized 0..1 value and the
 * natural one, and a second pair converts between natural value and text. The two halves of a pair
 * must change together, or a value would drift when it is converted there and back.
 */
#include "engine/voice/param/ParamVoice.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"

#include <algorithm>
#include <cmath>

namespace
{
// The position is the mode number, 0 to 2, and printing and scanning share this table, so
// reordering it changes what a stored mode means.
const char* const poly_mode_arr[3] = {"Poly", "Legato", "Mono"};
}  // namespace

void ParamVoiceVol::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "VCA", max_len);
}

void ParamPortaTime::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Portamento time", max_len);
}

void ParamPortaTime::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "ms", max_len);
}

double ParamPortaTime::denormalize_val(float val) const
{
    // Exponential, so short times get most of the travel: 0 gives 0 s, 0.5 gives 4 * (8 - 1) / 63
    // = 0.444 s, and 1 gives 4 s.
    return 4 * (std::pow(64.0, double(val)) - 1) / 63;
}

float ParamPortaTime::normalize_val(double val) const
{
    // Solves the curve for its exponent: 0.444 s gives log(8) / log(64) = 0.5. The 1 + keeps the
    // logarithm defined at 0 s.
    return float(std::log(1 + val * 63 / 4) / std::log(64.0));
}

void ParamPortaTime::do_print_val(char* txt_0, long max_len, double val) const
{
    char tmp_0[32];
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%d", param_nearest(1000 * val));
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double ParamPortaTime::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    double ms = 0;
    if (!scan_num(txt_0, ms)) { return 0; }
    ok_flag = true;
    return std::clamp(ms / 1000, 0.0, 4.0);
}

void ParamPolyMode::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Polyphony Mode", max_len);
}

void ParamPolyMode::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamPolyMode::denormalize_val(float val) const { return three_steps_n_to_d(val); }

float ParamPolyMode::normalize_val(double val) const { return three_steps_d_to_n(val); }

void ParamPolyMode::do_print_val(char* txt_0, long max_len, double val) const
{
    print_name_list(txt_0, max_len, val, poly_mode_arr, 3);
}

double ParamPolyMode::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_name_list(txt_0, ok_flag, poly_mode_arr, 3);
}

void ParamPolyphony::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Polyphony", max_len);
}

void ParamPolyphony::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamPolyphony::conv_n_to_d(float val) noexcept
{
    // Adding 0.5 before the floor rounds to the nearest of 32 steps: 0.5 gives 15.5, then 16, then
    // 17 voices.
    return std::floor(double(31.f * val) + 0.5) + 1;
}

float ParamPolyphony::conv_d_to_n(double val) noexcept { return float((val - 1) / 31); }

void ParamPolyphony::do_print_val(char* txt_0, long max_len, double val) const
{
    char tmp_0[16];
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%d", param_nearest(val));
    basic::strncpy_0(txt_0, tmp_0, std::min(max_len, 16L));
}

double ParamPolyphony::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    long nbr = 0;
    // Reads a leading whole number and leaves ok_flag untouched when there is none. Typing 0 gives
    // 1 voice and 40 gives 32.
    if (basic::sscanf_c(txt_0, "%ld", &nbr) != 1) { return 0; }
    ok_flag = true;
    return double(std::clamp(nbr, 1L, 32L));
}
