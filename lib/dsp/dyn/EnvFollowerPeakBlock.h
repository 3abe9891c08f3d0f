#pragma once

namespace dsp
{

// Peak follower at block rate: one input level per call, attack, hold and release applied over
// the call's sample count. Audio thread only.
class EnvFollowerPeakBlock
{
public:
    void set_sample_freq(float fs) noexcept;
    void set_attack_time(float t) noexcept { _attack_time = t; }  // s; shorter than a sample: jump
    void set_release_time(float t) noexcept
    {
        _release_time = t;
    }                                      // s; shorter than a sample: jump
    void set_hold_time(float t) noexcept;  // s
    void update_param() noexcept;
    void clear_buffers() noexcept;

    float process_block(float level, long nbr_spl) noexcept;  // the new envelope
    float get_val() const noexcept { return _env; }

private:
    float _sample_freq  = 44100.f;
    float _attack_time  = 0.f;
    float _hold_time    = 0.f;
    float _release_time = 0.f;
    float _period       = 1.f / 44100.f;  // s
    float _env          = 0.f;
    int   _hold_len     = 0;  // samples
    int   _hold_cnt     = 0;
};

}  // namespace dsp
