/*
 * Maps the LFO sub-parameters between normalised 0..1, natural values and display text. Fractions
 * use percent text, and resync adds the word "Off" on top of that. The waveform is a rounded index
 * into a name table, while period and fade-in use exponential curves whose two directions must
 * stay exact inverses.
 */
#include "mppi/mod/ParamLfo.h"

#include "basic/fnc.h"
#include "dsp/lfo/Lfo.h"
#include "mppi/param/PercentFnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

void ParamLfoFraction::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamLfoFraction::do_print_val(char* txt_0, long max_len, double val) const
{
    print_percent_cut(txt_0, max_len, val, "%.2f", 5);
}

double ParamLfoFraction::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_percent(txt_0, ok_flag, 0.0, 1.0);
}

void ParamLfoResync::do_print_val(char* txt_0, long max_len, double val) const
{
    if (val < 0.99) { ParamLfoFraction::do_print_val(txt_0, max_len, val); }
    else { basic::strncpy_0(txt_0, "Off", max_len); }
}

double ParamLfoResync::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    if (basic::search_str_ci("off", txt_0) >= 0)
    {
        ok_flag = true;
        // Full scale lies above the 0.99 limit of do_print_val(), so a typed "off" prints back as
        // "Off".
        return 1.0;
    }
    return ParamLfoFraction::do_scan_val(txt_0, ok_flag);
}

const int ParamLfoWf::WF_TYPE[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

void ParamLfoWf::get_unit(char* txt_0, long max_len) const { basic::strncpy_0(txt_0, "", max_len); }

// Rounds to the nearest of ten steps: 0.5 gives floor(4.5 + 0.5) = 5.
double ParamLfoWf::denormalize_val(float val) const { return std::floor(9 * double(val) + 0.5); }

int ParamLfoWf::get_wf_index(double val) noexcept
{
    // Values restored from outside may lie beyond the table.
    if (!std::isfinite(val)) { return 0; }
    // The inner clamp keeps huge values within what an int can hold before rounding; the outer one
    // keeps the index inside the table.
    return std::clamp(basic::round_int(std::clamp(val, -1e6, 1e6)), 0, 9);
}

void ParamLfoWf::do_print_val(char* txt_0, long max_len, double val) const
{
    basic::strncpy_0(txt_0, dsp::Lfo::WF_TYPE_NAME_0[WF_TYPE[get_wf_index(val)]], max_len);
}

double ParamLfoWf::do_scan_val(const char* /*txt_0*/, bool& /*ok_flag*/) const { return 0; }

template <TimeUnit::BasicUnitType BUT> double ParamLfoPer<BUT>::denormalize_val(float val) const
{
    // The constant is ln 2, making this a power of two: 0.5 gives 2^(7 - 6) = 2 beats.
    return std::exp((14 * double(val) - 6) * 0.69314718055994530942);
}

template <TimeUnit::BasicUnitType BUT> float ParamLfoPer<BUT>::normalize_val(double val) const
{
    // Needs a period above zero, as the logarithm has no finite value there; 2 beats gives (1 + 6)
    // / 14 = 0.5.
    return float((std::log2(val) + 6) / 14);
}

namespace
{
const double ln_4096 = std::log(4096.0);
}  // namespace

template <TimeUnit::BasicUnitType BUT> double ParamLfoFadeIn<BUT>::conv_n_to_d(float val) noexcept
{
    // Subtracting 1 makes 0 give exactly no fade. At 0.5 the result is (64 - 1) / 4095 * 256,
    // about 3.94 beats.
    return (std::exp(double(val) * ln_4096) - 1) / 4095 * 256;
}

template <TimeUnit::BasicUnitType BUT> float ParamLfoFadeIn<BUT>::normalize_val(double val) const
{
    return float(std::log(val * 4095 / 256 + 1) / ln_4096);
}

// The template bodies exist only here, so a unit not instantiated below would fail to link.
template class ParamLfoPer<TimeUnit::BasicUnitType_BEATS>;
template class ParamLfoFadeIn<TimeUnit::BasicUnitType_BEATS>;

}  // namespace mppi
