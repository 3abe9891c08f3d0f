/*
 * Turns cutoff, resonance, aux, shape and section count into coefficients for a chain of biquads,
 * then runs audio through the chain and a final gain. Setters store their value and raise
 * _update_flag. do_update_filter compares the stored values with those of the previous update,
 * redoes the prototype and gain where a change touches them, and transforms the active sections to
 * the z-plane. Processing never checks the flag, so an update must follow the setters before a
 * block can reflect them.
 */
#include "zd_lib/filter/FilterBreedBiquad.h"

#include "basic/fnc.h"
#include "dsp/filter/FilterSTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace zd_lib
{

FilterBreedBiquad::FilterBreedBiquad() noexcept
{
    // The update comes first because it sets the gain target that do_clear_buffers jumps to.
    do_update_filter();
    do_clear_buffers();
}

void FilterBreedBiquad::set_shape(FilterShape shape) noexcept
{
    _shape       = shape;
    _update_flag = true;
}

// The count indexes the section array: keep it inside.
void FilterBreedBiquad::set_nbr_stages(int nbr_stages) noexcept
{
    _nbr_stages  = std::clamp(nbr_stages, 1, MAX_NBR_STAGES);
    _update_flag = true;
}

void FilterBreedBiquad::do_set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    // The loop covers the whole array, including sections beyond _nbr_stages, so none keeps
    // coefficients of the former rate. The cutoff is limited for the new rate before the transform
    // uses it.
    for (auto& stage : _stage_arr)
    {
        stage._biq._sample_freq = fs;
        stage._biq._f0          = limit_design_freq(stage._biq._f0, fs);
        stage._biq.transform_s_to_z();
    }
    _update_flag = true;
}

void FilterBreedBiquad::do_set_freq(float freq) noexcept
{
    _freq        = freq;
    _update_flag = true;
}

void FilterBreedBiquad::do_set_reso(float reso) noexcept
{
    _reso        = reso;
    _update_flag = true;
}

void FilterBreedBiquad::do_set_aux(float aux) noexcept
{
    _aux         = aux;
    _update_flag = true;
}

void FilterBreedBiquad::do_update_filter() noexcept
{
    _update_flag = false;
    // The limited count is stored, not just used locally, because do_process_block loops over
    // _nbr_stages and must run exactly the sections designed here. A peak asked for with 3
    // sections keeps 2 from then on.
    if (_shape == FilterShape_PEAK) { _nbr_stages = std::clamp(_nbr_stages, 1, 2); }
    else if (_shape == FilterShape_NOTCH) { _nbr_stages = 1; }
    const int nbr_stages = _nbr_stages;

    const bool shape_flag  = (_shape != _old_shape || nbr_stages != _old_nbr_stages);
    const bool reso_flag   = (_reso != _old_reso);
    const bool freq_flag   = (_freq != _old_freq);
    const bool lhp_flag    = (_shape == FilterShape_LP || _shape == FilterShape_HP);
    // Low- and high-pass prototypes do not contain the resonance, so a resonance change leaves
    // them valid. A band-pass below 0.5 also depends on the cutoff, through its 10 Hz edge.
    const bool design_flag = shape_flag || (reso_flag && !lhp_flag) ||
                             (_shape == FilterShape_BP && _reso < 0.5f && freq_flag);

    if (design_flag)
    {
        design_proto_filter();
        for (int k = 0; k < nbr_stages; ++k) { set_proto(k, _stage_arr[k]._b, _stage_arr[k]._a); }
    }

    // The resonance sits on the last section; the others stay Butterworth.
    if (lhp_flag && (design_flag || reso_flag))
    {
        // The damping is scaled from the cached _a[1], never from the value already in the biquad,
        // so repeated updates do not accumulate. With one section _a[1] is 1.414; at reso 0.5 it
        // is divided by 10, giving 0.1414 and a gain of about 7.07 at the cutoff.
        Stage& last = _stage_arr[nbr_stages - 1];
        set_proto(nbr_stages - 1, last._b, last._a);
        last._biq._sa[1] = float(last._a[1] * pow_100(-double(_reso)));
    }

    if (design_flag || _aux != _old_aux || (lhp_flag && reso_flag))
    {
        const double reso = _reso;
        const double aux  = _aux;
        double       g    = 1;
        // An aux of 1 gives unity for low-pass, high-pass and peak; lower values turn the level
        // down as resonance rises. For a peak at aux 0, 100^-reso exactly offsets the boost of
        // 100^reso at the cutoff. A low-pass at reso 1 and aux 0 gets 100^-0.25, about 0.32.
        switch (_shape)
        {
        case FilterShape_LP:
        case FilterShape_HP: g = pow_100(0.25 * (aux - 1) * reso); break;
        case FilterShape_PEAK: g = pow_100((aux - 1) * reso); break;
        case FilterShape_BP: g = pow_100((aux + 0.5) * reso * reso); break;
        default: break;
        }
        _gain.set_target(float(g));
    }

    const float f0 = limit_design_freq(_freq, _sample_freq);
    // This runs on every update, since prototype values copied into a biquad take effect only
    // through the transform.
    for (int k = 0; k < nbr_stages; ++k)
    {
        dsp::BiquadS& biq = _stage_arr[k]._biq;
        biq._f0           = f0;
        biq._sample_freq  = _sample_freq;
        biq.transform_s_to_z();
    }

    _old_freq       = _freq;
    _old_shape      = _shape;
    _old_nbr_stages = nbr_stages;
    _old_reso       = _reso;
    _old_aux        = _aux;
}

