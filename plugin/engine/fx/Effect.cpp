/*
 * Runs the effect chain block by block on the shared audio buses. Each block first updates
 * linking, routing and the bands' parameters, then fades the band inputs if a dip is active, runs
 * the bands in order and finishes the output: master volume, limiter, guard and dip, measurement.
 * Volume and limiter changes arrive through flags that are polled between volume ramps. The dip
 * gain is shared by two steps: duck_band_inputs reads it and process_guard advances it, so they
 * must run in that order and over the same number of samples. init must come first, as later calls
 * use the parameter pointers it sets.
 */
#include "engine/fx/Effect.h"

#include "basic/SharedPtr.h"
#include "engine/CpuOpt.h"
#include "engine/fx/ParamLimiterAmount.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Applied to both master volumes in init, so the initial gain is 0.5 x 0.5 = 0.25.
constexpr double MASTER_VOL_DEFAULT     = 0.5;
constexpr double LIMITER_AMOUNT_DEFAULT = 0.0;

// A ramp may end anywhere in a sub-block, and the SSE kernels need 16-byte-aligned buffers: an
// unaligned tail goes to the plain kernel.
void scale(float buf_ptr[], long nbr_spl, float vol) noexcept
{
    // An address is a multiple of 16 when its low four bits are zero.
    if ((reinterpret_cast<uintptr_t>(buf_ptr) & 15) == 0)
    {
        CpuOpt::scale_1_v(buf_ptr, nbr_spl, vol);
    }
    else { dsp::BasicMixing::scale_1_v(buf_ptr, nbr_spl, vol); }
}

}  // namespace

Effect::Effect(mppi::PluginInternal& registry, AudioBus& bus)
    : _registry(registry), _bus(bus), _link(registry), _path(registry)
{
}

int Effect::init(mppi::ModChannel& mod_chn, mppi::HPDspMgrInterface& hp_mgr)
{
    basic::SharedPtr<zd_lib::ParamMasterVol> vol_sptr(new zd_lib::ParamMasterVol);
    basic::SharedPtr<ParamLimiterAmount>     lim_sptr(new ParamLimiterAmount);
    vol_sptr->mppi::MidiModParam::init(MASTER_VOL_DEFAULT, 0);
    lim_sptr->mppi::MidiModParam::init(LIMITER_AMOUNT_DEFAULT, 0);
    _registry.register_param(vol_sptr);
    _registry.register_param(lim_sptr);
    _master_vol_ptr     = vol_sptr.get();
    _limiter_amount_ptr = lim_sptr.get();
    _master_vol_ptr->set_notified(&_vol_flag);
    _limiter_amount_ptr->set_notified(&_limiter_flag);

    // The second volume raises the same flag as the first, so a change of either one recomputes
    // the product.
    basic::SharedPtr<zd_lib::ParamMasterVol> vol_2_sptr(new zd_lib::ParamMasterVol);
    vol_2_sptr->mppi::MidiModParam::init(MASTER_VOL_DEFAULT, 0);
    hp_mgr.register_param(vol_2_sptr);
    _master_vol_2_ptr = vol_2_sptr.get();
    _master_vol_2_ptr->set_notified(&_vol_flag);

    BandStage* band_ptr_arr[NBR_BANDS];
    for (int b = 0; b < NBR_BANDS; ++b) { band_ptr_arr[b] = &_band_arr[size_t(b)]; }
    // The first non-zero result skips all the stages that follow and is returned.
    int ret = _link.init(band_ptr_arr, NBR_BANDS, mod_chn);
    if (ret == 0) { ret = _path.init(); }
    for (int b = 0; b < NBR_BANDS && ret == 0; ++b)
    {
        ret = _band_arr[size_t(b)].init(_registry, _bus, _link, _path, mod_chn, b);
    }
    return ret;
}

void Effect::set_sample_freq(float fs)
{
    _link.set_sample_freq(fs);
    for (BandStage& band : _band_arr) { band.set_sample_freq(fs); }
    _limiter.set_sample_freq(fs);
    // One-pole release with a time constant of 0.2 s: at 44100 Hz the coefficient is about
    // 0.000113, and after 8820 samples the distance to 1 has shrunk to about 37 %. Without a valid
    // rate the gain recovers in one sample.
    _guard_rel = (fs > 0.f) ? 1.f - std::exp(-1.f / (0.2f * fs)) : 1.f;
}

