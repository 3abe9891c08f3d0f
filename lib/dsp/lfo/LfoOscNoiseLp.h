#pragma once

#include "dsp/lfo/LfoOscPhased.h"

#include <array>
#include <cstdint>

namespace dsp
{

// Random values drawn once every 256 ticked samples through a cascade of identical one-pole
// low-passes: a staircase, smoother for longer periods. One stage gives brown noise, two give
// red noise. Brown noise starts from a per-instance seed; red noise is cleared (seed 1) at
// construction. clear_buffers() makes either sequence repeatable.
template <int NBR_STAGES> class LfoOscNoiseLp final : public LfoOscPhased
{
    static_assert(NBR_STAGES >= 1);

public:
    LfoOscNoiseLp() noexcept;

    long get_spl_count() const noexcept { return _spl_cnt; }  // 0 to 255 between ticks

protected:
    void  update_timing() noexcept override;
    void  do_tick(long nbr_spl) noexcept override;
    float do_get_val() const noexcept override { return _state_arr[NBR_STAGES - 1]; }
    void  do_clear_buffers() noexcept override;

private:
    void gen_rand_val() noexcept;

    std::uint32_t                 _seed        = 1;
    float                         _noise_scale = 0.f;  // raw generator value to filter input
    std::array<float, NBR_STAGES> _state_arr   = {};   // the last stage is the output
    float                         _coef        = 0.f;
    std::int32_t                  _spl_cnt     = 0;  // samples since the last new value
};

using LfoOscNoiseBrown = LfoOscNoiseLp<1>;
using LfoOscNoiseRed   = LfoOscNoiseLp<2>;

extern template class LfoOscNoiseLp<1>;
extern template class LfoOscNoiseLp<2>;

}  // namespace dsp
