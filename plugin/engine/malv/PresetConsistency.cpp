/*
 * Runs one check in three passes: a program's normalised values are converted to natural units,
 * repaired there and converted back. The repairs hand level estimates down the signal path through
 * members: the VCA fix leaves the four source levels, the matrix fix turns them into band input
 * levels, and the band fix derives the master volume from those. They must run in that order, or a
 * later one would use levels left by the previous check.
 */
#include "engine/malv/PresetConsistency.h"

#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/voice/param/ParamGainMixin.h"
#include "engine/voice/param/ParamPercentBase.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "zd_lib/param/ParamTextFnc.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVolumeMixin.h"

#include <algorithm>
#include <cmath>

namespace
{

using VoiceGain = ParamGainMixin<4, 8>;  // sub, noise and VCA: 4 (256^n - 1) / 255
using Bipolar   = PercentMapping<-1, 1>;
using Volume    = zd_lib::ParamVolumeMixin<10>;  // band gains and master: 10 (1000^n - 1) / 999

// Top of the VoiceGain curve: 4 (256 - 1) / 255 = 4 at n = 1, so a VCA within this limit converts
// back to 0..1.
constexpr double VCA_MAX        = 4;
constexpr double MASTER_VOL_MAX = 10;
constexpr double CUTOFF_HIGH    = 8000;  // Hz, strictly above is lowered
constexpr double CUTOFF_LOW     = 100;   // Hz, strictly below is doubled
constexpr double HIGH_STEP_BP   = 2000;  // Hz, high-pass and band-pass types
constexpr double HIGH_STEP_COMB = 4000;  // Hz, combs and ring modulator

// A NaN fails both comparisons and comes out as NaN, so the limits do not catch it.
double clamp(double x, double lo, double hi) noexcept { return std::min(std::max(x, lo), hi); }

double sq(double x) noexcept { return x * x; }

}  // namespace

// The ids are set once here. A check changes only the working values, so reading and writing
// address the same parameters.
PresetConsistency::PresetConsistency()
{
    _sub_gain._id      = ID_SUB_GAIN;
    _spread._id        = ID_SPREAD;
    _balance._id       = ID_BALANCE;
    _noise_gain._id    = ID_NOISE_GAIN;
    _noise_balance._id = ID_NOISE_BALANCE;
    _vca._id           = ID_VCA;
    for (int i = 0; i < NBR_SRC; ++i)
    {
        for (int j = 0; j < NBR_BANDS; ++j)
        {
            // Row 2, column 3 is matrix cell 11: 406 + 14 * 11 = 560.
            _mix[size_t(i)][size_t(j)]._id = ID_MIX_BASE + ID_MIX_STEP * (NBR_BANDS * i + j);
        }
    }
    for (int k = 0; k < NBR_BANDS; ++k)
    {
        // Band 3 is offset by 423, which puts its gain at 765 + 423 = 1188, the highest id used
        // and still below NBR_PARAM.
        const int off          = ID_BAND_STEP * k;
        Band&     band         = _band[size_t(k)];
        band._filt_type._id    = ID_FILT_TYPE + off;
        band._cutoff._id       = ID_FILT_CUTOFF + off;
        band._fatness._id      = ID_FILT_FATNESS + off;
        band._dist_lvl._id     = ID_DIST_LVL + off;
        band._dist_density._id = ID_DIST_DENSITY + off;
        band._gain._id         = ID_BAND_GAIN + off;
    }
    _master_vol._id    = ID_MASTER_VOL;
    _poly_mode._id     = ID_POLY_MODE;
    _serial_12._id     = ID_SERIAL_12;
    _serial_34._id     = ID_SERIAL_34;
    _serial_global._id = ID_SERIAL_GLOBAL;
}

double PresetConsistency::get_max_gain_mul(const mppi::ProgramSlot&, int, double a,
                                           double) const noexcept
{
    return a;
}

double PresetConsistency::get_max_gain_add(const mppi::ProgramSlot&, int, double a,
                                           double) const noexcept
{
    return a;
}

