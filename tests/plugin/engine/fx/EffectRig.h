#pragma once

#include "engine/fx/BandStage.h"
#include "engine/fx/BandsLinkStage.h"

#include "BandRig.h"

#include <array>

namespace tvx::test
{

// The four bands with their link stage, on a band rig: routing flags at host indices 0..2,
// then the delay link flag, the frequency link flag, the mode and the ratio, then the bands.
struct EffectRig : BandRig
{
    static constexpr int BLK         = 64;
    static constexpr int DLY_LINK    = 3;
    static constexpr int FREQ_LINK   = 4;
    static constexpr int LINK_MODE   = 5;
    static constexpr int LINK_RATIO  = 6;
    static constexpr int BAND_PARAMS = 141;

    BandsLinkStage           _link{_dsp};
    std::array<BandStage, 4> _band;
    int                      _first_band_param = 0;
    int                      _init_ret         = -1;

    EffectRig()
    {
        BandStage* arr[4] = {&_band[0], &_band[1], &_band[2], &_band[3]};
        _init_ret         = _link.init(arr, 4, _mod_chn);
        _first_band_param = _dsp.get_next_param_id();
        for (int b = 0; b < 4 && _init_ret == 0; ++b)
        {
            _init_ret = _band[size_t(b)].init(_dsp, _bus, _link, _path, _mod_chn, b);
        }
        _link.set_sample_freq(FS);
        for (BandStage& b : _band) { b.set_sample_freq(FS); }
        _link.set_default_state();
        for (BandStage& b : _band) { b.set_default_state(); }
        _link.clear_buffers();
        for (BandStage& b : _band) { b.clear_buffers(); }
    }

    BandStage&                      band(int b) { return _band[size_t(b)]; }
    mppi::NormalizedParamInterface& param(int idx) { return _dsp.get_param_ref(idx); }
    // Host index of a band parameter, by its offset in the band's table.
    int band_param(int b, int offset) const { return _first_band_param + b * BAND_PARAMS + offset; }

    void tick(int len = BLK)
    {
        _link.tick(len);
        _path.tick(len);
        for (BandStage& b : _band) { b.tick(len); }
    }
    void process(int len = BLK)
    {
        for (BandStage& b : _band) { b.process_block_stereo(len); }
    }
    void run(int nbr_blocks, int len = BLK)
    {
        for (int k = 0; k < nbr_blocks; ++k)
        {
            tick(len);
            process(len);
        }
    }
};

}  // namespace tvx::test
