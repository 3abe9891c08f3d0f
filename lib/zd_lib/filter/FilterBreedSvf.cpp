/*
 * Setters store values and raise the flag; do_update_filter turns them into section settings and a
 * gain target. Processing limits the input into the output buffer, runs the active sections in
 * series in place there, then applies the gliding gain. Frequency, resonance and fatness changes
 * are heard only after an update, while processing reads the shape and stage count directly.
 */
#include "zd_lib/filter/FilterBreedSvf.h"

#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace zd_lib
{

FilterBreedSvf::FilterBreedSvf() noexcept
{
    for (auto& sec : _section_arr) { sec._sample_freq = -1.f; }
    do_set_sample_freq(44100.f);
    do_update_filter();
    do_clear_buffers();
}

void FilterBreedSvf::set_shape(FilterShape shape) noexcept
{
    _shape       = shape;
    _update_flag = true;
}

// The count indexes the section array: keep it inside.
void FilterBreedSvf::set_nbr_stages(int nbr_stages) noexcept
{
    _nbr_stages  = std::clamp(nbr_stages, 1, MAX_NBR_STAGES);
    _update_flag = true;
}

void FilterBreedSvf::do_set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    for (auto& sec : _section_arr) { sec._sample_freq = fs; }
    _update_flag = true;
}

void FilterBreedSvf::do_set_freq(float freq) noexcept
{
    _freq        = freq;
    _update_flag = true;
}

void FilterBreedSvf::do_set_reso(float reso) noexcept
{
    _reso        = reso;
    _update_flag = true;
}

void FilterBreedSvf::do_set_aux(float aux) noexcept
{
    _aux         = aux;
    _update_flag = true;
}

void FilterBreedSvf::do_update_filter() noexcept
{
    _update_flag = false;
    // The limited count is written back because do_process_block loops over the member and must
    // run just the sections updated here. Asking a peak for 3 stages leaves 2.
    if (_shape == FilterShape_PEAK) { _nbr_stages = std::clamp(_nbr_stages, 1, 2); }
    else if (_shape == FilterShape_NOTCH) { _nbr_stages = 1; }
    const int nbr_stages = _nbr_stages;

    // The cutoff does not enter the gain, so a pure frequency sweep skips the gain computation
    // below.
    bool gain_flag = (_shape != _old_shape || _aux != _old_aux);

    // Only the first section carries the full resonance; the later ones stay tame so a cascade
    // does not ring on every section.
    if (_shape != _old_shape || nbr_stages != _old_nbr_stages || _reso != _old_reso)
    {
        if (_shape == FilterShape_NOTCH)
        {
            for (auto& sec : _section_arr) { sec._reso = 0.75f * _reso; }
        }
        else
        {
            const float hi           = (_shape == FilterShape_PEAK) ? 0.75f : 0.5f;
            const float lo           = (_shape == FilterShape_PEAK) ? 0.f : 0.1f;
            _section_arr[0]._reso    = _reso;
            // A low-pass at resonance 0.9 gives the sections 0.9, 0.5, 0.5, and at 0 gives 0, 0.1,
            // 0.1; a peak at 0.9 gives its second section 0.75.
            const float reso_clamped = std::min(std::max(_reso, lo), hi);
            _section_arr[1]._reso    = reso_clamped;
            _section_arr[2]._reso    = reso_clamped;
        }
        gain_flag = true;
    }

    // Done on every update, for the active sections only. A section added later gets its
    // coefficients here too, since a new stage count raises the flag.
    const float freq = limit_design_freq(_freq, _sample_freq);
    for (int k = 0; k < nbr_stages; ++k)
    {
        _section_arr[k]._freq = freq;
        _section_arr[k].update_filter();
    }

    if (gain_flag)
    {
        const float n = float(nbr_stages);
        const float a = _aux;
        const float r = _reso;
        float       g = 1.f;
        switch (_shape)
        {
        // The band-pass gain falls exponentially: one stage at resonance 1 goes from 1 at fatness
        // 1 to about 0.37 at fatness 0.
        case FilterShape_BP: g = n * std::exp(-n * (1 - a) * r * (2 - r)); break;
        case FilterShape_LP:
        case FilterShape_HP:
        case FilterShape_PEAK:
        {
            // Fatness 1 gives a gain of 1 whatever the resonance, as g0 / g0. At fatness 0 and
            // resonance 1, one stage gives 0.4 / 1.4, about 0.29, and two give 0.2 / 1.2, about
            // 0.17.
            const float g0 = 0.4f / n;
            g              = g0 / ((1 - a) * r * r + g0);
            break;
        }
        default: break;
        }
        _gain.set_target(g);
    }

    _old_shape      = _shape;
    _old_nbr_stages = nbr_stages;
    _old_reso       = _reso;
    _old_aux        = _aux;
}

void FilterBreedSvf::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "Fatness", len);
}

// Output: mean of the two half steps, combined as the shape wants. The shape is chosen once per
// section and block, never per sample.
template <FilterShape SHAPE>
void FilterBreedSvf::process_section(Section& sec, float buf_ptr[], long nbr_spl) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float x    = buf_ptr[i];
        // Read before process_sample moves the state on: the first half step's high-pass, peak and
        // notch terms need the band value it started from.
        const float bp_0 = sec._bp;
        const float q    = sec._coef_q;
        const auto  s    = sec.process_sample(x);
        float       y;
        if constexpr (SHAPE == FilterShape_LP) { y = (s._lo_1 + s._lo_2) * 0.5f; }
        else if constexpr (SHAPE == FilterShape_HP)
        {
            const float hp_1 = x - q * bp_0 - s._lo_1;
            y                = (hp_1 + s._hp_2) * 0.5f;
        }
        else if constexpr (SHAPE == FilterShape_BP) { y = (s._bp_1 + s._bp_2) * 0.5f; }
        else if constexpr (SHAPE == FilterShape_PEAK)
        {
            y = ((x - q * bp_0 + s._bp_1) + (x - q * s._bp_1 + s._bp_2)) * 0.5f;
        }
        else { y = ((x - q * bp_0) + (x - q * s._bp_1)) * 0.5f; }
        buf_ptr[i] = y;
    }
}

void FilterBreedSvf::do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = std::min(std::max(src_ptr[i], -1.f), 1.f); }
    for (int k = 0; k < _nbr_stages; ++k)
    {
        Section& sec = _section_arr[k];
        switch (_shape)
        {
        case FilterShape_LP: process_section<FilterShape_LP>(sec, dst_ptr, nbr_spl); break;
        case FilterShape_HP: process_section<FilterShape_HP>(sec, dst_ptr, nbr_spl); break;
        case FilterShape_BP: process_section<FilterShape_BP>(sec, dst_ptr, nbr_spl); break;
        case FilterShape_PEAK: process_section<FilterShape_PEAK>(sec, dst_ptr, nbr_spl); break;
        default: process_section<FilterShape_NOTCH>(sec, dst_ptr, nbr_spl); break;
        }
    }
    _gain.apply(dst_ptr, nbr_spl);
}

void FilterBreedSvf::do_clear_buffers() noexcept
{
    for (auto& sec : _section_arr) { sec.clear_buffers(); }
    // A pending update runs first, so the gain jumps to the target of the new settings instead of
    // gliding there during the next blocks.
    if (_update_flag) { do_update_filter(); }
    _gain.jump_to_target();
}

}  // namespace zd_lib
