/*
 * Shapes shared white noise into a coloured stereo part and mixes it into two lane buffers with
 * ramped gains. Volume and colour combine into one gain, and colour also redesigns the left
 * filter, whose coefficients are then copied to the right one. init() has to supply the bus and
 * noise manager first, because mix_block() does nothing while either pointer is null.
 */
#include "engine/voice/osc/OscNoise.h"

#include "engine/CpuOpt.h"
#include "engine/FastExp2.h"
#include "engine/voice/osc/NoiseMgrInterface.h"

#include <algorithm>
#include <cmath>

OscNoise::OscNoise() noexcept
{
    _filter_l._f0 = 640.f;
    set_color(0.f);
}

int OscNoise::init(AudioBus& bus, NoiseMgrInterface& noise_mgr) noexcept
{
    _bus_ptr       = &bus;
    _noise_mgr_ptr = &noise_mgr;
    set_lane_buffers(bus[AudioBusIdx_OSC_1].data(), bus[AudioBusIdx_OSC_2].data());
    return 0;
}

void OscNoise::set_sample_freq(float fs) noexcept
{
    // The s-plane prototype and _f0 don't depend on the rate, so only the z transform is redone.
    _filter_l._sample_freq = fs;
    _filter_l.transform_s_to_z();
    copy_design_to_right();
}

void OscNoise::set_volume(float v) noexcept
{
    _volume     = v;
    _gain       = v * _makeup;
    _quiet_flag = false;
}

// Two real poles at f0 * A and f0 / A; the numerator blends a low and a high shelf around
// them, so one control tilts the spectrum from low-pass through flat to high-pass.
void OscNoise::set_color(float c) noexcept
{
    _color        = c;
    const float x = (1.f - std::fabs(c)) * 4.f;
    const float a = fast_exp2(x);
    const float y = x * c;
    const float b = fast_exp2(y);
    // Crossfades the two shelves for c from -0.05 to 0.05; outside that range only one
    // contributes.
    const float w = std::clamp(10.f * c + 0.5f, 0.f, 1.f);
    const float v = 1.f - w;
    const float p = 1.f / b - std::min(0.5f / b, b);
    const float q = b - std::min(1.f / b, 0.5f * b);

    _filter_l._sa[0] = 1.f;
    _filter_l._sa[1] = a + 1.f / a;
    _filter_l._sa[2] = 1.f;
    // At c = 0, a is about 16 and p = q = 0.5, so the numerator is half the denominator: a flat
    // response at 0.5. At c = -1 the coefficients 1, 1, 0 over 1, 2, 1 reduce to a one-pole
    // low-pass at 40 Hz.
    _filter_l._sb[0] = v * (p + q);
    _filter_l._sb[1] = v * p / a + w * p * a + v * q * a + w * q / a;
    _filter_l._sb[2] = w * (p + q);
    if (c < 0)
    {
        // Both branches meet at about 640 Hz for c = 0. Here the lower pole stays at 40 Hz; for
        // positive c the upper one stays at 10240 Hz.
        _filter_l._f0 = 40.f * a;
        _makeup       = 1.f - 4.f * c;
    }
    else
    {
        _filter_l._f0 = 10240.f / a;
        _makeup       = 1.f;
    }
    _gain       = _volume * _makeup;
    _quiet_flag = false;
    _filter_l.transform_s_to_z();
    copy_design_to_right();
}

void OscNoise::copy_design_to_right() noexcept
{
    // Copies the design but not the filter memory, since each channel carries its own signal
    // history.
    for (int k = 0; k < 3; ++k)
    {
        _filter_r._b[k]  = _filter_l._b[k];
        _filter_r._a[k]  = _filter_l._a[k];
        _filter_r._sb[k] = _filter_l._sb[k];
        _filter_r._sa[k] = _filter_l._sa[k];
    }
    _filter_r._sample_freq = _filter_l._sample_freq;
    _filter_r._f0          = _filter_l._f0;
}

void OscNoise::mix_block(long nbr_spl, bool on_l, bool on_r, float gain_l, float gain_r) noexcept
{
    if (nbr_spl > 0 && _bus_ptr != nullptr && _noise_mgr_ptr != nullptr)
    {
        AudioBus& bus = *_bus_ptr;
        _noise_mgr_ptr->prepare_noise_buf(0, nbr_spl);
        // Runs even with on_l false, because the right lane reads this output when not in stereo.
        _filter_l.process_block(bus[AudioBusIdx_NOISE_FLT_L].data(),
                                bus[AudioBusIdx_NOISE_0].data(), nbr_spl);
        if (on_l)
        {
            CpuOpt::mix_1_1_vlrauto(_l_ptr, bus[AudioBusIdx_NOISE_FLT_L].data(), nbr_spl,
                                    _prev_gain_l, gain_l);
        }
        if (on_r)
        {
            const float* src_ptr = bus[AudioBusIdx_NOISE_FLT_L].data();
            if (_stereo_flag)
            {
                _noise_mgr_ptr->prepare_noise_buf(1, nbr_spl);
                _filter_r.process_block(bus[AudioBusIdx_NOISE_FLT_R].data(),
                                        bus[AudioBusIdx_NOISE_1].data(), nbr_spl);
                src_ptr = bus[AudioBusIdx_NOISE_FLT_R].data();
            }
            CpuOpt::mix_1_1_vlrauto(_r_ptr, src_ptr, nbr_spl, _prev_gain_r, gain_r);
        }
    }
}

void OscNoise::kill_ramps() noexcept
{
    // Starts the next ramp at the current level: balance 0.5 and gain 0.4 give 0.2 left and 0.6
    // right.
    _prev_gain_l = (1.f - _balance) * _gain;
    _prev_gain_r = (1.f + _balance) * _gain;
    _quiet_flag  = false;
}

void OscNoise::clear_buffers() noexcept
{
    _filter_l.clear_buffers();
    _filter_r.clear_buffers();
    kill_ramps();
}
