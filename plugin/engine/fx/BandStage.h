#pragma once

#include "engine/AudioBus.h"
#include "engine/fx/BandDistoUnit.h"
#include "engine/fx/BandDryWetUnit.h"
#include "engine/fx/BandFilterUnit.h"
#include "engine/fx/BandFinalUnit.h"
#include "engine/fx/BandStereoLevelUnit.h"
#include "engine/fx/BandTapDelayUnit.h"

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi
class BandsLinkStage;
class BandsPathStage;

// One effect band: tap delay, filter, distortion, dry/wet, stereo level and the final unit, in
// this order, on the shared bus; which buses is the routing's business. A fully dry band that is
// not ramping skips the tap read, the filter and the distortion, yet its delay memory keeps
// recording, so turning it on later plays the real past.
//
// Threads: construction and init on the main thread; the rest on the audio thread. The editor
// reads the meters and switches the output meter without locks.
class BandStage
{
public:
    BandStage()                            = default;
    virtual ~BandStage()                   = default;
    BandStage(const BandStage&)            = delete;
    BandStage& operator=(const BandStage&) = delete;

    // Registers the band's parameters in unit order. Returns 0, or the first unit's error.
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
              BandsPathStage& path, mppi::ModChannel& mod_chn, int band);
    void restore() {}
    void set_sample_freq(float fs);
    void clear_buffers();
    void land() noexcept;  // [audio]
    void set_default_state();
    void update_time();

    void tick(long nbr_spl) noexcept;                  // [audio]
    void process_block_stereo(long nbr_spl) noexcept;  // [audio]
    void process_block_mono(long nbr_spl) noexcept;    // [audio]

    mppi::NotifierInterface& use_delay_link_notifier() noexcept { return _tap_delay; }
    mppi::NotifierInterface& use_freq_link_notifier() noexcept { return _filter; }
    mppi::NotificationFlag&  use_delay_link_notification() noexcept
    {
        return _tap_delay.use_delay_link_notification();
    }
    mppi::NotificationFlag& use_freq_link_notification() noexcept
    {
        return _filter.use_freq_link_notification();
    }
    float get_cur_freq_val() const noexcept { return _filter.get_cur_freq_val(); }
    float get_cur_delay_time() const noexcept { return _tap_delay.get_cur_delay_time(); }

    float get_rms_val_input() const noexcept { return _tap_delay.get_rms_val(); }  // [any]
    float get_rms_val_output() const noexcept { return _dry_wet.get_rms_val(); }   // [any]
    // The output meter only; the input meter has its own switch on the tap delay. [any]
    void activate_rms_detection(bool active_flag) noexcept
    {
        _dry_wet.activate_rms_detection(active_flag);
    }

    BandTapDelayUnit&    use_tap_delay() noexcept { return _tap_delay; }
    BandFilterUnit&      use_filter() noexcept { return _filter; }
    BandDistoUnit&       use_disto() noexcept { return _disto; }
    BandDryWetUnit&      use_dry_wet() noexcept { return _dry_wet; }
    BandStereoLevelUnit& use_stereo_level() noexcept { return _stereo_level; }
    BandFinalUnit&       use_final() noexcept { return _final; }

private:
    template <bool STEREO> void process_block(long nbr_spl) noexcept;

    BandTapDelayUnit    _tap_delay;
    BandFilterUnit      _filter;
    BandDistoUnit       _disto;
    BandDryWetUnit      _dry_wet;
    BandStereoLevelUnit _stereo_level;
    BandFinalUnit       _final;
    BandsPathStage*     _path_ptr = nullptr;
    AudioBus*           _bus_ptr  = nullptr;
    int                 _band     = -1;
};
