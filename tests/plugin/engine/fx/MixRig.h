#pragma once

#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/fx/MixStage.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include "ZdmDspDouble.h"

namespace tvx::test
{

// The mix stage alone on a registry: its sixteen gains take host indices 0 .. 223, gain (s, b)
// at 14 (4 s + b). Gains jump without inertia, so ramps are the stage's own.
struct MixRig
{
    static constexpr float FS = 44100.f;

    ZdmDspDouble     _dsp;
    AudioBusStore    _store = create_audio_bus_store();
    AudioBus&        _bus   = _store[0];
    mppi::ModChannel _mod_chn;
    mppi::ModSrc     _mod_src;
    MixStage         _mix{_dsp, _bus};

    MixRig()
    {
        CpuOpt::setup();
        _mod_chn.set_source(&_mod_src);
        _mix.init(_mod_chn);
        for (int s = 0; s < 4; ++s)
        {
            for (int b = 0; b < 4; ++b) { _mix.use_gain_param(s, b).set_inertia_time(0.f); }
        }
        _mix.set_sample_freq(FS);
        _mix.set_default_state();
        settle();
    }

    float* buf(int idx) { return _bus[size_t(idx)].data(); }
    float* src(int s) { return buf(AudioBusIdx_SUM_L + s); }
    float* band(int b) { return buf(AudioBusIdx_BAND_0 + b); }
    void   fill(int idx, float val)
    {
        for (float& x : _bus[size_t(idx)]) { x = val; }
    }
    void set_gain_pos(int s, int b, double pos)
    {
        _dsp.get_param_ref(14 * (4 * s + b)).set_val_nat(pos);
    }
    void set_gain(int s, int b, double gain)
    {
        set_gain_pos(s, b, MixStage::conv_gain_to_pos(gain));
    }
    // One sub-block as the DSP object runs it.
    void run(long len)
    {
        _mix.process_block_pre(len);
        _mix.process_block(len);
    }
    // Until no ramp runs and no change waits.
    void settle()
    {
        for (int k = 0; k < 8; ++k) { run(64); }
    }
};

}  // namespace tvx::test
