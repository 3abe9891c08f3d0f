#pragma once

#include "engine/voice/osc/OscWrapperInterface.h"

#include "dsp/osc/OscSampleSync.h"

// Hard sync: the sample restarts at the sync position once per master period, each restart
// smoothed by the band-limited step table. The restart rate follows the master pitch, the
// playback rate the slave pitch.
class OscWrapperSync : public OscWrapperInterface
{
public:
    using StepTable = dsp::OscSampleSyncMip::StepTable;

    OscWrapperSync() noexcept;  // uses the default step table until set_steptable()

    // The table is shared by every oscillator and must outlive this one.
    void set_steptable(const StepTable& table) noexcept { _osc.set_steptable(table); }

    const dsp::OscSampleSyncMip& use_osc() const noexcept { return _osc; }

    // The raised-cosine step table of the sync player, built once on first use.
    static const StepTable& use_default_steptable() noexcept;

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
    dsp::OscSampleSyncMip _osc;
};
