#pragma once

#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"
#include "mppi/hp/HPDspMgr.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include "BandRig.h"
#include "ZdmDspDouble.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tvx::test
{

// The mix stage and the effect section on one registry and one bus, set up as the DSP object
// does: mix gains at host indices 0 .. 223, then the effect's.
struct ChainRig
{
    static constexpr float FS  = 44100.f;
    static constexpr long  BLK = 64;
    // Host indices of the effect's parameters here.
    static constexpr int MIX_PARAMS  = 224;
    static constexpr int MASTER_VOL  = MIX_PARAMS;
    static constexpr int LIMITER     = MIX_PARAMS + 1;
    static constexpr int SERIAL_G    = MIX_PARAMS + 19;
    static constexpr int FIRST_BAND  = MIX_PARAMS + 22;
    static constexpr int BAND_PARAMS = 141;

    ZdmDspDouble     _dsp;
    mppi::HPDspMgr   _hp;
    AudioBusStore    _store = create_audio_bus_store();
    AudioBus&        _bus   = _store[0];
    mppi::ModChannel _mod_chn;
    mppi::ModSrc     _mod_src;
    MixStage         _mix{_dsp, _bus};
    Effect           _fx{_dsp, _bus};
    int              _init_ret = -1;

    ChainRig()
    {
        CpuOpt::setup();
        _mod_chn.set_source(&_mod_src);
        _init_ret = _mix.init(_mod_chn);
        if (_init_ret == 0) { _init_ret = _fx.init(_mod_chn, _hp); }
        _mix.set_sample_freq(FS);
        _fx.set_sample_freq(FS);
        _mix.set_default_state();
        _fx.set_default_state();
        _mix.clear_buffers();
        _fx.clear_buffers();
    }

    float* buf(int idx) { return _bus[size_t(idx)].data(); }
    void   fill(int idx, float val, long len = 128)
    {
        for (long i = 0; i < len; ++i) { _bus[size_t(idx)][size_t(i)] = val; }
    }
    mppi::NormalizedParamInterface& param(int idx) { return _dsp.get_param_ref(idx); }
    void                            set_routing(bool g, bool a, bool b)
    {
        param(SERIAL_G).set_val_nat(g ? 1 : 0);
        param(SERIAL_G + 1).set_val_nat(a ? 1 : 0);
        param(SERIAL_G + 2).set_val_nat(b ? 1 : 0);
    }
    // The effect alone on band inputs already in place.
    void run_fx(long len, bool stereo_flag = true)
    {
        if (stereo_flag) { _fx.process_block_stereo(len); }
        else { _fx.process_block_mono(len); }
    }
    // The whole chain on source buses already in place.
    void run_chain(long len, bool stereo_flag = true)
    {
        _mix.process_block_pre(len);
        _mix.process_block(len);
        run_fx(len, stereo_flag);
    }
};

// Amplitude of the sine component at freq in x (a whole number of periods long).
inline double tone_amp(const std::vector<float>& x, double freq, double fs = ChainRig::FS)
{
    double c = 0;
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double ph = 2 * std::numbers::pi * freq * double(i) / fs;
        c += x[i] * std::cos(ph);
        s += x[i] * std::sin(ph);
    }
    return 2 * std::hypot(c, s) / double(x.size());
}

}  // namespace tvx::test
