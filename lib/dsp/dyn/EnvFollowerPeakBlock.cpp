/*
 * Tracks the peak of a level that arrives once per block. In process_block() a rising level takes
 * the attack branch and refills the hold counter; otherwise the counter runs down before the
 * release starts. A new hold length is loaded at the next rise or by clear_buffers().
 */
#include "dsp/dyn/EnvFollowerPeakBlock.h"

#include "basic/fnc.h"

#include <cmath>

namespace dsp
{

void EnvFollowerPeakBlock::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _period      = 1.f / fs;
    update_param();
}

void EnvFollowerPeakBlock::set_hold_time(float t) noexcept
{
    _hold_time = t;
    update_param();
}

void EnvFollowerPeakBlock::update_param() noexcept
{
    _hold_len = basic::round_int(_hold_time * _sample_freq);
}

void EnvFollowerPeakBlock::clear_buffers() noexcept
{
    _env      = 0.f;
    _hold_cnt = _hold_len;
}

float EnvFollowerPeakBlock::process_block(float level, long nbr_spl) noexcept
{
    const float d = level - _env;
    if (d > 0)
    {
        // For a constant level the exponential equals nbr_spl single-sample steps. The jump also
        // keeps a time of 0 out of the division.
        if (_period > _attack_time) { _env = level; }
        else { _env += (1.f - std::exp(-float(nbr_spl) / (_attack_time * _sample_freq))) * d; }
        _hold_cnt = _hold_len;
        return _env;
    }

    // The hold uses up the first part of the block; the release gets the rest.
    long rel_len = nbr_spl;
    if (_hold_cnt > 0)
    {
        if (_hold_cnt >= nbr_spl)
        {
            _hold_cnt -= static_cast<int>(nbr_spl);
            rel_len = 0;
        }
        else
        {
            // With 20 samples left to hold and a block of 64, the release covers 44.
            rel_len   = nbr_spl - _hold_cnt;
            _hold_cnt = 0;
        }
        if (_hold_cnt > 0) { return _env; }
    }
    if (_period > _release_time) { _env = level; }
    else { _env += (1.f - std::exp(-float(rel_len) / (_release_time * _sample_freq))) * d; }
    return _env;
}

}  // namespace dsp
