#pragma once

#include "dsp/filter/Shelf.h"
#include "engine/AudioBus.h"
#include "engine/fx/TapDlyMem.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/core/iface/NotifierInterface.h"

#include <array>
#include <cstdint>

namespace mppi
{
class ModChannel;
class PluginInternal;
class TimeUnit;
}  // namespace mppi
class BandsLinkStage;
class BandsPathStage;

// First unit of an effect band: records the band input into its memory and reads one delayed
// tap into the band's output bus, through a 5 Hz high-pass. No feedback. The delay time is in
// beats, so it follows the tempo. A new delay is reached within 256 samples: by gliding (the
// read speed changes, as on tape) for moves up to 256 samples down or 768 up, otherwise by a
// cross-fade between the old and the new tap. A change waits for the running transition.
// With delay linking on, band k plays (k + 1) / 4 of the first band's time.
//
// The unit notifies its listener (the link stage) when the first band's delay moves.
// Threads: construction, init and set_sample_freq on the main thread while nothing renders; the
// rest on the audio thread. Parameter writers only raise the delay-link flag.
class BandTapDelayUnit : public mppi::NotifierInterface
{
public:
    // Delay in beats = curve value x (1 + modulation), within [0, 4] beats.
    struct TimeModModifier : ParModBase
    {
        double modulate(float u, float m) const noexcept;
    };
    using Param = FullZdmParam<TimeModModifier>;

    enum FadeType : int
    {
        FadeType_IN  = 0,  // weighted by the table entry
        FadeType_OUT = 1,  // weighted by one minus the table entry
    };

    static constexpr int    TRANS_LEN  = 256;         // samples
    static constexpr double TRANS_STEP = 0.00390625;  // 1 / TRANS_LEN
    static constexpr float  MAX_TIME   = 4.f;         // s of memory at the set-up rate
    static constexpr float  HP_FREQ    = 5.f;         // Hz

    BandTapDelayUnit();
    ~BandTapDelayUnit() override                         = default;
    BandTapDelayUnit(const BandTapDelayUnit&)            = delete;
    BandTapDelayUnit& operator=(const BandTapDelayUnit&) = delete;

    // Registers the delay time (14 host indices) and sizes the memory. Returns 0, or -1 when the
    // memory could not be allocated (the band is then silent).
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
              BandsPathStage& path, mppi::ModChannel& mod_chn, int band);
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void restore() {}

    void tick(long nbr_spl) noexcept;           // [audio]
    void process_block(long nbr_spl) noexcept;  // [audio]
    void process_input(long offset, long nbr_spl) noexcept;
    void process_input_only(long nbr_spl) noexcept;  // bypassed band: record only
    void clear_buffers() noexcept;
    void land() noexcept;  // [audio]

    void update_params(bool force_flag) noexcept;
    void save_params() noexcept;
    void compute_delay_val() noexcept;
    void compute_params_steps() noexcept;
    void init_interpolation() noexcept;

    // The band's own delay time in seconds, without linking.
    float                   get_cur_delay_time() const noexcept;
    mppi::NotificationFlag& use_delay_link_notification() noexcept { return _link_flag; }
    void                    activate_rms_detection(bool active_flag) noexcept  // [any]
    {
        _mem.activate_rms_detection(active_flag);
    }
    float get_rms_val() const noexcept { return _mem.get_rms_val(); }  // [any]

    static void                          build_xfade_arr();
    static const std::array<float, 256>& use_xfade_arr() noexcept { return _xfade_arr; }

    Param&          use_delay_param() noexcept { return _dly_param; }
    TapDlyMem&      use_mem() noexcept { return _mem; }
    mppi::TimeUnit* get_time_unit() const noexcept { return _time_unit_ptr; }
    void            set_time_unit(mppi::TimeUnit& unit) noexcept { _time_unit_ptr = &unit; }
    double          get_delay() const noexcept { return _dly; }
    double          get_old_delay() const noexcept { return _old_dly; }
    double          get_step() const noexcept { return _step; }
    bool            is_transition_active() const noexcept { return _trans_flag; }
    int             get_transition_pos() const noexcept { return _trans_pos; }
    int             get_block_offset() const noexcept { return _block_offset; }

    // One tap read with linear interpolation: position and speed in samples, 32.32 fixed point.
    struct Tap
    {
        uint32_t _pos_i;
        uint32_t _pos_f;
        int32_t  _spd_i;
        uint32_t _spd_f;
    };
    static Tap make_tap(double pos, double speed, int32_t mask) noexcept;

    // The taps of the running transition at its position trans_pos: one gliding tap, or the
    // old tap fading out and the new one fading in. Delays in samples, speeds in samples per
    // sample (1: the tap stands still relative to the input).
    struct TransPlan
    {
        bool   _xfade_flag;
        double _dly;  // the gliding or fading-in tap
        double _speed;
        double _old_dly;  // the fading-out tap
        double _old_speed;
    };
    TransPlan plan_transition(long trans_pos) const noexcept;
    // Interpolated read at constant speed into dst.
    static void subprocess_block_vt_cv(float dst_ptr[], const float buf_ptr[], int32_t mask,
                                       long nbr_spl, Tap& tap) noexcept;
    // Weighted by the cross-fade table from entry trans_pos on; adds or replaces.
    static void process_block_vt_xfade(float dst_ptr[], const float buf_ptr[], int32_t mask,
                                       long nbr_spl, Tap& tap, int trans_pos, FadeType fade,
                                       bool add_flag) noexcept;

private:
    float* use_out_buf() const noexcept;
    void   process_block_ct(long pos, long nbr_spl) noexcept;
    void   process_block_vt(long pos, long trans_pos, long nbr_spl) noexcept;

    static inline std::array<float, 256> _xfade_arr{};
    static inline bool                   _xfade_built_flag = false;

    int                    _band          = -1;
    mppi::TimeUnit*        _time_unit_ptr = nullptr;
    Param                  _dly_param;
    mppi::NotificationFlag _link_flag;
    AudioBus*              _bus_ptr  = nullptr;
    BandsLinkStage*        _link_ptr = nullptr;
    BandsPathStage*        _path_ptr = nullptr;
    TapDlyMem              _mem;
    dsp::Shelf             _out_filter;  // 5 Hz high-pass
    float                  _sample_freq  = 44100.f;
    double                 _dly          = 0.0;  // samples
    double                 _old_dly      = 0.0;
    double                 _step         = 0.0;  // delay change per sample of the transition
    double                 _old_step     = 0.0;
    int                    _block_offset = 0;
    bool                   _trans_flag   = false;
    int                    _trans_pos    = 0;
};
