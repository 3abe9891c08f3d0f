#pragma once

#include "dsp/delay/InterpFncFiniteAsym.h"
#include "dsp/delay/InterpFncPeriodic.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/filter/Filter2p.h"
#include "engine/AudioBus.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotifiedInterface.h"

#include <atomic>
#include <cmath>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi
class BandsPathStage;

// Distortion of one effect band, in place on the band's output bus: a blend of an arctangent
// overdrive and a sine "puncher" that folds loud signals back, a 10 Hz high-pass against the
// offset the curves create, then an automatic gain that pulls the output level back towards
// the input level (by 1 - density) and never lets the output RMS pass 2.0.
//
// Threads: construction, init and set_sample_freq on the main thread while nothing renders; the
// rest on the audio thread. notify comes from any parameter writer and only raises a flag.
class BandDistoUnit : public mppi::NotifiedInterface
{
public:
    using Param = FullZdmParam<ParModAdditive<1, 1>>;

    // B(x) = 2/pi atan(pi x / 2): slope 1 at 0, towards +-1.
    struct BoostFnc
    {
        double operator()(double x) const noexcept
        {
            return 0.6366197723675814 * std::atan(x * 1.5707963267948966);
        }
    };
    // One period of a sine over [0, 1).
    struct PunchFnc
    {
        double operator()(double x) const noexcept { return std::sin(x * 6.283185307179586); }
    };
    using BoostTable = dsp::InterpFncFiniteAsym<-16, 16, BoostFnc>;
    using PunchTable = dsp::InterpFncPeriodic<4, PunchFnc>;

    static constexpr float LEVEL_THRESHOLD = 0.005f;  // at or below: no shaping
    static constexpr float OUT_LEVEL_LIMIT = 2.f;     // output RMS ceiling
    static constexpr float SILENCE_RMS     = 1e-9f;   // below: the output is silence
    static constexpr float ANALYSIS_TIME   = 0.05f;   // s, both level detectors

    // Gains of one curve. The fade pair is in use only in the sub-block after a level change.
    struct CurveState
    {
        float _in_gain       = 0.25f;
        float _old_in_gain   = 0.25f;
        float _out_gain      = 4.f;
        float _fade_out_gain = 0.f;  // old curve, falls to 0 over the sub-block
        float _fade_out_step = 0.f;
        float _fade_in_gain  = 0.f;  // new curve, rises to _out_gain over the sub-block
        float _fade_in_step  = 0.f;
    };

    BandDistoUnit();
    ~BandDistoUnit() override                      = default;
    BandDistoUnit(const BandDistoUnit&)            = delete;
    BandDistoUnit& operator=(const BandDistoUnit&) = delete;

    // Registers type, level and density (14 host indices each, in this order). Returns 0.
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
              mppi::ModChannel& mod_chn, int band);
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void restore() {}

    void notify(mppi::NotifierInterface& sender) override;  // [any]

    void tick(long nbr_spl) noexcept;  // [audio] once per sub-block, before processing
    void save_old() noexcept;
    void update(long nbr_spl) noexcept;
    void process_block(long nbr_spl) noexcept;  // [audio]
    void clear_buffers() noexcept;

    // Kernels, in place. process_disto picks one as process_block does.
    void process_disto(float buf_ptr[], long nbr_spl) noexcept;
    void process_disto_overdrive(float buf_ptr[], long nbr_spl) noexcept;
    void process_disto_puncher(float buf_ptr[], long nbr_spl) noexcept;
    void process_disto_mix(float buf_ptr[], long nbr_spl) noexcept;
    // A block where shaping starts (start_flag) or ends: the band's own waveform and the shaped
    // one cross-fade, rather than the curves of a level too low to shape, whose gains may be
    // another type's.
    void process_disto_edge(float buf_ptr[], long nbr_spl, bool start_flag) noexcept;
    void process_post_gain(float buf_ptr[], long nbr_spl) noexcept;

    static float get_disto_threshold() noexcept { return LEVEL_THRESHOLD; }
    // Gain that brings the output RMS towards the input RMS by 1 - density, at most to the
    // output ceiling; 0 for a silent output.
    static float compute_post_gain(float in, float out, float density) noexcept;

    // The curves at a scaled input u (overdrive) or at u table units (puncher, 16 per period).
    static float boost(float u) noexcept { return BoostTable::process_sample(u); }
    static float punch(float u) noexcept { return PunchTable::get_val(double(u)); }

    Param&            use_level() noexcept { return _level_param; }
    Param&            use_type() noexcept { return _type_param; }
    Param&            use_density() noexcept { return _density_param; }
    const CurveState& use_overdrive() const noexcept { return _od; }
    const CurveState& use_puncher() const noexcept { return _pn; }
    float             get_type() const noexcept { return _type; }
    float             get_level() const noexcept { return _level; }
    float             get_density() const noexcept { return _density; }
    float             get_post_gain() const noexcept { return _post_gain; }
    int               get_block_offset() const noexcept { return _block_offset; }

private:
    float* use_out_buf() const noexcept;
    bool   is_fading() const noexcept { return _level != _old_level; }

    int               _band = -1;
    Param             _level_param;
    Param             _type_param;  // 0 overdrive .. 1 puncher, values between blend
    Param             _density_param;
    std::atomic<bool> _changed_flag{false};
    AudioBus*         _bus_ptr  = nullptr;
    BandsPathStage*   _path_ptr = nullptr;
    dsp::RmsDetector  _in_detector;
    dsp::RmsDetector  _out_detector;
    dsp::Filter2p     _post_filter;  // 10 Hz high-pass
    float             _type      = 0.f;
    float             _density   = 0.f;
    float             _old_type  = 0.f;
    float             _level     = 0.f;
    float             _old_level = 0.f;
    CurveState        _od;
    CurveState        _pn;
    float             _post_gain     = 0.f;
    float             _old_post_gain = 0.f;
    int               _block_offset  = 0;
};
