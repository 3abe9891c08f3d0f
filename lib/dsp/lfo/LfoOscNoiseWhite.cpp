/*
 * Advances the generator once per tick and scales its value to the output, which holds until the
 * next tick.
 */
#include "dsp/lfo/LfoOscNoiseWhite.h"

#include "dsp/lfo/LfoApprox.h"

namespace dsp
{

LfoOscNoiseWhite::LfoOscNoiseWhite() noexcept
{
    _seed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&_seed));
}

void LfoOscNoiseWhite::do_tick(long nbr_spl) noexcept
{
    advance_phase(nbr_spl);
    _seed = lfo_rand_next(_seed);
    // Maps 0 to 2^31 onto -1 to 1.
    _val  = static_cast<float>(static_cast<double>(_seed) * (1.0 / 1073741824.0) - 1.0);
}

void LfoOscNoiseWhite::do_clear_buffers() noexcept
{
    _val  = 0.f;
    _seed = 1;
}

}  // namespace dsp