void PresetConsistency::do_check_preset(mppi::ProgramSlot& prog)
{
    // A program of another size would be read past its end.
    if (prog.get_nbr_param() < NBR_PARAM) { return; }
    get_data(prog);
    fix_data();
    update_data(prog);
}

void PresetConsistency::get_data(const mppi::ProgramSlot& prog) noexcept
{
    get_pre_vca_data(prog);
    get_mix_data(prog);
    get_band_data(prog);
    get_misc_data(prog);
}

void PresetConsistency::fix_data() noexcept
{
    fix_vca_data();
    fix_mix_data();
    fix_band_data();
}

// Values that no fix changed are written back too, so they pass through the conversion both ways
// and can shift by rounding.
void PresetConsistency::update_data(mppi::ProgramSlot& prog) const noexcept
{
    update_pre_vca_data(prog);
    update_mix_data(prog);
    update_band_data(prog);
    update_misc_data(prog);
}

void PresetConsistency::get_pre_vca_data(const mppi::ProgramSlot& prog) noexcept
{
    _sub_gain._val      = VoiceGain::conv_n_to_d(prog[_sub_gain._id]);
    _spread._val        = prog[_spread._id];
    _balance._val       = Bipolar::n_to_d(prog[_balance._id]);
    _noise_gain._val    = VoiceGain::conv_n_to_d(prog[_noise_gain._id]);
    _noise_balance._val = Bipolar::n_to_d(prog[_noise_balance._id]);
    _vca._val           = VoiceGain::conv_n_to_d(prog[_vca._id]);
}

void PresetConsistency::get_mix_data(const mppi::ProgramSlot& prog) noexcept
{
    for (auto& row : _mix)
    {
        for (Value& cell : row)
        {
            cell._val = ParamMatrixMixGain::conv_pos_to_gain(prog[cell._id]);
        }
    }
}

void PresetConsistency::get_band_data(const mppi::ProgramSlot& prog) noexcept
{
    for (Band& band : _band)
    {
        band._filt_type._val = zd_lib::ParamVoiceFiltType::conv_n_to_d(prog[band._filt_type._id]);
        band._cutoff._val    = zd_lib::ParamVoiceFiltCutoff::conv_n_to_d(prog[band._cutoff._id]);
        band._fatness._val   = prog[band._fatness._id];
        band._dist_lvl._val  = prog[band._dist_lvl._id];
        band._dist_density._val = prog[band._dist_density._id];
        band._gain._val         = Volume::conv_n_to_d(prog[band._gain._id]);
    }
}

void PresetConsistency::get_misc_data(const mppi::ProgramSlot& prog) noexcept
{
    _master_vol._val    = Volume::conv_n_to_d(prog[_master_vol._id]);
    _poly_mode._val     = three_steps_n_to_d(prog[_poly_mode._id]);
    _serial_12._val     = prog[_serial_12._id];
    _serial_34._val     = prog[_serial_34._id];
    _serial_global._val = prog[_serial_global._id];
    // Only step 0 counts as polyphonic; it adds source 2 to the level estimate. The serial flags
    // below are on strictly above 0.5.
    _poly_flag          = (_poly_mode._val == 0);
    _ser_12_flag        = (_serial_12._val > 0.5);
    _ser_34_flag        = (_serial_34._val > 0.5);
    _ser_glb_flag       = (_serial_global._val > 0.5);
}