void Effect::clear_buffers()
{
    _link.clear_buffers();
    for (BandStage& band : _band_arr) { band.clear_buffers(); }
    _remaining  = 0;
    _target_vol = 0.f;
    _start_vol  = 0.f;
    _step       = 0.f;
    // A reset lands on the master volume, as on every other setting.
    update_params(true);
    // With the start equal to the target, init_fade sees no difference and the next block plays at
    // the full volume without a ramp.
    save_params();
    _step = 0.f;
}

void Effect::land() noexcept
{
    // The link state comes first, so that the bands land on current link settings.
    _link.update_params(true);
    for (BandStage& band : _band_arr) { band.land(); }
    // Drops a ramp in progress; the two calls below then make start and target equal.
    _remaining = 0;
    update_params(true);
    save_params();
    _step = 0.f;
}

void Effect::set_default_state()
{
    _master_vol_ptr->set_val_nat(MASTER_VOL_DEFAULT);
    _limiter_amount_ptr->set_val_nat(LIMITER_AMOUNT_DEFAULT);
    _link.set_default_state();
    _path.set_default_state();
    for (BandStage& band : _band_arr) { band.set_default_state(); }
}

void Effect::update_time()
{
    _link.update_time();
    for (BandStage& band : _band_arr) { band.update_time(); }
    update_params(true);
}

void Effect::set_switch_hold(bool hold_flag) noexcept
{
    _switch_hold = hold_flag;
    for (BandStage& band : _band_arr) { band.use_filter().set_switch_hold(hold_flag); }
}

void Effect::tick(long nbr_spl) noexcept
{
    // While held, the change flags stay raised, so new settings are applied on the first tick
    // after the hold ends. The link ratio's smoothing stands still as well.
    if (!_switch_hold)
    {
        _link.tick(int(nbr_spl));
        _path.update_params(false);
    }
    // The bands come after linking and routing, so they see this block's settings.
    for (BandStage& band : _band_arr) { band.tick(nbr_spl); }
}

void Effect::update_params(bool force_flag) noexcept
{
    if (force_flag || _vol_flag())
    {
        _vol_flag.reset();
        _target_vol = float(_master_vol_ptr->get_val_nat());
        // The product of both volumes is the ramp's target; process_final_vol compares it with the
        // start value to decide whether a ramp is needed.
        _target_vol = float(_target_vol * _master_vol_2_ptr->get_val_nat());
        _step       = (_target_vol - _start_vol) * FADE_STEP;
    }
    if (force_flag || _limiter_flag())
    {
        _limiter_flag.reset();
        _limiter.set_amount(float(_limiter_amount_ptr->get_val_nat()));
    }
}

void Effect::process_block_stereo(long nbr_spl) noexcept { process_block<true>(nbr_spl); }

void Effect::process_block_mono(long nbr_spl) noexcept { process_block<false>(nbr_spl); }

template <bool STEREO> void Effect::process_block(long nbr_spl) noexcept
{
    tick(nbr_spl);
    float* l_ptr = _bus[AudioBusIdx_FINAL_L].data();
    float* r_ptr = _bus[AudioBusIdx_FINAL_R].data();
    // Must run before process_guard, which moves the dip gain on to the end of this block.
    duck_band_inputs(nbr_spl);
    if constexpr (STEREO)
    {
        for (BandStage& band : _band_arr) { band.process_block_stereo(nbr_spl); }
        process_final_vol_stereo(nbr_spl);
        if (_limiter.is_active()) { _limiter.process_block_stereo(l_ptr, r_ptr, nbr_spl); }
        // The guard follows the limiter and works on its result; the analysis comes last and
        // measures what leaves the chain.
        process_guard<true>(nbr_spl);
        process_signal_analysis_stereo(nbr_spl);
    }
    else
    {
        // In mono only the left output bus is processed from here on.
        for (BandStage& band : _band_arr) { band.process_block_mono(nbr_spl); }
        process_final_vol_mono(nbr_spl);
        if (_limiter.is_active()) { _limiter.process_block_mono(l_ptr, nbr_spl); }
        process_guard<false>(nbr_spl);
        process_signal_analysis_mono(nbr_spl);
    }
}

