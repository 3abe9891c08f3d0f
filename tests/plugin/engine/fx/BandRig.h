#pragma once

#include "engine/AudioBus.h"
#include "engine/fx/BandsPathStage.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include "ZdmDspDouble.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tvx::test
{

// What a band unit is built on: a registry that full parameters accept, the audio bus, the
// routing (parallel until a flag is set) and a note-trigger channel.
struct BandRig
{
    static constexpr float FS = 44100.f;

    ZdmDspDouble     _dsp;
    AudioBusStore    _store = create_audio_bus_store();
    AudioBus&        _bus   = _store[0];
    BandsPathStage   _path{_dsp};
    mppi::ModChannel _mod_chn;
    mppi::ModSrc     _mod_src;

    BandRig()
    {
        _path.init();
        _mod_chn.set_source(&_mod_src);
    }

    float* buf(int idx) { return _bus[size_t(idx)].data(); }
    void   fill(int idx, float val)
    {
        for (float& x : _bus[size_t(idx)]) { x = val; }
    }
    // Routing flags: global (sum of 1 and 2 feeds 3 and 4), 1-2 and 3-4 in series.
    void set_routing(bool g, bool a, bool b)
    {
        _dsp.get_param_ref(0).set_val_nat(g ? 1 : 0);
        _dsp.get_param_ref(1).set_val_nat(a ? 1 : 0);
        _dsp.get_param_ref(2).set_val_nat(b ? 1 : 0);
        _path.update_params(true);
    }
};

inline std::vector<float> make_sine(int len, float amp, float freq, float fs = BandRig::FS)
{
    std::vector<float> v(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
    {
        v[size_t(i)] = amp * float(std::sin(2 * std::numbers::pi * freq * i / fs));
    }
    return v;
}

inline double rms_of(const float* x, long n)
{
    double s = 0;
    for (long i = 0; i < n; ++i) { s += double(x[i]) * x[i]; }
    return std::sqrt(s / double(n));
}

}  // namespace tvx::test
