/*
 * Scales each sample by a gain between 1 and the carrier's cosine; frequency and colour setters
 * act directly on the carrier and smoother, so no update step is pending.
 */
#include "zd_lib/filter/FilterBreedRingMod.h"

#include "basic/fnc.h"

namespace zd_lib
{

FilterBreedRingMod::FilterBreedRingMod() noexcept
{
    // Zero inertia puts the colour at 1 without a glide; the 5 ms is restored for later changes.
    _colour.set_inertia_time(0.f);
    _colour.set_val(1.f);
    _colour.set_inertia_time(0.005f);
    _carrier.set_sample_freq(_sample_freq);
    _carrier.set_freq(_freq);
    do_clear_buffers();
}

void FilterBreedRingMod::do_set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _carrier.set_sample_freq(fs);
}

void FilterBreedRingMod::do_set_freq(float freq) noexcept
{
    _freq = freq;
    _carrier.set_freq(freq);
}

void FilterBreedRingMod::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "Color", len);
}

void FilterBreedRingMod::do_process_block(float dst_ptr[], const float src_ptr[],
                                          long nbr_spl) noexcept
{
    // One tick covers the whole block and the loop interpolates: 0 to 1 over 4 samples gives 0,
    // 0.25, 0.5, 0.75, and 1 opens the next block.
    const float c_beg = float(_colour.get_val());
    _colour.tick(nbr_spl);
    const float c_end  = float(_colour.get_val());
    const bool  flat   = (c_beg == c_end);
    const float c_step = flat ? 0.f : (c_end - c_beg) / float(nbr_spl);
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float c = flat ? c_end : c_beg + float(i) * c_step;
        dst_ptr[i]    = src_ptr[i] * ((_carrier.get_cos() - 1) * c + 1);
        _carrier.rotate();
    }
    _carrier.normalize();
}

}  // namespace zd_lib