// The bands' inputs take the same dip as the output, so that the delay memories and resonant
// filters record the voices fading out rather than cut off by the switch: an echo of a cut would
// play the step later, after the output has come back.
void Effect::duck_band_inputs(long nbr_spl) noexcept
{
    if (!_duck_flag && _duck_gain >= 1.f) { return; }
    // A fade out takes 256 samples and a fade in 512: a block of 64 lowers the gain by 0.25 or
    // raises it by 0.125. A dip reversed halfway goes on from the gain it has reached.
    const float d_step = _duck_flag ? -1.f / DUCK_LEN : 1.f / DUCK_IN_LEN;
    for (const int bus :
         {AudioBusIdx_BAND_0, AudioBusIdx_BAND_1, AudioBusIdx_BAND_2, AudioBusIdx_BAND_3})
    {
        float* const data_ptr = _bus[bus].data();
        // Each bus starts again from the stored gain, so all four get the same curve. The gain is
        // not written back here, or process_guard would apply a later part of the dip to the
        // output.
        float        d        = _duck_gain;
        for (long i = 0; i < nbr_spl; ++i)
        {
            d = std::clamp(d + d_step, 0.f, 1.f);
            data_ptr[i] *= d;
        }
    }
}

template <bool STEREO> void Effect::process_guard(long nbr_spl) noexcept
{
    // Skipped only when both gains are back at 1, so a guard or dip that has been switched off
    // still finishes its return.
    if (!_guard_flag && _guard_gain >= 1.f && !_duck_flag && _duck_gain >= 1.f) { return; }
    float*      l_ptr  = _bus[AudioBusIdx_FINAL_L].data();
    float*      r_ptr  = _bus[AudioBusIdx_FINAL_R].data();
    float       g      = _guard_gain;
    float       d      = _duck_gain;
    const float d_step = _duck_flag ? -1.f / DUCK_LEN : 1.f / DUCK_IN_LEN;
    float       low    = _guard_low;
    for (long i = 0; i < nbr_spl; ++i)
    {
        d = std::clamp(d + d_step, 0.f, 1.f);
        l_ptr[i] *= d;
        if constexpr (STEREO) { r_ptr[i] *= d; }
        // Release first, then the peak test, so a peak in this sample overrides the recovery. With
        // the guard off, only the release is left.
        g += (1.f - g) * _guard_rel;
        float a = std::fabs(l_ptr[i]);
        // The louder channel sets one gain for both, which keeps the stereo balance.
        if constexpr (STEREO) { a = std::max(a, std::fabs(r_ptr[i])); }
        // Not finite: left as it is, the clip detector reports it.
        if (_guard_flag && a * g > GUARD_CEIL && std::isfinite(a))
        {
            // Takes effect on this very sample, with no attack time: a peak of 2.0 gives 0.944 / 2
            // = 0.472, and the sample comes out at 0.944.
            g   = GUARD_CEIL / a;
            low = std::min(low, g);
        }
        l_ptr[i] *= g;
        if constexpr (STEREO) { r_ptr[i] *= g; }
    }
    // The release alone would stall just below 1 in single precision.
    if (g > 0.999f) { g = 1.f; }
    _guard_gain = g;
    _guard_low  = low;
    // The one place where the dip gain moves on; is_ducked reads this value.
    _duck_gain  = d;
}

void Effect::process_final_vol_stereo(long nbr_spl) noexcept { process_final_vol<true>(nbr_spl); }

void Effect::process_final_vol_mono(long nbr_spl) noexcept { process_final_vol<false>(nbr_spl); }

template <bool STEREO> void Effect::process_final_vol(long nbr_spl) noexcept
{
    float* buf_ptr_arr[2] = {_bus[AudioBusIdx_FINAL_L].data(), _bus[AudioBusIdx_FINAL_R].data()};
    long   pos            = 0;
    long   left           = nbr_spl;
    while (left > 0)
    {
        if (_remaining == 0)
        {
            // A new volume is taken only here, between ramps.
            save_params();
            update_params(false);
            init_fade();
            // No change, so the rest of the block gets a constant gain.
            if (_remaining == 0)
            {
                float* ptr_arr[2] = {buf_ptr_arr[0] + pos, buf_ptr_arr[1] + pos};
                if constexpr (STEREO)
                {
                    subprocess_final_vol_stereo_cv(ptr_arr, left, _target_vol);
                }
                else { subprocess_final_vol_mono_cv(ptr_arr[0], left, _target_vol); }
                return;
            }
        }
        // A ramp can span several blocks or end inside one. In the second case the loop comes
        // round again, and a volume that has changed meanwhile starts the next ramp at that
        // sample.
        const long  len        = std::min(left, long(_remaining));
        const float step       = (_target_vol - _start_vol) * FADE_STEP;
        // The position comes from the samples still to go. From 0.5 to 0.25 the step is -0.25 /
        // 256; with 64 samples done, 192 remain and the gain is 0.5 - 64 x 0.25 / 256 = 0.4375.
        // The last ramp sample is one step short of the target, which the next sample reaches.
        const float vol        = _start_vol + float(FADE_LEN - _remaining) * step;
        float*      ptr_arr[2] = {buf_ptr_arr[0] + pos, buf_ptr_arr[1] + pos};
        if constexpr (STEREO) { subprocess_final_vol_stereo_vv(ptr_arr, len, vol, step); }
        else { subprocess_final_vol_mono_vv(ptr_arr[0], len, vol, step); }
        _remaining -= int(len);
        pos += len;
        left -= len;
    }
}

