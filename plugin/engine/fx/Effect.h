#pragma once

#include "dsp/dyn/ClipDetector.h"
#include "dsp/dyn/EnvFollowerPeak.h"
#include "engine/AudioBus.h"
#include "engine/fx/BandStage.h"
#include "engine/fx/BandsLinkStage.h"
#include "engine/fx/BandsPathStage.h"
#include "engine/fx/OutputLimiter.h"
#include "mppi/core/iface/NotificationFlag.h"

#include <array>
#include <atomic>

namespace mppi
{
class HPDspMgrInterface;
class ModChannel;
class PluginInternal;
}  // namespace mppi
namespace zd_lib
{
class ParamMasterVol;
}
class ParamLimiterAmount;

// The chain from the band inputs to the plug-in's output: linking and routing, the four bands
// in order 0 to 3, the master volume (ramped over 256 samples, a new value only between ramps),
// the output limiter and the output's clip and peak measurement. The master volume is the
// product of the host's master volume and a hidden second one.
//
// Threads: construction and init on the main thread; the rest on the audio thread. Parameter
// writers only raise the volume and limiter flags; the editor switches the analysis and reads
// the peak levels, band meters and clip latch without locks.
class Effect
{
public:
    static constexpr int   NBR_BANDS = 4;
    static constexpr int   FADE_LEN  = 256;  // samples of a master volume ramp
    static constexpr float FADE_STEP = 1.f / FADE_LEN;

    Effect(mppi::PluginInternal& registry, AudioBus& bus);
    virtual ~Effect()                = default;
    Effect(const Effect&)            = delete;
    Effect& operator=(const Effect&) = delete;

    // Registers master volume, limiter amount, then the link, path and band parameters; the
    // second master volume goes to the hidden list. Returns 0 or the first stage's error. [main]
    int  init(mppi::ModChannel& mod_chn, mppi::HPDspMgrInterface& hp_mgr);
    void restore() {}
    void set_sample_freq(float fs);
    // Starts a fade-in from silence; limiter, peak followers and clip latch keep their state.
    void clear_buffers();
    void land() noexcept;  // [audio]
    void set_default_state();
    void update_time();

    // Linking, routing and the bands' ticks: the first steps of a block. [audio]
    void tick(long nbr_spl) noexcept;
    // While on, new linking, routing and band filter types wait: the DSP object holds them
    // until the output has faded out, where they cannot click. [audio]
    void set_switch_hold(bool hold_flag) noexcept;
    void update_params(bool force_flag) noexcept;  // [audio]
    // nbr_spl: 1 .. 64. Output on buses 0 and 1, or bus 0 alone. [audio]
    void process_block_stereo(long nbr_spl) noexcept;
    void process_block_mono(long nbr_spl) noexcept;
    void process_final_vol_stereo(long nbr_spl) noexcept;
    void process_final_vol_mono(long nbr_spl) noexcept;

    static void subprocess_final_vol_mono_cv(float buf_ptr[], long nbr_spl, float vol) noexcept;
    static void subprocess_final_vol_mono_vv(float buf_ptr[], long nbr_spl, float vol,
                                             float step) noexcept;
    static void subprocess_final_vol_stereo_cv(float* buf_ptr_arr[], long nbr_spl,
                                               const float& vol) noexcept;
    static void subprocess_final_vol_stereo_vv(float* buf_ptr_arr[], long nbr_spl, const float& vol,
                                               const float& step) noexcept;

    void save_params() noexcept { _start_vol = _target_vol; }
    void init_fade() noexcept
    {
        if (_start_vol != _target_vol) { _remaining = FADE_LEN; }
    }

