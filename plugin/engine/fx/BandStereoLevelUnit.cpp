/*
 * Applies one band's volume and pan to its mono signal and mixes the result into the final buses.
 * tick rewinds the offset into the bus buffers, and each processing call then handles the next
 * stretch from there. Parameter changes only raise _changed_flag; the processing loop looks at it
 * when no ramp is running, keeps the reached gains as the start and moves to the new ones. Band 0
 * has to run first for each stretch, since it overwrites the buses that the other bands add to.
 */
#include "engine/fx/BandStereoLevelUnit.h"

#include "basic/SharedPtr.h"
#include "engine/fx/BandsPathStage.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zd_lib/param/ParamVoiceOut.h"
#include "zel/conc/TakeFlag.h"

const double BandStereoLevelUnit_pan_arr[4] = {-0.4, 0.4, 0.0, 0.0};
const double BandStereoLevelUnit_vol_arr[4] = {1.0, 1.0, 1.0, 1.0};

// The band must be 0 to 3, as it indexes the default tables. The bus and path are kept as
// pointers, so they must outlive the unit.
int BandStereoLevelUnit::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
                              mppi::ModChannel& mod_chn, int band)
{
    using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

    _band     = band;
    _bus_ptr  = &bus;
    _path_ptr = &path;

    auto*     vol_ptr = new zd_lib::ParamVoiceGain;
    ParamSptr vol_sptr(vol_ptr);
    vol_ptr->init(BandStereoLevelUnit_vol_arr[band], 5, band);
    auto*     pan_ptr = new zd_lib::ParamVoicePan;
    ParamSptr pan_sptr(pan_ptr);
    pan_ptr->init(BandStereoLevelUnit_pan_arr[band], 5, band);

    // The wrappers register themselves for tempo changes too.
    _vol_param.init(vol_sptr, plugin, 0, mod_chn);
    _pan_param.init(pan_sptr, plugin, 100, mod_chn);
    _vol_param.set_notified(this);
    _pan_param.set_notified(this);
    _add_flag = (band != 0);
    return 0;
}

void BandStereoLevelUnit::set_sample_freq(float fs)
{
    _vol_param.set_sample_freq(fs);
    _pan_param.set_sample_freq(fs);
}

void BandStereoLevelUnit::set_default_state()
{
    _vol_param.set_default_state(BandStereoLevelUnit_vol_arr[_band]);
    _pan_param.set_default_state(BandStereoLevelUnit_pan_arr[_band]);
}

