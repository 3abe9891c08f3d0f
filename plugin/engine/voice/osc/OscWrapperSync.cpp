/*
 * Drives a single sync player through the oscillator interface, forwarding both pitches, the sync
 * settings and the sample data. The constructor installs the shared step table first, so a block
 * can be rendered without any call to set_steptable().
 */
#include "engine/voice/osc/OscWrapperSync.h"

#include "engine/FastLoops.h"

// Without a table the first restart would read through a null pointer.
OscWrapperSync::OscWrapperSync() noexcept { _osc.set_steptable(use_default_steptable()); }

const OscWrapperSync::StepTable& OscWrapperSync::use_default_steptable() noexcept
{
    // A function-local static is initialised once even when several threads arrive together. The
    // first caller pays for the build, and the table then lives until program exit, longer than
    // the voices that point to it.
    static const StepTable table = []
    {
        StepTable t;
        dsp::OscSampleSyncMip::build_steptable(t);
        return t;
    }();
    return table;
}

void OscWrapperSync::do_set_master_pitch(int pitch) noexcept { _osc.set_master_pitch(pitch); }

void OscWrapperSync::do_set_slave_pitch(int pitch) noexcept { _osc.set_slave_pitch(pitch); }

void OscWrapperSync::do_get_slave_pos(basic::FixedPoint& pos) const noexcept
{
    pos = _osc.get_slave_pos();
}

void OscWrapperSync::do_set_slave_pos(const basic::FixedPoint& pos) noexcept
{
    _osc.set_slave_pos(pos);
}

void OscWrapperSync::do_set_sample_data(const SampleData& data) noexcept
{
    _osc.set_sample_data(data);
}

void OscWrapperSync::do_set_base_pitch(int pitch) noexcept { _osc.set_base_pitch(pitch); }

void OscWrapperSync::do_set_sync_pos(const basic::FixedPoint& pos) noexcept
{
    _osc.set_sync_pos(pos);
}

void OscWrapperSync::do_set_sync_speed(const basic::FixedPoint& speed) noexcept
{
    _osc.set_sync_speed(speed);
}

void OscWrapperSync::do_clear_buffers() noexcept { _osc.clear_buffers(); }

void OscWrapperSync::do_process_block(int* dst_ptr, long nbr_spl) noexcept
{
    // Both loops work on the same player, so the switch may change between blocks.
    if (FastLoops::is_on()) { _osc.process_block_fast(dst_ptr, nbr_spl); }
    else { _osc.process_block(dst_ptr, nbr_spl); }
}

// A restart happens only on the master clock.
void OscWrapperSync::do_trig(const basic::FixedPoint& /*pos*/) noexcept {}