void Effect::subprocess_final_vol_mono_cv(float buf_ptr[], long nbr_spl, float vol) noexcept
{
    scale(buf_ptr, nbr_spl, vol);
}

void Effect::subprocess_final_vol_mono_vv(float buf_ptr[], long nbr_spl, float vol,
                                          float step) noexcept
{
    // Gain start + i x step for every sample, not an accumulated sum: the ramp's values do
    // not depend on how the host splits it.
    for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] *= vol + float(i) * step; }
}

void Effect::subprocess_final_vol_stereo_cv(float* buf_ptr_arr[], long nbr_spl,
                                            const float& vol) noexcept
{
    // Alignment is tested for each channel separately, so the two may use different kernels.
    scale(buf_ptr_arr[0], nbr_spl, vol);
    scale(buf_ptr_arr[1], nbr_spl, vol);
}

void Effect::subprocess_final_vol_stereo_vv(float* buf_ptr_arr[], long nbr_spl, const float& vol,
                                            const float& step) noexcept
{
    float* l_ptr = buf_ptr_arr[0];
    float* r_ptr = buf_ptr_arr[1];
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float g = vol + float(i) * step;
        l_ptr[i] *= g;
        r_ptr[i] *= g;
    }
}

void Effect::process_signal_analysis_stereo(long nbr_spl) noexcept
{
    const float* l_ptr = _bus[AudioBusIdx_FINAL_L].data();
    const float* r_ptr = _bus[AudioBusIdx_FINAL_R].data();
    // Both channels feed the same detector, and it runs even when the peak analysis is off.
    _clip_detector.process_block(l_ptr, nbr_spl);
    _clip_detector.process_block(r_ptr, nbr_spl);
    if (_peak_active_flag.load(std::memory_order_relaxed))
    {
        // Relaxed order is enough: each level is a value of its own, and no other data is
        // published with it.
        _peak_lvl_arr[0].store(_peak_l.analyse_block(l_ptr, nbr_spl), std::memory_order_relaxed);
        _peak_lvl_arr[1].store(_peak_r.analyse_block(r_ptr, nbr_spl), std::memory_order_relaxed);
    }
}

void Effect::process_signal_analysis_mono(long nbr_spl) noexcept
{
    const float* ptr = _bus[AudioBusIdx_FINAL_L].data();
    _clip_detector.process_block(ptr, nbr_spl);
    if (_peak_active_flag.load(std::memory_order_relaxed))
    {
        // One follower serves both outputs, so a reader of channel 1 gets the mono level too. The
        // right follower does not advance in mono.
        const float lvl = _peak_l.analyse_block(ptr, nbr_spl);
        _peak_lvl_arr[0].store(lvl, std::memory_order_relaxed);
        _peak_lvl_arr[1].store(lvl, std::memory_order_relaxed);
    }
}

float Effect::get_peak_out_val(int chn) const noexcept
{
    // An unknown channel reads as silence rather than indexing outside the array; the band meters
    // below do the same.
    if (chn < 0 || chn > 1) { return 0.f; }
    return _peak_lvl_arr[size_t(chn)].load(std::memory_order_relaxed);
}

float Effect::get_rms_band_val_input(int band) const noexcept
{
    if (band < 0 || band >= NBR_BANDS) { return 0.f; }
    return _band_arr[size_t(band)].get_rms_val_input();
}

float Effect::get_rms_band_val_output(int band) const noexcept
{
    if (band < 0 || band >= NBR_BANDS) { return 0.f; }
    return _band_arr[size_t(band)].get_rms_val_output();
}

void Effect::activate_signal_detection(bool active_flag) noexcept
{
    // The flag is read once per block, so a switch takes effect at the next analysis.
    _peak_active_flag.store(active_flag, std::memory_order_relaxed);
    for (BandStage& band : _band_arr) { band.activate_rms_detection(active_flag); }
}

bool Effect::is_signal_detection_active() const noexcept
{
    return _peak_active_flag.load(std::memory_order_relaxed);
}
