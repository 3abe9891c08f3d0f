#include "engine/fx/OutputLimiter.h"

#include "engine/FastExp2.h"

void OutputLimiter::set_amount(float amount) noexcept
{
    _active_flag = (amount >= MIN_AMOUNT);
    if (!_active_flag) { return; }

    const double u  = float(1.f - amount);
    const double u2 = u * u;
    // The level follows the engine's 2^x so stored presets keep their ceiling: +14.6 dB at the
    // lowest amount down to -9 dB at full amount.
    const float e       = float(u2) * 4.f - 1.5f;
    const float level   = fast_exp2(e);
    _limiter._level     = level;
    _limiter._threshold = level * level;
    // From about 1 s at the lowest amount down to 20 ms at full amount.
    _limiter.set_analysis_time(float(4 * u2 * u - 6 * u2 + 3 * u + 0.02));
}

void OutputLimiter::process_block_stereo(float l_ptr[], float r_ptr[], long nbr_spl) noexcept
{
    if (_active_flag) { _limiter.process_block_stereo(l_ptr, r_ptr, l_ptr, r_ptr, nbr_spl); }
}

void OutputLimiter::process_block_mono(float buf_ptr[], long nbr_spl) noexcept
{
    if (_active_flag) { _limiter.process_block(buf_ptr, buf_ptr, nbr_spl); }
}
