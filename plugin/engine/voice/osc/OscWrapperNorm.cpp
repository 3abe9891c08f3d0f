/*
 * Passes the oscillator interface's calls on to a single sample player, in part through the inline
 * methods that a caller holding the concrete type uses, so both routes act on the same state.
 */
#include "engine/voice/osc/OscWrapperNorm.h"

void OscWrapperNorm::do_set_master_pitch(int /*pitch*/) noexcept {}

void OscWrapperNorm::do_set_slave_pitch(int pitch) noexcept { _osc.set_slave_pitch(pitch); }

void OscWrapperNorm::do_get_slave_pos(basic::FixedPoint& pos) const noexcept
{
    pos = get_slave_pos();
}

void OscWrapperNorm::do_set_slave_pos(const basic::FixedPoint& pos) noexcept
{
    set_slave_pos(pos);
}

void OscWrapperNorm::do_set_sample_data(const SampleData& data) noexcept
{
    _osc.set_sample_data(data);
}

void OscWrapperNorm::do_set_base_pitch(int /*pitch*/) noexcept {}

void OscWrapperNorm::do_set_sync_pos(const basic::FixedPoint& /*pos*/) noexcept {}

void OscWrapperNorm::do_set_sync_speed(const basic::FixedPoint& /*speed*/) noexcept {}

// Pitch and read position survive this call.
void OscWrapperNorm::do_clear_buffers() noexcept {}

void OscWrapperNorm::do_process_block(int* dst_ptr, long nbr_spl) noexcept
{
    // The choice between fast and plain loop is made again for each block.
    render(dst_ptr, nbr_spl);
}

void OscWrapperNorm::do_trig(const basic::FixedPoint& pos) noexcept { _osc.set_slave_pos(pos); }