    // Peak guard for a sound a morph made: the running samples under another program's
    // settings, or the way there, can be far louder than either program. While on, the output
    // is held below GUARD_CEIL (instant attack, a 200 ms release); once off, its gain returns to
    // 1 and it stops. Programs as they are stored never pass through it. [audio]
    static constexpr float GUARD_CEIL = 0.944f;  // -0.5 dBFS
    void                   set_morph_guard(bool on_flag) noexcept { _guard_flag = on_flag; }
    // A dip of the output around a switch of the chain's structure (a morph's stepped settings),
    // the bands' inputs with it: on, they fade to silence over DUCK_LEN samples; off, back in over
    // DUCK_IN_LEN, longer: a switch that stops every voice or re-routes the bands leaves the
    // resonant filters and combs ringing for a while, which a fast fade-in plays as a burst.
    static constexpr int DUCK_LEN    = 256;
    static constexpr int DUCK_IN_LEN = 512;
    void                 set_duck(bool on_flag) noexcept { _duck_flag = on_flag; }
    bool                 is_ducked() const noexcept { return _duck_gain <= 0.f; }
    bool                 is_morph_guard_on() const noexcept { return _guard_flag; }
    float                get_guard_gain() const noexcept { return _guard_gain; }
    // The lowest gain the guard has set on a peak since the last call, 1 when it set none: what
    // the sound played since then needs taken off, not its release from a sound before. [audio]
    float take_guard_low() noexcept
    {
        const float low = _guard_low;
        _guard_low      = 1.f;
        return low;
    }

    void process_signal_analysis_stereo(long nbr_spl) noexcept;  // [audio]
    void process_signal_analysis_mono(long nbr_spl) noexcept;    // [audio]

    // Linear amplitude; chn 0 left, 1 right. Kept while the analysis is off. [any]
    float get_peak_out_val(int chn) const noexcept;
    float get_rms_band_val_input(int band) const noexcept;   // [any]
    float get_rms_band_val_output(int band) const noexcept;  // [any]
    // Output peaks and the bands' output meters; the clip detector has its own switch. [any]
    void                     activate_signal_detection(bool active_flag) noexcept;
    bool                     is_signal_detection_active() const noexcept;
    dsp::ClipDetector&       use_clip_detector() noexcept { return _clip_detector; }
    const dsp::ClipDetector& use_clip_detector() const noexcept { return _clip_detector; }

    float                   get_target_vol() const noexcept { return _target_vol; }
    float                   get_start_vol() const noexcept { return _start_vol; }
    int                     get_remaining() const noexcept { return _remaining; }
    const OutputLimiter&    use_limiter() const noexcept { return _limiter; }
    BandsLinkStage&         use_link_stage() noexcept { return _link; }
    BandsPathStage&         use_path_stage() noexcept { return _path; }
    BandStage&              use_band(int band) noexcept { return _band_arr[size_t(band)]; }
    zd_lib::ParamMasterVol* use_master_vol_2() const noexcept { return _master_vol_2_ptr; }

private:
    template <bool STEREO> void process_block(long nbr_spl) noexcept;
    template <bool STEREO> void process_final_vol(long nbr_spl) noexcept;
    void                        duck_band_inputs(long nbr_spl) noexcept;
    template <bool STEREO> void process_guard(long nbr_spl) noexcept;

    mppi::PluginInternal&            _registry;
    AudioBus&                        _bus;
    zd_lib::ParamMasterVol*          _master_vol_ptr     = nullptr;  // the registry owns it
    ParamLimiterAmount*              _limiter_amount_ptr = nullptr;  // the registry owns it
    zd_lib::ParamMasterVol*          _master_vol_2_ptr   = nullptr;  // the hidden list owns it
    mppi::NotificationFlag           _vol_flag;
    mppi::NotificationFlag           _limiter_flag;
    BandsLinkStage                   _link;
    BandsPathStage                   _path;
    std::array<BandStage, NBR_BANDS> _band_arr;
    dsp::ClipDetector                _clip_detector;
    std::atomic<bool>                _peak_active_flag{false};
    // Construction defaults (attack 5 ms, hold 20 ms, release 250 ms, for 44.1 kHz); never
    // changed, not even their rate.
    dsp::EnvFollowerPeak              _peak_l;
    dsp::EnvFollowerPeak              _peak_r;
    std::array<std::atomic<float>, 2> _peak_lvl_arr{};
    OutputLimiter                     _limiter;
    int                               _remaining   = 0;  // 0 .. 256
    float                             _target_vol  = 0.f;
    float                             _start_vol   = 0.f;
    float                             _step        = 0.f;
    bool                              _guard_flag  = false;
    float                             _guard_gain  = 1.f;
    float                             _guard_low   = 1.f;
    float                             _guard_rel   = 0.f;  // per-sample release coefficient
    bool                              _duck_flag   = false;
    float                             _duck_gain   = 1.f;
    bool                              _switch_hold = false;
};