// With balance, spread, sub and noise at 0, both oscillator sources have level 1. In polyphonic
// mode the total is sqrt(1 + 1 + 1 + 1) = 2, so the VCA becomes 4 / 2 = 2 and all four source
// levels are 2.
void PresetConsistency::fix_vca_data() noexcept
{
    // Shares of the two oscillators in sources 0 and 1: the balance moves both towards one
    // source, the spread crosses them.
    const double bal = _balance._val;
    const double spr = _spread._val;
    double       a   = 0;
    double       b   = 0;
    double       c   = 0;
    double       d   = 0;
    if (bal >= 0)
    {
        // Balance 1 gives a = b = 0 and c = d = 1, both oscillators in source 1. Balance 0 with
        // spread 1 gives a = d = 0 and b = c = 1, a full swap. The two branches agree at balance
        // 0, so there is no jump there.
        a = (1 - bal) * (1 - spr);
        b = spr * (1 - bal);
        c = bal + spr * (1 - bal);
        d = 1 - spr * (1 - bal);
    }
    else
    {
        a = 1 - spr * (1 + bal);
        b = -bal + spr * (1 + bal);
        c = spr * (1 + bal);
        d = (1 + bal) * (1 - spr);
    }
    const double noise = _noise_gain._val;
    const double nbal  = _noise_balance._val;
    // Parts add as powers, as for unrelated signals. The sub goes to source 0 only; a noise
    // balance of -1 doubles the noise here and removes it from source 1.
    const double lvl_l = std::sqrt(sq(a) + sq(b) + sq(_sub_gain._val) + sq(noise * (1 - nbal)));
    const double lvl_r = std::sqrt(sq(c) + sq(d) + sq(noise * (1 + nbal)));
    // The constant 1 stands for source 3 and the polyphonic 1 for source 2, both before the VCA.
    // The constant also keeps the total at 1 or more, so the division below cannot meet a zero.
    const double total = std::sqrt(sq(lvl_l) + 1 + sq(lvl_r) + (_poly_flag ? 1 : 0));

    // The previous VCA plays no part: it follows from what the voice mixes. A voice value that
    // is not a number gives no estimate, and the VCA must not take it over.
    const double vca = std::isnan(total) ? _vca._val : clamp(VCA_MAX / total, 0, VCA_MAX);
    // If the total was NaN, the old VCA stays but a source level is NaN. That carries through
    // every column and band sum, so the later comparisons fail and leave the matrix and the master
    // volume as read.
    _vca._val        = vca;
    _src_lvl[0]      = lvl_l * vca;
    _src_lvl[1]      = lvl_r * vca;
    _src_lvl[2]      = _poly_flag ? vca : 0;
    _src_lvl[3]      = vca;
}

void PresetConsistency::fix_mix_data() noexcept
{
    for (int j = 0; j < NBR_BANDS; ++j)
    {
        const size_t col = size_t(j);
        // Rows 2 and 3 are weighted crosswise: l3 for row 2, l2 for row 3.
        const double lvl =
            std::sqrt(sq(_mix[0][col]._val * _src_lvl[0]) + sq(_mix[1][col]._val * _src_lvl[1]) +
                      sq(_mix[2][col]._val * _src_lvl[3]) + sq(_mix[3][col]._val * _src_lvl[2]));
        // Only a column that is too loud is scaled; quieter ones are not raised. With all sources
        // at 2 and all gains at 1 the level is sqrt(4 * 4) = 4, so each gain becomes 0.25 and the
        // band input 1.
        if (lvl > 1)
        {
            const double scale = 1 / lvl;
            for (auto& row : _mix) { row[col]._val = clamp(row[col]._val * scale, 0, 1); }
            _band_in_lvl[col] = lvl * scale;
        }
        else { _band_in_lvl[col] = lvl; }
    }
}

// Examples: a high-pass at 9000 Hz goes to 7000, a comb at 9000 to 5000, a low-pass at 60 to 120.
// One at 30 only reaches 60 and needs another check to pass 100.
double PresetConsistency::step_cutoff(double type_val, double cutoff) noexcept
{
    // Only the types' own range names a filter: a value outside it (not a number, or too large
    // for an integer) is left alone.
    if (!(type_val >= 0 && type_val < 30)) { return cutoff; }
    const int type = int(type_val);
    if (type >= 7 && type <= 19)  // high-pass and band-pass
    {
        if (cutoff > CUTOFF_HIGH) { cutoff -= HIGH_STEP_BP; }
    }
    else if (type >= 27 && type <= 29)  // combs and ring modulator
    {
        if (cutoff > CUTOFF_HIGH) { cutoff -= HIGH_STEP_COMB; }
    }
    else if ((type >= 0 && type <= 6) || type == 26)  // low-pass, Moog included
    {
        if (cutoff < CUTOFF_LOW) { cutoff *= 2; }
    }
    // Types 20 to 25 match no branch and keep their cutoff.
    return cutoff;
}

