#pragma once

#include "engine/AudioBus.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "zd_lib/mix/StLevel.h"

#include <atomic>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi
class BandsPathStage;

// Default pan and volume of each band: the first two bands slightly apart, the others centred.
extern const double BandStereoLevelUnit_pan_arr[4];
extern const double BandStereoLevelUnit_vol_arr[4];

// Places one band's mono output bus into the final left and right buses with the band's volume
// and pan (left = vol (1 - pan), right = vol (1 + pan)). The first band writes the final buses,
// the others add to them. Gain changes ramp over 256 samples, across sub-blocks; a new value is
// taken once the running ramp has ended. In mono only the left bus is used, with the volume.
//
// Threads: construction, init and set_sample_freq on the main thread while nothing renders; the
// rest on the audio thread. notify comes from any parameter writer and only raises a flag.
class BandStereoLevelUnit : public mppi::NotifiedInterface
{
public:
    using VolParam = FullZdmParam<ParModAdditiveNorm<1, 2>>;
    using PanParam = FullZdmParam<ParModAdditive<2, 1>>;

    static constexpr int   RAMP_LEN  = 256;
    static constexpr float RAMP_STEP = 0.00390625f;  // 1 / RAMP_LEN

    BandStereoLevelUnit() noexcept                             = default;
    ~BandStereoLevelUnit() override                            = default;
    BandStereoLevelUnit(const BandStereoLevelUnit&)            = delete;
    BandStereoLevelUnit& operator=(const BandStereoLevelUnit&) = delete;

    // Registers volume then pan (14 host indices each). Returns 0.
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
              mppi::ModChannel& mod_chn, int band);
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void restore() {}

    void notify(mppi::NotifierInterface& sender) override;  // [any]

    void tick(long nbr_spl) noexcept;  // [audio]
    void update_params(bool force_flag) noexcept;
    void save_params() noexcept;
    void init_fade() noexcept;
    void clear_buffers() noexcept;
    void land() noexcept;  // [audio]

    void process_block_stereo(long nbr_spl) noexcept;  // [audio]
    void process_block_mono(long nbr_spl) noexcept;    // [audio]

    // dst_arr: left and right. add_flag: add into the destinations instead of writing them.
    static void process_block_stereo_cv(float* dst_arr[2], const float src_ptr[], long nbr_spl,
                                        bool add_flag, const zd_lib::StLevel& gain) noexcept;
    static void process_block_stereo_vv(float* dst_arr[2], const float src_ptr[], long nbr_spl,
                                        bool add_flag, const zd_lib::StLevel& gain,
                                        const zd_lib::StLevel& step) noexcept;
    static void process_block_mono_cv(float dst_ptr[], const float src_ptr[], long nbr_spl,
                                      bool add_flag, float gain) noexcept;
    static void process_block_mono_vv(float dst_ptr[], const float src_ptr[], long nbr_spl,
                                      bool add_flag, float gain, float step) noexcept;

    VolParam&              use_volume() noexcept { return _vol_param; }
    PanParam&              use_pan() noexcept { return _pan_param; }
    const zd_lib::StLevel& get_gain() const noexcept { return _gain; }
    const zd_lib::StLevel& get_old_gain() const noexcept { return _old_gain; }
    const zd_lib::StLevel& get_step() const noexcept { return _step; }
    int                    get_ramp_cnt() const noexcept { return _ramp_cnt; }
    bool                   is_adding() const noexcept { return _add_flag; }
    int                    get_block_offset() const noexcept { return _block_offset; }

private:
    template <bool STEREO> void process_block(long nbr_spl) noexcept;

    VolParam          _vol_param;
    PanParam          _pan_param;
    AudioBus*         _bus_ptr  = nullptr;
    BandsPathStage*   _path_ptr = nullptr;
    std::atomic<bool> _changed_flag{false};
    int               _block_offset = 0;
    float             _vol          = 0.f;
    float             _old_vol      = 0.f;
    float             _pan          = 0.f;
    float             _old_pan      = 0.f;
    zd_lib::StLevel   _gain;
    zd_lib::StLevel   _old_gain;
    zd_lib::StLevel   _step;
    int               _band     = -1;
    int               _ramp_cnt = RAMP_LEN;  // samples left of the running ramp
    bool              _add_flag = false;
};
