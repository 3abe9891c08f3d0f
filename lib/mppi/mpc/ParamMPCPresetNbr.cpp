/*
 * Maps the preset selector between a normalised value, a number starting at -1 and text. The N
 * presets and the custom set give N + 1 values, spread over N equal steps. Names are copied at
 * construction and sit one place higher than their preset numbers.
 */
#include "mppi/mpc/ParamMPCPresetNbr.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "mppi/mpc/MPCPresetConf.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

bool contains_no_case(const std::string& txt, const std::string& part)
{
    const auto it = std::search(txt.begin(), txt.end(), part.begin(), part.end(),
                                [](char a, char b)
                                { return basic::to_lower_ascii(a) == basic::to_lower_ascii(b); });
    return it != txt.end();
}

}  // namespace

ParamMPCPresetNbr::ParamMPCPresetNbr(const MPCPresetConf& conf)
{
    const int nbr = conf.get_nbr_presets();
    // Becomes -1 for an empty table, which makes get_nbr_presets return 0.
    _max_index    = nbr - 1;
    _nbr_names    = nbr + 1;
    _name_arr.resize(static_cast<unsigned long>(_nbr_names));
    _name_arr[0] = "Custom";
    for (int k = 0; k < nbr; ++k)
    {
        const char* name_0 = conf.use_preset(k).name_0;
        // A missing name keeps its slot as an empty string, so later names stay aligned with their
        // numbers.
        _name_arr[k + 1]   = (name_0 != nullptr) ? name_0 : "";
    }
}

void ParamMPCPresetNbr::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Midi Preset", max_len);
}

void ParamMPCPresetNbr::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamMPCPresetNbr::denormalize_val(float val) const
{
    const float prod = float(get_nbr_presets()) * val;
    // With 4 presets, 0.5 gives step 2 and so preset 1, which normalize_val turns back into 0.5.
    return std::floor(double(prod) + 0.5) - 1;
}

float ParamMPCPresetNbr::normalize_val(double val) const
{
    const int nbr = get_nbr_presets();
    if (nbr < 1) { return 0.f; }  // no preset: only "Custom" exists
    return float((1.0 / nbr) * (1 + val));
}

void ParamMPCPresetNbr::do_print_val(char* txt_0, long max_len, double val) const
{
    const int k = basic::round_int(val) + 1;
    basic::strncpy_0(txt_0, (k >= 0 && k < _nbr_names) ? _name_arr[k].c_str() : "", max_len);
}

double ParamMPCPresetNbr::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    const std::string txt(txt_0);
    // The typed text has to contain a whole name, ignoring ASCII case; the first hit in table
    // order wins, so "Custom" is tried before the presets.
    for (int k = 0; k < _nbr_names; ++k)
    {
        // An empty name would match every text.
        if (!_name_arr[k].empty() && contains_no_case(txt, _name_arr[k]))
        {
            ok_flag = true;
            return k - 1;
        }
    }
    long nbr = 0;
    // Text with neither a known name nor a leading number returns with ok_flag as the caller set
    // it.
    if (basic::sscanf_c(txt_0, "%ld", &nbr) != 1) { return 0.0; }
    ok_flag = true;
    // With 4 presets, 9 becomes 3 and -5 becomes 0. The inner max keeps the upper bound at 0 when
    // there are no presets, as std::clamp needs ordered bounds.
    return double(std::clamp(nbr, 0L, long(std::max(_max_index, 0))));
}

}  // namespace mppi
