/*
 * Blends a band's processed signal with its dry input, in place on the output bus. process_block
 * cuts each request into pieces at the end of a running ramp, sends each piece to the constant or
 * the ramped mixer, meters the result and moves _block_offset on. Writers only raise
 * _changed_flag; the audio side reads the parameter between ramps. tick has to come before the
 * first process_block of a sub-block, since it rewinds the offset. land and clear_buffers jump to
 * the target without a ramp.
 */
#include "engine/fx/BandDryWetUnit.h"

#include "basic/SharedPtr.h"
#include "dsp/mix/BasicMixing.h"
#include "engine/fx/BandsPathStage.h"
#include "engine/fx/ParamBandDryWet.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zel/conc/TakeFlag.h"

namespace
{
constexpr float METER_RELEASE_MS = 250.f;
}

int BandDryWetUnit::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
                         mppi::ModChannel& mod_chn, int band)
{
    _band     = band;
    _bus_ptr  = &bus;
    _path_ptr = &path;

    auto*                                            wet_ptr = new ParamBandDryWet;
    basic::SharedPtr<mppi::NormalizedParamInterface> wet_sptr(wet_ptr);
    wet_ptr->init(1.0, 5, band);
    // Registers itself for tempo changes too.
    _wet_param.init(wet_sptr, plugin, 0, mod_chn);
    _wet_param.set_notified(this);
    _meter.set_analysis_time(METER_RELEASE_MS);
    return 0;
}

void BandDryWetUnit::set_sample_freq(float fs)
{
    _wet_param.set_sample_freq(fs);
    _meter.set_sample_freq(fs);
}

void BandDryWetUnit::set_default_state() { _wet_param.set_default_state(1.0); }

void BandDryWetUnit::update_time()
{
    _wet_param.update_time();
    // The mixer reads the parameter again only when this flag is up, so a tempo change has to
    // raise it too.
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandDryWetUnit::notify(mppi::NotifierInterface&)
{
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandDryWetUnit::tick(long nbr_spl) noexcept
{
    _block_offset = 0;
    _wet_param.tick(nbr_spl);
}

void BandDryWetUnit::update_params(bool force_flag) noexcept
{
    // take_flag stands first so that it runs even when force_flag is set.
    if (zel::conc::take_flag(_changed_flag, std::memory_order_relaxed) || force_flag)
    {
        _wet = float(_wet_param.get_mod_val());
    }
}

void BandDryWetUnit::init_fade() noexcept
{
    // A notification that leaves the value as it was starts no ramp, and the block stays on the
    // constant path.
    if (_wet != _old_wet) { _ramp_cnt = RAMP_LEN; }
}

void BandDryWetUnit::land() noexcept
{
    // Cleared before the value is read: a writer that raises the flag after this store leaves it
    // up for the next block, while clearing last could drop its change.
    _changed_flag.store(false, std::memory_order_relaxed);
    _ramp_cnt = 0;
    _wet      = float(_wet_param.get_mod_val());
    _old_wet  = _wet;
}

void BandDryWetUnit::process_block(long nbr_spl) noexcept
{
    long rem = nbr_spl;
    while (rem > 0)
    {
        if (_ramp_cnt == 0)
        {
            // The old value must be saved before the new one is read, or init_fade would see no
            // difference. With 100 ramp samples left in a 300-sample block, the first pass handles
            // 100 and the second arrives here with 200 to go.
            save_params();
            update_params(false);
            init_fade();
        }
        if (_ramp_cnt == 0)
        {
            process_block_cv(rem, _wet);
            perform_rms_analysis(int(rem));
            _block_offset += int(rem);
            return;
        }
        const long  len   = (rem < _ramp_cnt) ? rem : _ramp_cnt;
        const float step  = (_wet - _old_wet) * RAMP_STEP;
        // Derived from the samples already done, so a ramp resumes exactly in the next block: from
        // 0 to 1 with 192 samples left, it starts at 64 / 256 = 0.25.
        const float start = _old_wet + step * float(RAMP_LEN - _ramp_cnt);
        process_block_vv(len, start, step);
        perform_rms_analysis(int(len));
        _block_offset += int(len);
        _ramp_cnt -= int(len);
        rem -= len;
    }
}

void BandDryWetUnit::process_block_cv(long nbr_spl, float wet) noexcept
{
    const BandConnection& cnx     = _path_ptr->use_band_connection(_band);
    AudioBus&             bus     = *_bus_ptr;
    float*                out_ptr = bus[size_t(cnx._out)].data() + _block_offset;
    const float*          in_ptr  = bus[size_t(cnx._in)].data() + _block_offset;
    const float*          link_ptr =
        (cnx._link_in >= 0) ? bus[size_t(cnx._link_in)].data() + _block_offset : nullptr;

    // Fully wet, the bus already holds the result.
    if (wet == 1.f) { return; }
    if (wet == 0.f)
    {
        if (link_ptr == nullptr) { dsp::BasicMixing::copy_1_1(out_ptr, in_ptr, nbr_spl); }
        else { dsp::BasicMixing::copy_2_1(out_ptr, in_ptr, link_ptr, nbr_spl); }
        return;
    }
    const float dry = 1.f - wet;
    dsp::BasicMixing::scale_1_v(out_ptr, nbr_spl, wet);
    if (link_ptr == nullptr) { dsp::BasicMixing::mix_1_1_v(out_ptr, in_ptr, nbr_spl, dry); }
    else { dsp::BasicMixing::mix_2_1_v(out_ptr, in_ptr, link_ptr, nbr_spl, dry); }
}

void BandDryWetUnit::process_block_vv(long nbr_spl, float wet_start, float wet_step) noexcept
{
    const BandConnection& cnx     = _path_ptr->use_band_connection(_band);
    AudioBus&             bus     = *_bus_ptr;
    float*                out_ptr = bus[size_t(cnx._out)].data() + _block_offset;
    const float*          in_ptr  = bus[size_t(cnx._in)].data() + _block_offset;
    // The gain one step past the last sample, which is where the next piece starts, so pieces join
    // without a jump.
    const float           wet_end = wet_start + float(nbr_spl) * wet_step;

    dsp::BasicMixing::scale_1_vlr(out_ptr, nbr_spl, wet_start, wet_end);
    if (cnx._link_in < 0)
    {
        dsp::BasicMixing::mix_1_1_vlr(out_ptr, in_ptr, nbr_spl, 1.f - wet_start, 1.f - wet_end);
    }
    else
    {
        const float* link_ptr = bus[size_t(cnx._link_in)].data() + _block_offset;
        dsp::BasicMixing::mix_2_1_vlr(out_ptr, in_ptr, link_ptr, nbr_spl, 1.f - wet_start,
                                      1.f - wet_end);
    }
}

void BandDryWetUnit::perform_rms_analysis(int nbr_spl) noexcept
{
    // Runs after the mix and before the offset moves, so the meter sees the samples just mixed.
    const int out = _path_ptr->use_band_connection(_band)._out;
    _meter.process((*_bus_ptr)[size_t(out)].data() + _block_offset, nbr_spl);
}

void BandDryWetUnit::clear_buffers() noexcept
{
    _wet_param.clear_buffers();
    _wet      = 0.f;
    _old_wet  = 0.f;
    _ramp_cnt = 0;
    _meter.clear_buffers();
    save_params();
    _changed_flag.store(false, std::memory_order_relaxed);
    // A reset lands on the mix: a fade from the dry input would let the first notes after it
    // through unfiltered.
    _wet     = float(_wet_param.get_mod_val());
    _old_wet = _wet;
}
