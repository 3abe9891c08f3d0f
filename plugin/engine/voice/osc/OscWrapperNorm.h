#pragma once

#include "engine/voice/osc/OscWrapperInterface.h"

#include "dsp/osc/OscSample.h"
#include "engine/FastLoops.h"

// Plain playback: the sample transposed by the slave pitch. Base and master pitch and the
// sync settings mean nothing here; a trigger moves the read position.
class OscWrapperNorm final : public OscWrapperInterface
{
public:
    const dsp::OscSampleMip& use_osc() const noexcept { return _osc; }
    dsp::OscSampleMip&       use_osc() noexcept { return _osc; }

    // What the virtuals below do, for an owner that knows it plays this wrapper: no virtual
    // call per block. Setting the sync position would do nothing and has no form here.
    basic::FixedPoint get_slave_pos() const noexcept { return _osc.get_slave_pos(); }
    void              set_slave_pos(basic::FixedPoint pos) noexcept { _osc.set_slave_pos(pos); }
    void              render(int* dst_ptr, long nbr_spl) noexcept
    {
        if (FastLoops::is_on()) { _osc.process_block_fast(dst_ptr, nbr_spl); }
        else { _osc.process_block(dst_ptr, nbr_spl); }
    }
    // render() with the fast loops on, has_avx2() true and nbr_spl >= 8, checked by the caller.
    void render_avx2(int* dst_ptr, long nbr_spl) noexcept
    {
        _osc.process_block_avx2(dst_ptr, nbr_spl);
    }

    void do_set_master_pitch(int pitch) noexcept override;
    void do_set_slave_pitch(int pitch) noexcept override;
    void do_get_slave_pos(basic::FixedPoint& pos) const noexcept override;
    void do_set_slave_pos(const basic::FixedPoint& pos) noexcept override;

protected:
    void do_set_sample_data(const SampleData& data) noexcept override;
    void do_set_base_pitch(int pitch) noexcept override;
    void do_set_sync_pos(const basic::FixedPoint& pos) noexcept override;
    void do_set_sync_speed(const basic::FixedPoint& speed) noexcept override;
    void do_clear_buffers() noexcept override;
    void do_process_block(int* dst_ptr, long nbr_spl) noexcept override;
    void do_trig(const basic::FixedPoint& pos) noexcept override;

private:
    dsp::OscSampleMip _osc;
};
