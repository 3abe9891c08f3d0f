#pragma once

#include "engine/voice/osc/OscWrapperInterface.h"

#include "dsp/osc/OscSampleSyncFade.h"

// Sync by crossfade: at each restart a second read head starts at the sync position and fades
// in over one master period while the other fades out.
class OscWrapperFade : public OscWrapperInterface
{
public:
    const dsp::OscSampleSyncFadeMip& use_osc() const noexcept { return _osc; }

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
    int32_t                  wrap(int32_t pos) const noexcept;  // into [0, length)
    static basic::FixedPoint scale(basic::FixedPoint x, long n) noexcept;

    dsp::OscSampleSyncFadeMip _osc;
    long                      _len = 0;           // frames of level 0
    basic::FixedPoint         _sync_pos;          // level 0, looped
    basic::FixedPoint         _sync_speed;        // level-0 frames per output sample
    int                       _base_pitch   = 0;  // as last passed on
    int                       _master_pitch = 0;
};
