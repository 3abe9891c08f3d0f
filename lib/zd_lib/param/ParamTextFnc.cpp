/*
 * Shared helpers that turn parameter values into text and back. Printing goes through a local
 * buffer or a name list and is bounded by max_len. The scan functions with an ok_flag set it on
 * success and otherwise leave it alone and return 0. The step functions convert between normalised
 * values and whole-numbered states.
 */
#include "zd_lib/param/ParamTextFnc.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

int param_nearest(double x) noexcept { return basic::round_int(x); }

void print_num_cut(char* txt_0, long max_len, const char* fmt_0, double val, int max_nbr_char)
{
    char tmp_0[400];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    basic::snprintf_c(tmp_0, sizeof(tmp_0), fmt_0, val);  // fmt_0 is always a literal
#pragma GCC diagnostic pop
    // A negative max_nbr_char means no cut. A limit of 5 shortens "-12.34" to "-12.3".
    if (max_nbr_char >= 0 && max_nbr_char < int(sizeof(tmp_0))) { tmp_0[max_nbr_char] = '\0'; }
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

bool scan_num(const char* txt_0, double& val) noexcept
{
    // Text after the number is ignored, so "-6 dB" reads as -6. NaN is refused because it would
    // pass through later clamping.
    return basic::sscanf_c(txt_0, "%lf", &val) == 1 && !std::isnan(val);
}

void print_gain_db(char* txt_0, long max_len, double gain)
{
    // The negated test also sends NaN here, as well as zero and negative gains, which have no
    // logarithm.
    if (!(gain > 1e-5))
    {
        basic::strncpy_0(txt_0, "-oo", max_len);
        return;
    }
    print_num_cut(txt_0, max_len, "%.1f", 20 * std::log10(gain), 5);
}

double scan_gain_db(const char* txt_0, bool& ok_flag, double max_gain)
{
    // Accepts what print_gain_db writes for silence, wherever it stands in the text.
    if (basic::search_str_ci("oo", txt_0) >= 0)
    {
        ok_flag = true;
        return 0;
    }
    double db = 0;
    if (!scan_num(txt_0, db)) { return 0; }
    ok_flag = true;
    // Only the top is limited: with max_gain 10, both 20 and 40 dB give 10.
    return std::min(std::pow(10.0, db / 20), max_gain);
}

void print_name_list(char* txt_0, long max_len, double val, const char* const name_arr[],
                     int nbr_names)
{
    // As unsigned, a negative index becomes very large, so one comparison catches both ends.
    const unsigned index = unsigned(param_nearest(val));
    basic::strncpy_0(txt_0, (index < unsigned(nbr_names)) ? name_arr[index] : "### ERROR ###",
                     max_len);
}

int find_name_in_txt(const char* txt_0, const char* const name_arr[], int nbr_names) noexcept
{
    for (int i = 0; i < nbr_names; ++i)
    {
        // The first match in list order wins, so a name contained in a later one hides it.
        if (basic::search_str_ci(name_arr[i], txt_0) >= 0) { return i; }
    }
    return -1;
}

double scan_name_list(const char* txt_0, bool& ok_flag, const char* const name_arr[], int nbr_names)
{
    const int index = find_name_in_txt(txt_0, name_arr, nbr_names);
    if (index >= 0)
    {
        ok_flag = true;
        return index;
    }
    double val = 0;
    if (!scan_num(txt_0, val)) { return 0; }
    ok_flag = true;
    // The number is clamped but not rounded: with three names, "7" gives 2 and "0.4" stays 0.4.
    // The list needs at least one name, or the limits would be reversed.
    return std::clamp(val, 0.0, double(nbr_names - 1));
}

double two_steps_n_to_d(float val) noexcept { return param_nearest(val); }

float two_steps_d_to_n(double val) noexcept { return float(std::floor(val + 0.5)); }

// Normalised 0, 0.5 and 1 stand for states 0, 1 and 2. Nothing is clamped here.
double three_steps_n_to_d(float val) noexcept { return param_nearest(2 * val); }

// Rounds to a state before halving, so 1.2 gives 0.5 and not 0.6.
float three_steps_d_to_n(double val) noexcept { return float(std::floor(val + 0.5) * 0.5); }