void PresetConsistency::fix_band_filter_data() noexcept
{
    // One step per check, so that repeated mutations do not run a cutoff to the end.
    for (Band& band : _band)
    {
        band._cutoff._val = step_cutoff(band._filt_type._val, band._cutoff._val);
    }
}

void PresetConsistency::fix_band_data() noexcept
{
    fix_band_filter_data();

    std::array<double, NBR_BANDS> dist{};  // distortion gain estimates, 1..4
    for (int k = 0; k < NBR_BANDS; ++k)
    {
        const Band& band = _band[size_t(k)];
        // Level 0 gives 1 whatever the density; level 1 gives 2 at density 0 and 4 at density 1.
        dist[size_t(k)]  = std::exp2((band._dist_density._val + 1) * band._dist_lvl._val);
    }

    // Band outputs along the routing of the serial flags.
    const auto&  c   = _band_in_lvl;
    const double o0  = dist[0] * c[0];
    const double o1  = dist[1] * std::sqrt(sq(c[1]) + (_ser_12_flag ? sq(o0) : 0));
    // The power bands 0 and 1 pass on to the second pair, already squared, so it is added below
    // without sq(). When band 0 runs into band 1, o1 already contains o0, which must not count
    // twice.
    const double o01 = _ser_glb_flag ? sq(o1) + (_ser_12_flag ? 0 : sq(o0)) : 0;
    const double o2  = dist[2] * std::sqrt(sq(c[2]) + o01);
    // With 3-4 in series, o2 already carries o01; in parallel, band 3 receives o01 directly.
    const double o3  = dist[3] * std::sqrt(sq(c[3]) + (_ser_34_flag ? sq(o2) : o01));

    // Amplitudes are added here, not powers, as if all peaks met. With inputs and distortion gains
    // at 1, all flags off give 4 and a master of 0.25; all flags on give 1 + 1.41 + 1.73 + 2 =
    // 6.15 and about 0.16.
    const double sum = o0 + o1 + o2 + o3;
    // The previous master volume counts only when the sum is 0 or NaN, where it is kept. Sums
    // below 0.1 reach the limit: 0.05 would ask for 20 and gets 10.
    if (sum > 0) { _master_vol._val = clamp(1 / sum, 0, MASTER_VOL_MAX); }
}

void PresetConsistency::update_pre_vca_data(mppi::ProgramSlot& prog) const noexcept
{
    prog[_sub_gain._id]      = VoiceGain::conv_d_to_n(_sub_gain._val);
    prog[_spread._id]        = float(_spread._val);
    prog[_balance._id]       = Bipolar::d_to_n(_balance._val);
    prog[_noise_gain._id]    = VoiceGain::conv_d_to_n(_noise_gain._val);
    prog[_noise_balance._id] = Bipolar::d_to_n(_noise_balance._val);
    prog[_vca._id]           = VoiceGain::conv_d_to_n(_vca._val);
}

void PresetConsistency::update_mix_data(mppi::ProgramSlot& prog) const noexcept
{
    for (const auto& row : _mix)
    {
        for (const Value& cell : row)
        {
            prog[cell._id] = float(ParamMatrixMixGain::conv_gain_to_pos(float(cell._val)));
        }
    }
}

void PresetConsistency::update_band_data(mppi::ProgramSlot& prog) const noexcept
{
    for (const Band& band : _band)
    {
        prog[band._filt_type._id] =
            zd_lib::ParamVoiceFiltType::conv_d_to_n(float(band._filt_type._val));
        prog[band._cutoff._id] =
            zd_lib::ParamVoiceFiltCutoff::conv_d_to_n(float(band._cutoff._val));
        prog[band._fatness._id]      = float(band._fatness._val);
        prog[band._dist_lvl._id]     = float(band._dist_lvl._val);
        prog[band._dist_density._id] = float(band._dist_density._val);
        prog[band._gain._id]         = Volume::conv_d_to_n(float(band._gain._val));
    }
}

void PresetConsistency::update_misc_data(mppi::ProgramSlot& prog) const noexcept
{
    prog[_master_vol._id] = Volume::conv_d_to_n(float(_master_vol._val));
}
