#pragma once

#include "engine/AudioBus.h"
#include "engine/fx/BandStage.h"
#include "engine/fx/BandsLinkStage.h"
#include "engine/fx/BandsPathStage.h"

#include <array>

namespace mppi
{
class HPDspMgrInterface;
class ModChannel;
class PluginInternal;
}  // namespace mppi

// Interim effect section until the real one lands: it registers the master, limiter, link,
// path and band parameters under their real ids (the band units register their own) and the
// hidden second master volume, and renders by taking the voice sums straight to the output.
// Threads: construction, init and set_default_state on the main thread; the rest on the audio
// thread.
class Effect
{
public:
    static constexpr int NBR_BANDS = BandsPathStage::NBR_BANDS;

    Effect(mppi::PluginInternal& registry, AudioBus& bus);
    virtual ~Effect()                = default;
    Effect(const Effect&)            = delete;
    Effect& operator=(const Effect&) = delete;

    // Registers the next 586 ids and one hidden parameter. 0, or the first unit's error.
    int  init(mppi::ModChannel& trigger, mppi::HPDspMgrInterface& hp_mgr);
    void set_default_state();
    void set_sample_freq(float fs);
    void clear_buffers();

    void process_block_stereo(long nbr_spl) noexcept;  // [audio] voice sums to buses 0 and 1
    void process_block_mono(long nbr_spl) noexcept;    // [audio] their mean to bus 0

private:
    mppi::PluginInternal&            _registry;
    AudioBus&                        _bus;
    BandsLinkStage                   _link;
    BandsPathStage                   _path;
    std::array<BandStage, NBR_BANDS> _band_arr;
};
