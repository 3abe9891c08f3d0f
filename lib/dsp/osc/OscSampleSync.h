#pragma once

#include "basic/FixedPoint.h"
#include "dsp/osc/OscSample.h"
#include "dsp/osc/OscSampleSyncClock.h"
#include "dsp/delay/RingBufferVectorizer.h"
#include "dsp/delay/WavetablePolyphaseData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dsp
{

// Hard sync: the player restarts at the sync position once per master period. Each restart
// adds a band-limited step (the difference between where the player was and where it restarts,
// spread over NBR_TAPS samples by the step table) into a delay ring, so the output lags
// NBR_TAPS / 2 samples. Audio thread only. The master pitch and the step table must be set
// before the first block.
template <class OSC, int NBR_TAPS, int PHASE_BITS> class OscSampleSync
{
public:
    using SampleDataType = typename OSC::SampleDataType;
    using OutType        = typename OSC::OutType;
    using StepTable      = WavetablePolyphaseData<NBR_TAPS, PHASE_BITS, short>;

    static constexpr int RING_LEN = 128;
    static constexpr int LAG      = NBR_TAPS / 2;

    // The synth core's table: a raised-cosine step over NBR_TAPS samples minus the ideal step
    // at its middle, in Q14.
    static void build_steptable(StepTable& table) noexcept;

    OscSampleSync() noexcept { _clock._countdown = basic::FixedPoint::from_raw(1); }

    void set_sample_data(const SampleDataType& data) noexcept { _osc.set_sample_data(data); }
    void set_slave_pitch(int pitch) noexcept
    {
        _osc.set_slave_pitch(pitch);
        _clock._slave_step = _osc.get_step();
        _clock.set_level(_osc.get_level());
    }
    void              set_slave_pos(basic::FixedPoint pos) noexcept { _osc.set_slave_pos(pos); }
    basic::FixedPoint get_slave_pos() const noexcept { return _osc.get_slave_pos(); }

    void set_steptable(const StepTable& table) noexcept { _steptable_ptr = &table; }
    void set_base_pitch(int pitch) noexcept { _clock._base_pitch = pitch; }
    void set_master_pitch(int pitch) noexcept;
    void set_sync_pos(basic::FixedPoint pos) noexcept
    {
        _clock.set_sync_pos(pos, _osc.get_level());
    }
    void set_sync_speed(basic::FixedPoint speed) noexcept
    {
        _clock.set_sync_speed(speed, _osc.get_level());
    }
    basic::FixedPoint get_sync_pos() const noexcept { return _clock._sync_pos; }
    basic::FixedPoint get_countdown() const noexcept { return _clock._countdown; }
    basic::FixedPoint get_period() const noexcept { return _clock._period; }

    void clear_buffers() noexcept;
    void process_block(OutType dst_ptr[], long nbr_spl) noexcept { run<false>(dst_ptr, nbr_spl); }
    // process_block() with the same results, the player through its block kernel.
    void process_block_fast(OutType dst_ptr[], long nbr_spl) noexcept
    {
        run<true>(dst_ptr, nbr_spl);
    }

    const OSC& use_osc() const noexcept { return _osc; }

private:
    template <bool FAST> void run(OutType dst_ptr[], long nbr_spl) noexcept;
    template <bool FAST> void render(OutType dst_ptr[], long nbr_spl) noexcept;
    void restart() noexcept;

    OSC                           _osc;
    const StepTable*              _steptable_ptr = nullptr;
    OscSampleSyncClock            _clock;
    std::array<OutType, RING_LEN> _ring     = {};
    int                           _ring_pos = 0;  // next write
};

template <class OSC, int NBR_TAPS, int PHASE_BITS>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::build_steptable(StepTable& table) noexcept
{
    constexpr int len  = StepTable::TABLE_LEN;
    constexpr int half = len / 2;
    for (int i = 0; i < len; ++i)
    {
        const double v = -0.5 * std::cos(std::numbers::pi * i / len) - ((i >= half) ? 0.5 : -0.5);
        table.set(i % StepTable::NBR_PHASES, i / StepTable::NBR_PHASES,
                  static_cast<short>(v * 16384));  // toward zero
    }
}

template <class OSC, int NBR_TAPS, int PHASE_BITS>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::clear_buffers() noexcept
{
    _ring.fill(0);
    _ring_pos         = 0;
    _clock._countdown = basic::FixedPoint::from_raw(1);
}

// The next restart moves by the change of period; one already overdue happens at once.
template <class OSC, int NBR_TAPS, int PHASE_BITS>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::set_master_pitch(int pitch) noexcept
{
    _clock._master_pitch = pitch;
    const basic::FixedPoint period =
        OscSampleSyncClock::compute_period(_clock._base_pitch, _clock._master_pitch);
    _clock._countdown += period - _clock._period;
    _clock._period = period;
    if (_clock._countdown.get_int_val() < 0) { _clock._countdown = basic::FixedPoint::from_raw(1); }
}

// Per sample: add the player into ring[w], output ring[w - LAG], clear ring[w + 64]. Done in
// segments of at most 64 samples in which no cursor wraps; within such a segment doing each
// of the three steps for the whole segment in turn gives the same result.
template <class OSC, int NBR_TAPS, int PHASE_BITS>
template <bool FAST>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::render(OutType dst_ptr[], long nbr_spl) noexcept
{
    constexpr int        mask = RING_LEN - 1;
    RingBufferVectorizer vect;
    vect.set_size(RING_LEN);
    while (nbr_spl > 0)
    {
        const long len         = std::min<long>(nbr_spl, RING_LEN / 2);
        const long curs_arr[3] = {_ring_pos, (_ring_pos - LAG) & mask,
                                  (_ring_pos + RING_LEN / 2) & mask};
        vect.start(len, 3, curs_arr);
        while (vect._len_rem > 0)
        {
            const long seg = vect._len_seg;
            if constexpr (FAST) { _osc.process_block_mix_fast(&_ring[vect._curs_arr[0]], seg); }
            else { _osc.process_block_mix(&_ring[vect._curs_arr[0]], seg); }
            std::copy_n(&_ring[vect._curs_arr[1]], seg, dst_ptr);
            std::fill_n(&_ring[vect._curs_arr[2]], seg, OutType(0));
            dst_ptr += seg;
            vect.next();
        }
        _ring_pos = (_ring_pos + len) & mask;
        nbr_spl -= len;
    }
}

template <class OSC, int NBR_TAPS, int PHASE_BITS>
template <bool FAST>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::run(OutType dst_ptr[], long nbr_spl) noexcept
{
    long done = 0;
    while (done < nbr_spl)
    {
        const long k = _clock.get_run_len(nbr_spl - done);
        if (k > 0)
        {
            render<FAST>(dst_ptr + done, k);
            done += k;
            _clock.advance(k);
            // The restart position loops over the level.
            basic::FixedPoint& sp  = _clock._sync_pos_lvl;
            const int32_t      len = static_cast<int32_t>(_osc.get_level_len());
            const int32_t      p   = sp.get_int_val();
            if (p < 0) { sp.set_int_val(len + p % len); }
            else if (p >= len) { sp.set_int_val(p % len); }
        }
        if (_clock.is_restart_due()) { restart(); }
    }
    _clock.end_block(nbr_spl);
}

template <class OSC, int NBR_TAPS, int PHASE_BITS>
void OscSampleSync<OSC, NBR_TAPS, PHASE_BITS>::restart() noexcept
{
    // The restart instant lies e = -countdown samples back, 0 <= e < 1.
    const basic::FixedPoint e = basic::FixedPoint::from_raw(-_clock._countdown.get_raw());
    const basic::FixedPoint o = _clock.get_restart_offset();

    const int v_old = static_cast<int>(_osc.get_val_at(_osc.get_pos() + o));
    _osc.set_pos(_clock._sync_pos_lvl - o);
    const int v_new = static_cast<int>(_osc.get_val_at(_clock._sync_pos_lvl));
    const int diff  = v_new - v_old;

    const int    phase = static_cast<int>(e.get_frac_val() >> (32 - PHASE_BITS));
    const short* row   = _steptable_ptr->use_row(phase);
    for (int t = 0; t < NBR_TAPS; ++t)
    {
        _ring[(_ring_pos - LAG + t) & (RING_LEN - 1)] += (row[t] * diff) >> 14;
    }
    _clock.add_period();
}

using OscSampleSyncMip = OscSampleSync<OscSampleMip, 16, 8>;
extern template class OscSampleSync<OscSampleMip, 16, 8>;

}  // namespace dsp
