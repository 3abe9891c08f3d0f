#pragma once

#include "basic/FixedPoint.h"
#include "dsp/osc/SampleData.h"

// One way of playing a sample inside an oscillator (plain, hard sync with a step table, sync by
// crossfade). Pitches are 16.16 octaves; positions and speeds are 32.32 frames of mip level 0.
// Output is integer, on the 16-bit scale of the sample data. Audio thread only.
class OscWrapperInterface
{
public:
    using SampleData = dsp::SampleDataMip;

    virtual ~OscWrapperInterface() = default;

    void set_sample_data(const SampleData& data) noexcept { do_set_sample_data(data); }
    void set_base_pitch(int pitch) noexcept { do_set_base_pitch(pitch); }
    void set_sync_pos(const basic::FixedPoint& pos) noexcept { do_set_sync_pos(pos); }
    void set_sync_speed(const basic::FixedPoint& speed) noexcept { do_set_sync_speed(speed); }
    void clear_buffers() noexcept { do_clear_buffers(); }
    void process_block(int* dst_ptr, long nbr_spl) noexcept { do_process_block(dst_ptr, nbr_spl); }
    void trig(const basic::FixedPoint& pos) noexcept { do_trig(pos); }

    // Virtuals in slot order; master pitch, slave pitch and slave position are driven directly.
protected:
    virtual void do_set_sample_data(const SampleData& data) noexcept = 0;
    virtual void do_set_base_pitch(int pitch) noexcept               = 0;

public:
    virtual void do_set_master_pitch(int pitch) noexcept = 0;
    virtual void do_set_slave_pitch(int pitch) noexcept  = 0;

protected:
    virtual void do_set_sync_pos(const basic::FixedPoint& pos) noexcept     = 0;
    virtual void do_set_sync_speed(const basic::FixedPoint& speed) noexcept = 0;

public:
    virtual void do_get_slave_pos(basic::FixedPoint& pos) const noexcept = 0;
    virtual void do_set_slave_pos(const basic::FixedPoint& pos) noexcept = 0;

protected:
    virtual void do_clear_buffers() noexcept                           = 0;
    virtual void do_process_block(int* dst_ptr, long nbr_spl) noexcept = 0;
    virtual void do_trig(const basic::FixedPoint& pos) noexcept        = 0;
};