void FilterBreedBiquad::design_proto_filter() noexcept
{
    switch (_shape)
    {
    case FilterShape_LP:
    case FilterShape_HP: design_proto_filter_lhp(); break;
    case FilterShape_PEAK: design_proto_filter_peak(); break;
    case FilterShape_BP: design_proto_filter_bp(); break;
    case FilterShape_NOTCH: design_proto_filter_notch(); break;
    default: break;
    }
}

// Butterworth of order 2N as N sections.
void FilterBreedBiquad::design_proto_filter_lhp() noexcept
{
    const int    n  = _nbr_stages;
    const double pi = std::numbers::pi;
    for (int k = 0; k < n; ++k)
    {
        Stage& s = _stage_arr[k];
        s._a[0]  = 1;
        // Two sections get 2cos(pi/8) = 1.848 and 2cos(3pi/8) = 0.765. Damping falls with k, so
        // the last section is the most resonant one, the same one that do_update_filter sharpens.
        s._a[1]  = float(2 * std::cos((2 * k + 1) * pi / (4 * n)));
        s._a[2]  = 1;
        // A numerator of s^2 alone passes the highs, a constant one passes the lows.
        if (_shape == FilterShape_HP)
        {
            s._b[0] = 0;
            s._b[2] = 1;
        }
        else
        {
            s._b[0] = 1;
            s._b[2] = 0;
        }
        s._b[1] = 0;
    }
}

// 100^(reso / N) at the cutoff per section, 100^reso in all.
void FilterBreedBiquad::design_proto_filter_peak() noexcept
{
    const int   n  = _nbr_stages;
    // At s = j the s^0 and s^2 terms cancel, leaving a gain of 1 / a1, while far from the cutoff
    // the gain is 1. With reso 0.5 and two sections, a1 is 100^-0.25 = 0.316, so each section
    // gives 3.16 and both together 10.
    const float a1 = float(pow_100(-double(_reso) / n));
    for (int k = 0; k < n; ++k)
    {
        Stage& s = _stage_arr[k];
        s._b[0] = s._b[1] = s._b[2] = 1;
        s._a[0] = s._a[2] = 1;
        s._a[1]           = a1;
    }
}

void FilterBreedBiquad::design_proto_filter_notch() noexcept
{
    Stage& s = _stage_arr[0];
    s._b[0]  = 1;
    s._b[1]  = 0;
    s._b[2]  = 1;
    s._a[0]  = 1;
    // The numerator is zero at s = j, whatever the resonance. This term sets the width of the
    // notch: 1 at reso 0, about 0.032 at reso 1.
    s._a[1]  = float(pow_100(-0.75 * _reso));
    s._a[2]  = 1;
}

