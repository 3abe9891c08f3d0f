#pragma once

#include "dsp/lfo/LfoOscPhased.h"

#include <cstdint>

namespace dsp
{

// A new random value in [-1, 1] at every tick, whatever its length. Different instances start
// from different seeds; clear_buffers() makes the sequence repeatable.
class LfoOscNoiseWhite final : public LfoOscPhased
{
public:
    LfoOscNoiseWhite() noexcept;

protected:
    void  do_tick(long nbr_spl) noexcept override;
    float do_get_val() const noexcept override { return _val; }
    void  do_clear_buffers() noexcept override;

private:
    std::uint32_t _seed = 1;
    float         _val  = 0.f;
};

}  // namespace dsp
