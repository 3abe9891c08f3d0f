#pragma once

#include "basic/FixedPoint.h"
#include "dsp/osc/OscSamplePow2.h"

#include <algorithm>
#include <cstdint>

namespace dsp
{

// Timing shared by the sync oscillators: the countdown to the next restart, the master period
// and the sync position, which moves at the sync speed. Positions and speeds are kept in level-0
// samples and, for the player's current level, shifted down by the level.
class OscSampleSyncClock
{
public:
    // 2^(d / 65536 + 1) output samples for d = base - master pitch (16.16 octaves).
    static basic::FixedPoint compute_period(int base_pitch, int master_pitch) noexcept
    {
        const int d = base_pitch - master_pitch;
        return osc_pow2_shifted(d, (d >> 16) + 2);
    }

    void set_level(int level) noexcept
    {
        _sync_pos_lvl   = _sync_pos >> level;
        _sync_speed_lvl = _sync_speed >> level;
    }
    void set_sync_pos(basic::FixedPoint pos, int level) noexcept
    {
        _sync_pos     = pos;
        _sync_pos_lvl = pos >> level;
    }
    void set_sync_speed(basic::FixedPoint speed, int level) noexcept
    {
        _sync_speed     = speed;
        _sync_speed_lvl = speed >> level;
    }

    // Samples to render before the next restart check: up to ceil(countdown).
    long get_run_len(long nbr_spl_left) const noexcept
    {
        const int64_t cd_ceil = (_countdown.get_raw() + 0xFFFFFFFFLL) >> 32;
        return static_cast<long>(std::min<int64_t>(nbr_spl_left, cd_ceil));
    }
    void advance(long nbr_spl) noexcept
    {
        _countdown -= basic::FixedPoint(static_cast<int32_t>(nbr_spl), 0);
        _sync_pos_lvl += scale(_sync_speed_lvl, nbr_spl);
    }
    void end_block(long nbr_spl) noexcept { _sync_pos += scale(_sync_speed, nbr_spl); }
    bool is_restart_due() const noexcept { return _countdown.get_raw() <= 0; }

    // Where the player was at the restart instant, relative to now: countdown x step (<= 0).
    basic::FixedPoint get_restart_offset() const noexcept
    {
        return basic::FixedPoint(_countdown.get_val_dbl() * _slave_step.get_val_dbl());
    }
    void add_period() noexcept
    {
        _countdown += _period;
        // Without a master pitch the period may be 0: restart once per sample, not forever.
        if (_countdown.get_raw() <= 0) { _countdown = basic::FixedPoint::from_raw(1); }
    }

    int               _base_pitch   = 0;
    int               _master_pitch = 0;
    basic::FixedPoint _countdown;   // output samples until the next restart
    basic::FixedPoint _period;      // output samples between restarts
    basic::FixedPoint _slave_step;  // the player's step
    basic::FixedPoint _sync_pos;    // restart position
    basic::FixedPoint _sync_pos_lvl;
    basic::FixedPoint _sync_speed;  // per output sample
    basic::FixedPoint _sync_speed_lvl;

private:
    static basic::FixedPoint scale(basic::FixedPoint x, long n) noexcept
    {
        return basic::FixedPoint::from_raw(x.get_raw() * n);
    }
};

}  // namespace dsp
