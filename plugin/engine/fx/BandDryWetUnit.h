#pragma once

#include "engine/AudioBus.h"
#include "engine/fx/VuRmsDetector.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotifiedInterface.h"

#include <atomic>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi
class BandsPathStage;

// Mixes one band's processed signal (output bus) with its dry input (input bus, plus the link
// input when the routing gives one): out = wet processed + (1 - wet) dry. A new wet value is
// ramped over 256 samples, across sub-blocks, and only taken once the running ramp has ended.
// Fully dry and not ramping, the band need not be processed at all. Meters the result.
//
// Threads: construction, init and set_sample_freq on the main thread while nothing renders; the
// rest on the audio thread. notify comes from any parameter writer and only raises a flag; the
// editor switches and reads the meter.
class BandDryWetUnit : public mppi::NotifiedInterface
{
public:
    using Param = FullZdmParam<ParModAdditive<1, 1>>;

    static constexpr int   RAMP_LEN  = 256;
    static constexpr float RAMP_STEP = 0.00390625f;  // 1 / RAMP_LEN

    BandDryWetUnit() noexcept                        = default;
    ~BandDryWetUnit() override                       = default;
    BandDryWetUnit(const BandDryWetUnit&)            = delete;
    BandDryWetUnit& operator=(const BandDryWetUnit&) = delete;

    // Registers the wet parameter (14 host indices). Returns 0.
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
              mppi::ModChannel& mod_chn, int band);
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void restore() {}

    void notify(mppi::NotifierInterface& sender) override;  // [any]

    void tick(long nbr_spl) noexcept;  // [audio]
    // Whether the previous block left a ramp running or a wet target above 0. [audio]
    bool need_band_processing() const noexcept { return _ramp_cnt != 0 || _wet != 0.f; }
    void process_block(long nbr_spl) noexcept;  // [audio]
    void process_block_cv(long nbr_spl, float wet) noexcept;
    void process_block_vv(long nbr_spl, float wet_start, float wet_step) noexcept;

    void update_params(bool force_flag) noexcept;
    void save_params() noexcept { _old_wet = _wet; }
    void init_fade() noexcept;
    void clear_buffers() noexcept;
    void land() noexcept;  // [audio]

    void activate_rms_detection(bool active_flag) noexcept  // [any]
    {
        _meter.activate_rms_detection(active_flag);
    }
    float get_rms_val() const noexcept { return _meter.get_level(); }  // [any]
    void  perform_rms_analysis(int nbr_spl) noexcept;                  // [audio]

    Param& use_wet() noexcept { return _wet_param; }
    float  get_wet() const noexcept { return _wet; }
    float  get_old_wet() const noexcept { return _old_wet; }
    int    get_ramp_cnt() const noexcept { return _ramp_cnt; }
    int    get_block_offset() const noexcept { return _block_offset; }

private:
    Param             _wet_param;
    AudioBus*         _bus_ptr  = nullptr;
    BandsPathStage*   _path_ptr = nullptr;
    std::atomic<bool> _changed_flag{true};
    int               _block_offset = 0;
    float             _wet          = 0.f;  // target
    float             _old_wet      = 0.f;
    int               _band         = -1;
    int               _ramp_cnt     = 0;  // samples left of the running ramp
    VuRmsDetector     _meter;
};