void BandStereoLevelUnit::update_time()
{
    _vol_param.update_time();
    _pan_param.update_time();
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandStereoLevelUnit::notify(mppi::NotifierInterface&)
{
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandStereoLevelUnit::tick(long nbr_spl) noexcept
{
    _block_offset = 0;
    _vol_param.tick(nbr_spl);
    _pan_param.tick(nbr_spl);
}

void BandStereoLevelUnit::update_params(bool force_flag) noexcept
{
    if (!zel::conc::take_flag(_changed_flag, std::memory_order_relaxed) && !force_flag) { return; }
    _vol     = float(_vol_param.get_mod_val());
    _pan     = float(_pan_param.get_mod_val());
    // With volume 1 and pan -0.4 the left gain is 1.4 and the right 0.6; the two add up to twice
    // the volume whatever the pan.
    _gain._l = (1.f - _pan) * _vol;
    _gain._r = (1.f + _pan) * _vol;
    // The steps count from the old gains, so save_params has to run first when a ramp is to start
    // from the current level. From 1.0 to 1.4 the step is 0.4 / 256 = 0.0015625.
    _step._l = (_gain._l - _old_gain._l) * RAMP_STEP;
    _step._r = (_gain._r - _old_gain._r) * RAMP_STEP;
}

void BandStereoLevelUnit::save_params() noexcept
{
    _old_vol  = _vol;
    _old_pan  = _pan;
    _old_gain = _gain;
}

// Starts nothing when update_params left the gains as they were. The mono path relies on this test
// too, so a pure pan change runs a mono ramp whose step is 0.
void BandStereoLevelUnit::init_fade() noexcept
{
    if (_gain._l != _old_gain._l || _gain._r != _old_gain._r) { _ramp_cnt = RAMP_LEN; }
}

// Jumps to the current parameter values and drops a running ramp. Saving after the update makes
// old and new gains equal; the step is cleared because update_params measured it from the gains
// before the jump.
void BandStereoLevelUnit::land() noexcept
{
    _ramp_cnt = 0;
    update_params(true);
    save_params();
    _step = {};
}

void BandStereoLevelUnit::clear_buffers() noexcept
{
    _vol_param.clear_buffers();
    _pan_param.clear_buffers();
    _ramp_cnt = 0;
    _gain     = {};
    _old_gain = {};
    _step     = {};
    // A reset lands on the level: after it every buffer is silent, there is nothing to fade.
    update_params(true);
    save_params();
    _step = {};
}

void BandStereoLevelUnit::process_block_stereo(long nbr_spl) noexcept
{
    process_block<true>(nbr_spl);
}

void BandStereoLevelUnit::process_block_mono(long nbr_spl) noexcept
{
    process_block<false>(nbr_spl);
}

// Splits the request where ramps end. With 300 samples and one fresh change, the first pass ramps
// 256 and the second, finding nothing new, plays the last 44 at constant gain.
template <bool STEREO> void BandStereoLevelUnit::process_block(long nbr_spl) noexcept
{
    AudioBus& bus     = *_bus_ptr;
    const int src_idx = _path_ptr->use_band_connection(_band)._out;
    long      rem     = nbr_spl;
    while (rem > 0)
    {
        // The order matters: save_params makes the reached gains the old ones, update_params may
        // set new ones, and init_fade compares the two. Without the save, a finished ramp would
        // start over.
        if (_ramp_cnt == 0)
        {
            save_params();
            update_params(false);
            init_fade();
        }
        const float* src_ptr    = bus[size_t(src_idx)].data() + _block_offset;
        float*       dst_arr[2] = {bus[AudioBusIdx_FINAL_L].data() + _block_offset,
                                   bus[AudioBusIdx_FINAL_R].data() + _block_offset};
        if (_ramp_cnt == 0)
        {
            if constexpr (STEREO)
            {
                process_block_stereo_cv(dst_arr, src_ptr, rem, _add_flag, _gain);
            }
            else { process_block_mono_cv(dst_arr[0], src_ptr, rem, _add_flag, _vol); }
            _block_offset += int(rem);
            return;
        }
        const long  len  = (rem < _ramp_cnt) ? rem : _ramp_cnt;
        // Ramp samples already played, which lets a ramp cut by a block end resume: after a block
        // of 100 the next gain is the old one plus 100 steps.
        const float done = float(RAMP_LEN - _ramp_cnt);
        if constexpr (STEREO)
        {
            const zd_lib::StLevel start{_old_gain._l + _step._l * done,
                                        _old_gain._r + _step._r * done};
            process_block_stereo_vv(dst_arr, src_ptr, len, _add_flag, start, _step);
        }
        else
        {
            // _step includes the pan, which mono ignores, so the mono step is derived from the
            // volumes alone.
            const float step = (_vol - _old_vol) * RAMP_STEP;
            process_block_mono_vv(dst_arr[0], src_ptr, len, _add_flag, _old_vol + step * done,
                                  step);
        }
        _ramp_cnt -= int(len);
        _block_offset += int(len);
        rem -= len;
    }
}

void BandStereoLevelUnit::process_block_stereo_cv(float* dst_arr[2], const float src_ptr[],
                                                  long nbr_spl, bool add_flag,
                                                  const zd_lib::StLevel& gain) noexcept
{
    float* l_ptr = dst_arr[0];
    float* r_ptr = dst_arr[1];
    if (add_flag)
    {
        for (long i = 0; i < nbr_spl; ++i)
        {
            l_ptr[i] += src_ptr[i] * gain._l;
            r_ptr[i] += src_ptr[i] * gain._r;
        }
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i)
        {
            l_ptr[i] = src_ptr[i] * gain._l;
            r_ptr[i] = src_ptr[i] * gain._r;
        }
    }
}

// Gains are computed from the sample index instead of being accumulated, so rounding errors do not
// build up. A full ramp begins at the old gain and its last sample is 255/256 of the way; the
// constant path then supplies the final value.
void BandStereoLevelUnit::process_block_stereo_vv(float* dst_arr[2], const float src_ptr[],
                                                  long nbr_spl, bool add_flag,
                                                  const zd_lib::StLevel& gain,
                                                  const zd_lib::StLevel& step) noexcept
{
    float* l_ptr = dst_arr[0];
    float* r_ptr = dst_arr[1];
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float gl = gain._l + float(i) * step._l;
        const float gr = gain._r + float(i) * step._r;
        const float x  = src_ptr[i];
        if (add_flag)
        {
            l_ptr[i] += x * gl;
            r_ptr[i] += x * gr;
        }
        else
        {
            l_ptr[i] = x * gl;
            r_ptr[i] = x * gr;
        }
    }
}

void BandStereoLevelUnit::process_block_mono_cv(float dst_ptr[], const float src_ptr[],
                                                long nbr_spl, bool add_flag, float gain) noexcept
{
    if (add_flag)
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] += src_ptr[i] * gain; }
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = src_ptr[i] * gain; }
    }
}

// gain belongs to the first sample of this stretch, not of the ramp: the caller has already
// advanced it by the samples done.
void BandStereoLevelUnit::process_block_mono_vv(float dst_ptr[], const float src_ptr[],
                                                long nbr_spl, bool add_flag, float gain,
                                                float step) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float y = src_ptr[i] * (gain + float(i) * step);
        dst_ptr[i]    = add_flag ? dst_ptr[i] + y : y;
    }
}
