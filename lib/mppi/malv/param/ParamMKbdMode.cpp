/*
 * Converts a mode index to and from a normalized value and text. The constructor copies the mode
 * count and names, and the conversions, printing and scanning then work from that copy alone.
 * Typed text is tried as a name first, then as a number.
 */
#include "mppi/malv/param/ParamMKbdMode.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

ParamMKbdMode::ParamMKbdMode(const MalvAlgoMgrMultiInterface& mgr)
    : _nbr_modes(std::max(mgr.get_nbr_modes(), 0))
{
    _mode_name_arr.reserve(std::size_t(_nbr_modes));
    for (int mode = 0; mode < _nbr_modes; ++mode)
    {
        char name_0[128] = "";
        mgr.get_mode_name(mode, name_0, 128);
        // Ends the string even if the manager filled all 128 bytes.
        name_0[127] = '\0';
        _mode_name_arr.emplace_back(name_0);
    }
}

void ParamMKbdMode::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Malvarin Kbd Mode", max_len);
}

void ParamMKbdMode::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamMKbdMode::denormalize_val(float val) const
{
    // Rounds to the nearest of count - 1 intervals: with 5 modes, 0.5 gives floor(2 + 0.5) = 2,
    // and normalize_val turns that back into 2 / 4 = 0.5.
    return std::floor((_nbr_modes - 1) * double(val) + 0.5);
}

float ParamMKbdMode::normalize_val(double val) const { return float(val / (_nbr_modes - 1)); }

void ParamMKbdMode::do_print_val(char* txt_0, long max_len, double val) const
{
    if (_nbr_modes < 1)
    {
        basic::strncpy_0(txt_0, "", max_len);
        return;
    }
    const double idx_f = std::isfinite(val) ? std::clamp(val, -1e6, 1e6) : 0.0;
    const int    mode  = std::clamp(basic::round_int(idx_f), 0, _nbr_modes - 1);
    basic::strncpy_0(txt_0, _mode_name_arr[std::size_t(mode)].c_str(), max_len);
}

double ParamMKbdMode::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // A mode name inside the typed text selects it.
    for (int mode = 0; mode < _nbr_modes; ++mode)
    {
        // The name is what is searched for here, the reverse of find_entry_containing; the lowest
        // matching index wins.
        if (basic::search_str_ci(_mode_name_arr[std::size_t(mode)].c_str(), txt_0) >= 0)
        {
            ok_flag = true;
            return mode;
        }
    }
    int nbr = 0;
    if (basic::sscanf_c(txt_0, "%d", &nbr) != 1) { return 0; }
    ok_flag = true;
    return std::clamp(nbr, 0, std::max(_nbr_modes - 1, 0));
}

}  // namespace mppi
