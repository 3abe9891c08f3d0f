/*
 * Advances a smoothed gain once per block and scales the samples between its values before and
 * after.
 */
#include "zd_lib/filter/FilterGainRamp.h"

#include "dsp/mix/BasicMixing.h"

namespace zd_lib
{

FilterGainRamp::FilterGainRamp() noexcept { jump_to_target(); }

void FilterGainRamp::set_target(float g) noexcept
{
    _target = g;
    _gain.set_val(g);
}

void FilterGainRamp::jump_to_target() noexcept
{
    _gain.set_inertia_time(0.f);
    _gain.set_val(_target);
    _gain.set_inertia_time(INERTIA_TIME);
}

void FilterGainRamp::apply(float buf_ptr[], long nbr_spl) noexcept
{
    const float g_beg = float(_gain.get_val());
    _gain.tick(nbr_spl);
    const float g_end = float(_gain.get_val());
    // Both ends are tested, because a glide that merely starts or ends at 1 must still be applied.
    if (g_beg == 1.f && g_end == 1.f) { return; }
    dsp::BasicMixing::copy_1_1_vlrauto(buf_ptr, buf_ptr, nbr_spl, g_beg, g_end);
}

}  // namespace zd_lib
