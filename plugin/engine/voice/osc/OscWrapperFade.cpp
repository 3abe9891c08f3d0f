#include "engine/voice/osc/OscWrapperFade.h"

#include "engine/FastLoops.h"

#include <algorithm>
#include <cstdint>

// The fade player rescales its countdown on every call: repeating a pitch would cost precision.
void OscWrapperFade::do_set_master_pitch(int pitch) noexcept
{
    if (pitch != _master_pitch)
    {
        _master_pitch = pitch;
        _osc.set_master_pitch(pitch);
    }
}

void OscWrapperFade::do_set_slave_pitch(int pitch) noexcept { _osc.set_slave_pitch(pitch); }

void OscWrapperFade::do_get_slave_pos(basic::FixedPoint& pos) const noexcept
{
    pos = _osc.get_slave_pos();
}

void OscWrapperFade::do_set_slave_pos(const basic::FixedPoint& pos) noexcept
{
    _osc.set_slave_pos(pos);
}

void OscWrapperFade::do_set_sample_data(const SampleData& data) noexcept
{
    _osc.set_sample_data(data);
    _len = data.get_len(0);
}

// The period depends on the base too: a new output rate must not keep the old restart rate
// until the next master pitch change.
void OscWrapperFade::do_set_base_pitch(int pitch) noexcept
{
    if (pitch != _base_pitch)
    {
        _base_pitch = pitch;
        _osc.set_base_pitch(pitch);
        _osc.set_master_pitch(_master_pitch);
    }
}

void OscWrapperFade::do_set_sync_pos(const basic::FixedPoint& pos) noexcept
{
    _sync_pos = pos;
    _osc.set_sync_pos(pos);
}

void OscWrapperFade::do_set_sync_speed(const basic::FixedPoint& speed) noexcept
{
    _sync_speed = speed;
    _osc.set_sync_speed(speed);
}

void OscWrapperFade::do_clear_buffers() noexcept { _osc.clear_buffers(); }

// The crossfade player moves its restart position through a whole block without looping it,
// so a fast sync speed would restart it far past the sample's guard zones. The block is cut at
// its restarts instead, and before each piece the restart position is set so that, once the
// player has advanced it over the piece, it lands on the looped position.
void OscWrapperFade::do_process_block(int* dst_ptr, long nbr_spl) noexcept
{
    const bool fast_flag = FastLoops::is_on();
    const auto play      = [this, fast_flag](int* p, long n)
    {
        if (fast_flag) { _osc.process_block_fast(p, n); }
        else { _osc.process_block(p, n); }
    };
    _osc.wrap_osc_pos();
    if (_len <= 0)
    {
        play(dst_ptr, nbr_spl);
        return;
    }
    long done = 0;
    while (done < nbr_spl)
    {
        const int64_t           cd  = _osc.get_countdown().get_raw();
        const int64_t           run = (cd <= 0) ? 1 : (cd + 0xFFFFFFFFLL) >> 32;  // ceil
        const long              k   = static_cast<long>(std::min<int64_t>(run, nbr_spl - done));
        const basic::FixedPoint adv = scale(_sync_speed, (cd <= 0) ? 0 : k);
        basic::FixedPoint       end = _sync_pos + adv;
        end.set_int_val(wrap(end.get_int_val()));
        _osc.set_sync_pos(end - adv);
        play(dst_ptr + done, k);
        _sync_pos += scale(_sync_speed, k);
        _sync_pos.set_int_val(wrap(_sync_pos.get_int_val()));
        done += k;
    }
    _osc.set_sync_pos(_sync_pos);
}

int32_t OscWrapperFade::wrap(int32_t pos) const noexcept
{
    const int32_t len = static_cast<int32_t>(_len);
    const int32_t r   = pos % len;
    return (r < 0) ? r + len : r;
}

basic::FixedPoint OscWrapperFade::scale(basic::FixedPoint x, long n) noexcept
{
    return basic::FixedPoint::from_raw(int64_t(uint64_t(x.get_raw()) * uint64_t(n)));
}

void OscWrapperFade::do_trig(const basic::FixedPoint& /*pos*/) noexcept {}
