#pragma once

#include "engine/AudioBus.h"

#include "dsp/filter/BiquadS.h"

class NoiseMgrInterface;

// Noise of a voice: the shared white noise coloured by a tilt filter (colour -1 low-pass at
// 40 Hz, 0 flat, 1 high-pass at 10240 Hz), then added to the voice's channels with balance.
// In stereo mode the right channel filters the second noise channel, so left and right are
// independent. Gains ramp linearly over the next block. Audio thread only, after init.
class OscNoise
{
public:
    OscNoise() noexcept;  // designed for colour 0
    ~OscNoise() = default;

    int  init(AudioBus& bus, NoiseMgrInterface& noise_mgr) noexcept;
    void set_sample_freq(float fs) noexcept;
    void set_volume(float v) noexcept;
    void set_balance(float b) noexcept  // -1 (left) .. 1 (right)
    {
        _balance    = b;
        _quiet_flag = false;
    }
    void set_stereo(bool flag) noexcept { _stereo_flag = flag; }
    bool is_stereo() const noexcept { return _stereo_flag; }
    void set_color(float c) noexcept;  // -1 .. 1

    // Adds the noise into bus buffers 0 and 1 (or the buffers set_lane_buffers() names),
    // using 7 to 10 as it goes. Inline: a silent noise, the usual case, costs only the test of
    // its gains.
    void filter_block(long nbr_spl) noexcept
    {
        // Silent at gains that held: the same test gives the same answer until one moves.
        if (_quiet_flag) { return; }
        const float gain_l = (1.f - _balance) * _gain;
        const float gain_r = (1.f + _balance) * _gain;
        const bool  on_l   = gain_l + _prev_gain_l > SILENT_GAIN;
        const bool  on_r   = gain_r + _prev_gain_r > SILENT_GAIN;
        if (on_l || on_r) { mix_block(nbr_spl, on_l, on_r, gain_l, gain_r); }
        _quiet_flag  = !on_l && !on_r && gain_l == _prev_gain_l && gain_r == _prev_gain_r;
        _prev_gain_l = gain_l;
        _prev_gain_r = gain_r;
    }
    void set_lane_buffers(float* l_ptr, float* r_ptr) noexcept
    {
        _l_ptr = l_ptr;
        _r_ptr = r_ptr;
    }

    void kill_ramps() noexcept;
    void clear_buffers() noexcept;

private:
    // Below this, summed over the block's two ends, a channel costs nothing.
    static constexpr float SILENT_GAIN = 0.001f;

    void copy_design_to_right() noexcept;
    // filter_block() of a sounding noise, before the gains move on.
    void mix_block(long nbr_spl, bool on_l, bool on_r, float gain_l, float gain_r) noexcept;

    // A silent noise reads only the gains: they come first, in one line with the pointers.
    float              _balance       = 0.f;
    float              _gain          = 0.f;  // volume x make-up
    float              _prev_gain_l   = 0.f;
    float              _prev_gain_r   = 0.f;
    bool               _quiet_flag    = false;  // filter_block() found silence, nothing moved since
    bool               _stereo_flag   = false;
    AudioBus*          _bus_ptr       = nullptr;
    float*             _l_ptr         = nullptr;
    float*             _r_ptr         = nullptr;
    NoiseMgrInterface* _noise_mgr_ptr = nullptr;
    dsp::BiquadS       _filter_l;
    dsp::BiquadS       _filter_r;  // left design, own state
    float              _volume = 0.f;
    float              _color  = 0.f;
    float              _makeup = 1.f;  // 1 - 4 colour below 0: the low-pass loses level
};
