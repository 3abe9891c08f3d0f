/*
 * Blends two players of the same sample into one output, with gains that add up to 16384 from the
 * first restart on. run() cuts each block at the restarts timed by _clock: render() mixes up to
 * the next one, then restart() swaps the players' roles and sets both gains anew. The pitch
 * setters keep the clock, the fade step and _level_len in line with the players, so they come
 * before the first block.
 */
#pragma once

#include "basic/FixedPoint.h"
#include "dsp/osc/OscSample.h"
#include "dsp/osc/OscSampleSyncClock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dsp
{

// Sync by crossfade: two players alternate. At each restart the idle one starts at the sync
// position and fades in over one master period while the other fades out and keeps playing.
// Gains in Q14. Audio thread only; the master pitch must be set before the first block, and
// wrap_osc_pos() called before each block.
template <class OSC> class OscSampleSyncFade
{
public:
    using SampleDataType = typename OSC::SampleDataType;
    using OutType        = typename OSC::OutType;

    static constexpr int CHUNK_LEN = 256;

    // set_master_pitch() divides by the previous period, which must therefore not be 0 at the
    // first call.
    OscSampleSyncFade() noexcept { _clock._period = basic::FixedPoint(10000, 0); }

    void set_sample_data(const SampleDataType& data) noexcept;
    void set_slave_pitch(int pitch) noexcept;
    // Moves the active player only; the one fading out plays on from where it is.
    void set_slave_pos(basic::FixedPoint pos) noexcept { _osc_arr[_active].set_slave_pos(pos); }
    basic::FixedPoint get_slave_pos() const noexcept { return _osc_arr[_active].get_slave_pos(); }

    // Takes effect at the next set_master_pitch(), which computes the period.
    void set_base_pitch(int pitch) noexcept { _clock._base_pitch = pitch; }
    void set_master_pitch(int pitch) noexcept;
    void set_sync_pos(basic::FixedPoint pos) noexcept
    {
        _clock.set_sync_pos(pos, _osc_arr[0].get_level());
    }
    void set_sync_speed(basic::FixedPoint speed) noexcept
    {
        _clock.set_sync_speed(speed, _osc_arr[0].get_level());
    }

    void clear_buffers() noexcept;
    void wrap_osc_pos() noexcept;
    void process_block(OutType dst_ptr[], long nbr_spl) noexcept { run<false>(dst_ptr, nbr_spl); }
    // process_block() with the same results, both players through their block kernel.
    void process_block_fast(OutType dst_ptr[], long nbr_spl) noexcept
    {
        run<true>(dst_ptr, nbr_spl);
    }

    basic::FixedPoint get_sync_pos() const noexcept { return _clock._sync_pos; }
    int               get_active() const noexcept { return _active; }
    int               get_gain(int osc) const noexcept { return _gain_arr[osc]; }
    int               get_fade_step() const noexcept { return _fade_step; }
    basic::FixedPoint get_countdown() const noexcept { return _clock._countdown; }
    basic::FixedPoint get_period() const noexcept { return _clock._period; }
    const OSC&        use_osc(int osc) const noexcept { return _osc_arr[osc]; }
    // A pitch set through this reference does not reach _clock or _level_len; set_slave_pitch()
    // updates them along with both players.
    OSC&              use_osc(int osc) noexcept { return _osc_arr[osc]; }

private:
    template <bool FAST> void run(OutType dst_ptr[], long nbr_spl) noexcept;
    template <bool FAST> void render(OutType dst_ptr[], long nbr_spl) noexcept;
    void restart() noexcept;

    std::array<OSC, 2>             _osc_arr;
    int                            _active    = 0;  // started at the last restart
    // Length of the players' current level, refreshed by set_slave_pitch() and used as the divisor
    // in wrap_osc_pos().
    long                           _level_len = 0;
    OscSampleSyncClock             _clock;
    std::array<OutType, CHUNK_LEN> _scratch   = {};  // the idle player's output
    // Indexed by player, not by role: a restart changes _active and leaves each gain with its
    // player.
    std::array<int, 2>             _gain_arr  = {0, 0};
    int                            _fade_step = 0;  // gain change per sample
};

template <class OSC>
void OscSampleSyncFade<OSC>::set_sample_data(const SampleDataType& data) noexcept
{
    // The table pointers and _level_len still belong to the old sample until set_slave_pitch() is
    // called.
    _osc_arr[0].set_sample_data(data);
    _osc_arr[1].set_sample_data(data);
}

template <class OSC> void OscSampleSyncFade<OSC>::set_slave_pitch(int pitch) noexcept
{
    _osc_arr[0].set_slave_pitch(pitch);
    _osc_arr[1].set_slave_pitch(pitch);
    // Both players share one pitch, so player 0 gives the step and level for both.
    _clock._slave_step = _osc_arr[0].get_step();
    _clock.set_level(_osc_arr[0].get_level());
    _level_len = _osc_arr[0].get_level_len();
}

template <class OSC> void OscSampleSyncFade<OSC>::clear_buffers() noexcept
{
    _gain_arr         = {0, 0};
    // A zero countdown makes the run length 0, so run() restarts before rendering: the new player
    // begins at gain 0, the other at 16384.
    _clock._countdown = basic::FixedPoint();  // restart before the next sample
}

// The countdown keeps its phase within the period rather than its distance.
template <class OSC> void OscSampleSyncFade<OSC>::set_master_pitch(int pitch) noexcept
{
    _clock._master_pitch = pitch;
    const basic::FixedPoint period =
        OscSampleSyncClock::compute_period(_clock._base_pitch, _clock._master_pitch);
    // A full fade spread over one period: a base pitch 8 octaves above the master gives 512
    // samples and a step of 32.
    _fade_step = static_cast<int>(std::lround(16384.f / static_cast<float>(period.get_val_dbl())));
    // With 128 of 512 samples left, a new period of 256 leaves 64. This must use the old period,
    // so _period is stored afterwards.
    _clock._countdown = basic::FixedPoint(_clock._countdown.get_val_dbl() *
                                          (period.get_val_dbl() / _clock._period.get_val_dbl()));
    _clock._period    = period;
}

// Keeps the idle player on the looped sample while it runs on at its falling gain.
template <class OSC> void OscSampleSyncFade<OSC>::wrap_osc_pos() noexcept
{
    OSC&              osc = _osc_arr[1 - _active];
    basic::FixedPoint pos = osc.get_pos();
    const int32_t     p   = pos.get_int_val();
    const int32_t     len = static_cast<int32_t>(_level_len);
    // Small excursions are left to the guard zones. For a length of 1000, position 1265 stays,
    // 1300 becomes 300, and -300 becomes 700 because the remainder of a negative number is
    // negative.
    if (p < -265)
    {
        int32_t r = p % len;
        if (r < 0) { r += len; }
        pos.set_int_val(r);
    }
    else if (p >= len + 266) { pos.set_int_val(p % len); }
    osc.set_pos(pos);
}

template <class OSC>
template <bool FAST>
void OscSampleSyncFade<OSC>::render(OutType dst_ptr[], long nbr_spl) noexcept
{
    OSC&      act = _osc_arr[_active];
    OSC&      idl = _osc_arr[1 - _active];
    int&      ga  = _gain_arr[_active];
    int&      gi  = _gain_arr[1 - _active];
    const int s   = _fade_step;
    while (nbr_spl > 0)
    {
        const int len = static_cast<int>(std::min<long>(nbr_spl, CHUNK_LEN));
        if constexpr (FAST)
        {
            // The active player renders straight into the output, so only the idle one needs the
            // scratch buffer, whose size limits the chunk.
            act.process_block_fast(dst_ptr, len);
            idl.process_block_fast(_scratch.data(), len);
        }
        else
        {
            act.process_block(dst_ptr, len);
            idl.process_block(_scratch.data(), len);
        }
        for (int j = 0; j < len; ++j)
        {
            dst_ptr[j] = (((gi - j * s) * _scratch[j]) >> 14) + (((ga + j * s) * dst_ptr[j]) >> 14);
        }
        // Written back through the references, so the next chunk or block continues the ramp where
        // this one ended.
        ga += len * s;
        gi -= len * s;
        dst_ptr += len;
        nbr_spl -= len;
    }
}

template <class OSC>
template <bool FAST>
void OscSampleSyncFade<OSC>::run(OutType dst_ptr[], long nbr_spl) noexcept
{
    long done = 0;
    while (done < nbr_spl)
    {
        // Rounded up: a countdown of 2.25 renders 3 samples and leaves -0.75, so the restart
        // instant lies less than one sample back.
        const long k = _clock.get_run_len(nbr_spl - done);
        if (k > 0)
        {
            render<FAST>(dst_ptr + done, k);
            _clock.advance(k);
            done += k;
        }
        if (_clock.is_restart_due()) { restart(); }
    }
    // Moves the level-0 sync position once for the whole block; advance() has already moved the
    // level's copy run by run.
    _clock.end_block(nbr_spl);
}

template <class OSC> void OscSampleSyncFade<OSC>::restart() noexcept
{
    // Swapped first, so that _active below means the player being started.
    _active                          = 1 - _active;
    const basic::FixedPoint o        = _clock.get_restart_offset();
    const int               gain_new = static_cast<int>(std::lround(-o.get_val_dbl() * _fade_step));
    _gain_arr[_active]               = gain_new;
    // Set from the new gain rather than carried on, which drops the ramp's rounding: a period of
    // 640 has a step of 26, not 25.6, and would end 256 too high.
    _gain_arr[1 - _active]           = 16384 - gain_new;
    // The new player is placed as if started at the exact instant: a countdown of -0.25 at step
    // 1.5 puts it 0.375 samples past the sync position.
    _osc_arr[_active].set_pos(_clock._sync_pos_lvl - o);
    _clock.add_period();
}

using OscSampleSyncFadeMip = OscSampleSyncFade<OscSampleMip>;
extern template class OscSampleSyncFade<OscSampleMip>;

}  // namespace dsp
