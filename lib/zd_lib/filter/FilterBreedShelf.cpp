/*
 * Setters copy the settings into the shelf's fields and raise the flag; the update then designs
 * the low or high shelf from those fields, which the inline block processing runs.
 */
#include "zd_lib/filter/FilterBreedShelf.h"

#include "basic/fnc.h"

namespace zd_lib
{

FilterBreedShelf::FilterBreedShelf() noexcept
{
    _shelf._level       = _aux;
    _shelf._sample_freq = _sample_freq;
    _shelf._f0          = _freq;
    do_update_filter();
    do_clear_buffers();
}

void FilterBreedShelf::set_shape(FilterShape shape) noexcept
{
    _shape       = shape;
    _update_flag = true;
}

void FilterBreedShelf::do_set_sample_freq(float fs) noexcept
{
    _sample_freq        = fs;
    _shelf._sample_freq = fs;
    // _freq keeps the requested cutoff, so a higher rate can bring it back: 30000 Hz is designed
    // as 21609 Hz at a 44100 Hz rate, but as 30000 Hz at 96000 Hz.
    _shelf._f0          = limit_design_freq(_freq, fs);
    _shelf.transform_s_to_z();
    _update_flag = true;
}

void FilterBreedShelf::do_set_freq(float freq) noexcept
{
    _freq        = freq;
    _shelf._f0   = limit_design_freq(freq, _sample_freq);
    _update_flag = true;
}

void FilterBreedShelf::do_set_aux(float aux) noexcept
{
    _aux          = aux;
    _shelf._level = aux;
    _update_flag  = true;
}

// The level applies beyond the cutoff for the low-pass types, below it for the high-pass ones.
void FilterBreedShelf::do_update_filter() noexcept
{
    _update_flag = false;
    if (_shape == FilterShape_HP) { _shelf.make_low_shelf(); }
    else { _shelf.make_high_shelf(); }
}

void FilterBreedShelf::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "ShLvl", len);
}

}  // namespace zd_lib
