#include "zd_lib/filter/FilterBreedMoog.h"

#include "basic/fnc.h"

namespace zd_lib
{

// The ladder knows no rate of its own; giving it the breed's defaults keeps a lone breed usable
// before its module hands over the real values.
FilterBreedMoog::FilterBreedMoog() noexcept
{
    _ladder.set_freq(_freq);
    _ladder.set_sample_freq(_sample_freq);
    do_clear_buffers();
}

void FilterBreedMoog::do_set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _ladder.set_freq(limit_design_freq(_freq, fs));
    _ladder.set_sample_freq(fs);
    _update_flag = true;
}

void FilterBreedMoog::do_set_freq(float freq) noexcept
{
    _freq = freq;
    _ladder.set_freq(limit_design_freq(freq, _sample_freq));
    _update_flag = true;
}

void FilterBreedMoog::do_set_reso(float reso) noexcept
{
    _reso = (2 - reso) * reso;
    _ladder.set_reso(_reso);
    _update_flag = true;
}

void FilterBreedMoog::do_set_aux(float aux) noexcept
{
    _aux = aux;
    _ladder.set_gain_comp(aux);
    _update_flag = true;
}

void FilterBreedMoog::do_update_filter() noexcept
{
    _ladder.update_filter();
    _update_flag = false;
}

void FilterBreedMoog::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "Fatness", len);
}

}  // namespace zd_lib
