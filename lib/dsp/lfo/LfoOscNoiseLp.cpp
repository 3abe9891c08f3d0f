/*
 * Counts ticked samples, draws one random value per full 256 and passes it through the filter
 * stages; the output holds between draws. A change of period or sample rate renews the coefficient
 * and input scale but leaves the filter state alone, so the output does not jump.
 */
#include "dsp/lfo/LfoOscNoiseLp.h"

#include "dsp/lfo/LfoApprox.h"
#include "dsp/lfo/LfoNoiseFilter.h"

#include <cstdint>

namespace dsp
{

template <int NBR_STAGES> LfoOscNoiseLp<NBR_STAGES>::LfoOscNoiseLp() noexcept
{
    // Any per-instance value serves: instances only need different sequences.
    _seed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&_seed));
    // Without this call _coef would stay 0 until the first set-up and the output would not move.
    update_timing();
    if constexpr (NBR_STAGES > 1) { do_clear_buffers(); }
}

// The phase moves but does not shape the output.
template <int NBR_STAGES> void LfoOscNoiseLp<NBR_STAGES>::do_tick(long nbr_spl) noexcept
{
    advance_phase(nbr_spl);
    _spl_cnt += static_cast<std::int32_t>(nbr_spl);
    // A tick of 600 from a count of 0 draws twice and leaves 88.
    while (_spl_cnt >= 256)
    {
        _spl_cnt -= 256;
        gen_rand_val();
    }
}

template <int NBR_STAGES> void LfoOscNoiseLp<NBR_STAGES>::do_clear_buffers() noexcept
{
    _state_arr.fill(0.f);
    _spl_cnt = 0;
    _seed    = 1;
}

template <int NBR_STAGES> void LfoOscNoiseLp<NBR_STAGES>::update_timing() noexcept
{
    const LfoNoiseFilter flt = LfoNoiseFilter::compute(get_sample_freq(), get_period());
    _coef                    = flt.coef;
    _noise_scale             = flt.scale;
}

template <int NBR_STAGES> void LfoOscNoiseLp<NBR_STAGES>::gen_rand_val() noexcept
{
    _seed                = lfo_rand_next(_seed);
    // Centres the raw value around 0 before scaling.
    const std::int32_t r = static_cast<std::int32_t>(_seed) - 1073741823;
    float              x = static_cast<float>(r) * _noise_scale;
    for (float& s : _state_arr)
    {
        s += (x - s) * _coef;
        x = s;
    }
}

template class LfoOscNoiseLp<1>;
template class LfoOscNoiseLp<2>;

}  // namespace dsp
