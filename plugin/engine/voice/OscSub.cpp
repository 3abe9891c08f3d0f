/*
 * Once per block, generate_sound turns oscillator 1's filtered level and the brightness into a
 * drive, writes the shaped sine into the sub's bus buffer and keeps the drive and gain reached as
 * the start of the next block's ramps. mix_sub_into_osc_1 then adds that buffer to oscillator 1's
 * with its own gain ramp. Oscillator 1 must therefore be rendered before the first call, and the
 * sub mixed in only after it, or the analysis would hear the sub itself.
 */
#include "engine/voice/OscSub.h"

#include "engine/CpuOpt.h"
#include "engine/FastExp2.h"
#include "engine/FastLoops.h"

namespace
{

// Output gain for a drive: keeps the shaped, offset sine near unit swing.
float gain_for_drive(float drive) noexcept { return (drive <= 1.f) ? 1.f - drive * 0.5f : 0.5f; }

}  // namespace

OscSub::OscSub()
{
    Shaper::init_coef();
    _phasor.set_freq(_freq);
    _ana_filter._type  = dsp::Filter2p::Type_HIGH_PASS;
    _ana_filter._val_1 = 0.75f;
    _ana_filter.update_eq();
    _level_det.set_analysis_time(0.03f);
}

void OscSub::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _phasor.set_sample_freq(fs);
    // Given again because set_osc_freq ignores an unchanged frequency and would not pass it on at
    // the new rate.
    _phasor.set_freq(_freq);
    _ana_filter._sample_freq = fs;
    _ana_filter.update_eq();
    _level_det.set_sample_freq(fs);
}

void OscSub::set_osc_freq(float hz) noexcept
{
    if (hz != _freq)
    {
        _freq = hz;
        _phasor.set_freq(hz);
    }
}

void OscSub::set_filter_freq(float hz) noexcept
{
    if (FastLoops::is_on() && hz == _ana_filter._f0) { return; }
    _ana_filter._f0 = hz;
    _ana_filter.update_eq();
}

void OscSub::set_filter_type(dsp::Filter2p::Type type) noexcept
{
    _ana_filter._type = type;
    _ana_filter.update_eq();
}

void OscSub::generate_sound(long nbr_spl, bool osc_1_flag) noexcept
{
    if (nbr_spl <= 0 || _bus_ptr == nullptr) { return; }
    float* const osc_1_ptr = (*_bus_ptr)[AudioBusIdx_OSC_1].data();
    float* const sub_ptr   = (*_bus_ptr)[AudioBusIdx_SUB].data();

    // A silent oscillator 1 gets a fixed level instead of an analysis.
    float level = 0.f;
    // Base and level add up to 1 in every branch, so brightness 0 gives drive 1 and gain 0.5
    // whatever oscillator 1 does.
    float base  = 1.f;
    if (!osc_1_flag)
    {
        level = 0.25f;
        base  = 0.75f;
    }
    else if (_brightness >= 0.001f)
    {
        if (FastLoops::is_on())
        {
            level = _ana_filter.process_block_nd_rms(sub_ptr, osc_1_ptr, nbr_spl, _level_det);
        }
        else
        {
            // The sub's buffer is only scratch space for the filtered signal here; the loop below
            // overwrites it with the sine.
            _ana_filter.process_block_nd(sub_ptr, osc_1_ptr, nbr_spl);
            level = _level_det.analyse_block(sub_ptr, nbr_spl);
        }
        base = 1.f - level;
    }
    // With level 0.25 and brightness 0.5 this is 0.75 + 0.25 * 2^3 = 2.75, for which the gain is
    // 0.5.
    const float drive = base + level * fast_exp2(6.f * _brightness);
    const float gain  = gain_for_drive(drive);

    const float inv_n      = 1.f / float(nbr_spl);
    // Sample i uses the old value plus i steps, so the block ends one step short of the target and
    // the next one starts exactly on it.
    const float drive_step = (drive - _prev_drive) * inv_n;
    const float gain_step  = (gain - _prev_gain) * inv_n;
    if (FastLoops::is_on())
    {
        // The same arithmetic with the rotation and ramps held in registers: through the
        // members, every store into the buffer forces them to be read back.
        const float pd = _prev_drive;
        const float pg = _prev_gain;
        const float sc = _phasor.get_step_cos();
        const float ss = _phasor.get_step_sin();
        float       c  = _phasor.get_cos();
        float       s  = _phasor.get_sin();
        for (long i = 0; i < nbr_spl; ++i)
        {
            const float d  = pd + float(i) * drive_step;
            const float g  = pg + float(i) * gain_step;
            sub_ptr[i]     = (Shaper::process_sample((s + 0.707f) * d) - 0.5f) * g;
            const float cn = c * sc - s * ss;
            const float sn = c * ss + s * sc;
            c              = cn;
            s              = sn;
        }
        _phasor.set_pos(c, s);
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i)
        {
            const float d = _prev_drive + float(i) * drive_step;
            const float g = _prev_gain + float(i) * gain_step;
            sub_ptr[i]    = (Shaper::process_sample((_phasor.get_sin() + 0.707f) * d) - 0.5f) * g;
            _phasor.rotate();
        }
    }

    // Rounding in the rotation lets the radius drift; once per block is enough.
    _phasor.normalize();
    _prev_drive = drive;
    _prev_gain  = gain;
}

void OscSub::mix_sub_into_osc_1(long nbr_spl) noexcept
{
    // Both ends of the ramp count: a block that fades from 1 to 0 must still be mixed, or the sub
    // would stop with a click.
    if (_amp + _prev_amp > 1e-6f && _bus_ptr != nullptr)
    {
        CpuOpt::mix_1_1_vlrauto((*_bus_ptr)[AudioBusIdx_OSC_1].data(),
                                (*_bus_ptr)[AudioBusIdx_SUB].data(), nbr_spl, _prev_amp, _amp);
    }
    _prev_amp = _amp;
}

void OscSub::kill_ramps() noexcept
{
    // The drive of a silent oscillator 1, the fixed 0.75 and 0.25 of generate_sound, so that the
    // next block does not ramp from an earlier sound.
    _prev_drive = 0.75f + 0.25f * fast_exp2(6.f * _brightness);
    _prev_gain  = gain_for_drive(_prev_drive);
}

void OscSub::clear_buffers() noexcept
{
    _phasor.clear_buffers();
    _ana_filter.clear_buffers();
    _level_det.clear_buffers();
    kill_ramps();
}