// Relative bandwidth 100 at reso 0, 1 at 0.5, 0.01 at 1. Below 0.5 the band is placed by its
// edges, the lower one never under 10 Hz, so a wide band does not reach into subsonics.
void FilterBreedBiquad::design_proto_filter_bp() noexcept
{
    const double bw = pow_100(1 - 2 * double(_reso));
    double       c  = 1;
    double       b  = bw;
    if (_reso < 0.5f)
    {
        // hi solves hi - 1/hi = bw, which puts the edges symmetrically around 1 on a log scale. At
        // reso 0, bw is 100 and the edges are about 100 and 0.01. With a 100 Hz cutoff the floor
        // raises lo to 0.1, so the centre c moves to about 3.16.
        const double hi = (bw + std::sqrt(bw * bw + 4)) / 2;
        const double lo = std::max(1 / hi, 10.0 / double(limit_design_freq(_freq, _sample_freq)));
        c               = std::sqrt(lo * hi);
        b               = hi - lo;
    }
    design_proto_filter_bp_normal(float(c), float(b));
}

// The unit-centre band-pass of relative bandwidth b / c, moved to centre c (s -> s / c). The
// bandwidth is taken relative to the centre, so the band runs from l to u as designed and the
// lower edge keeps its 10 Hz floor; at c = 1 this is the plain design with bandwidth b.
void FilterBreedBiquad::design_proto_filter_bp_normal(float c, float b) noexcept
{
    const int    n     = _nbr_stages;
    const double bw    = double(b) / c;  // relative to the centre
    const double num_1 = bw / c;
    if (n > 1)
    {
        // p is one pole of a Butterworth low-pass of order n: theta is pi/4 for two sections and
        // pi/3 for three. The band-pass mapping turns it into two poles, and each of them with its
        // conjugate makes one section.
        const double               theta = (n - 1) * std::numbers::pi / (2 * n);
        const std::complex<double> p(-std::cos(theta), std::sin(theta));
        std::complex<double>       r_arr[2];
        dsp::FilterSTransform::lp_2_pb_polezero(r_arr[0], r_arr[1], p, float(bw));
        for (int k = 0; k < 2; ++k)
        {
            Stage& s = _stage_arr[k];
            s._b[0]  = 0;
            s._b[1]  = float(num_1);
            s._b[2]  = 0;
            s._a[0]  = 1;
            s._a[1]  = float(-2 * r_arr[k].real() / c);
            // std::norm returns the squared magnitude, which is the product of a pole and its
            // conjugate.
            s._a[2]  = float(std::norm(r_arr[k]) / (double(c) * c));
        }
    }
    // An odd count leaves the real pole, which makes a section of its own: the single one for n =
    // 1, the third for n = 3. At s = jc its s^0 and s^2 terms cancel and numerator equals
    // denominator, so the gain at the centre is 1.
    if ((n & 1) != 0)
    {
        Stage& s = _stage_arr[n - 1];
        s._b[0]  = 0;
        s._b[1]  = float(num_1);
        s._b[2]  = 0;
        s._a[0]  = 1;
        s._a[1]  = float(num_1);
        s._a[2]  = float(1 / (double(c) * c));
    }
}

void FilterBreedBiquad::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "Fatness", len);
}

void FilterBreedBiquad::do_process_block(float dst_ptr[], const float src_ptr[],
                                         long nbr_spl) noexcept
{
    // The first section reads src and the following ones work in place on dst, so src is not
    // needed after the first pass.
    const float* in_ptr = src_ptr;
    for (int k = 0; k < _nbr_stages; ++k)
    {
        dsp::BiquadS& biq = _stage_arr[k]._biq;
        biq.process_block(dst_ptr, in_ptr, nbr_spl);
        biq.clip_memory(100.f);
        in_ptr = dst_ptr;
    }
    _gain.apply(dst_ptr, nbr_spl);
}

void FilterBreedBiquad::do_clear_buffers() noexcept
{
    for (auto& stage : _stage_arr) { stage._biq.clear_buffers(); }
    // A waiting update is run now so that the gain jumps to the level of the new settings instead
    // of the old ones.
    if (_update_flag) { do_update_filter(); }
    _gain.jump_to_target();
}

// exp(ln 100 * x) equals 100^x, so 0.5 gives 10 and -0.5 gives 0.1.
double FilterBreedBiquad::pow_100(double x) noexcept { return std::exp(_q_max_log * x); }

void FilterBreedBiquad::set_proto(int idx, const float b[3], const float a[3]) noexcept
{
    // This fills the s-plane side alone; transform_s_to_z must follow before the section sounds
    // different.
    dsp::BiquadS& biq = _stage_arr[idx]._biq;
    for (int i = 0; i < 3; ++i)
    {
        biq._sb[i] = b[i];
        biq._sa[i] = a[i];
    }
}

}  // namespace zd_lib
