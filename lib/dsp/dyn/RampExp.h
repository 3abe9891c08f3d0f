#pragma once

namespace dsp
{

// Exponential fade-in from a start level up to 1.0 over the ramp time, ticked once per sub-block.
// Audio thread only.
class RampExp
{
public:
    void set_sample_freq(float fs) noexcept;
    void set_ramp_time(float t) noexcept;        // s; below one sample: no ramp
    void set_start_level(float level) noexcept;  // > 0; 0 or below (or NaN) disables the ramp
    void update_time() noexcept;

    void   restart() noexcept;
    void   clear_buffers() noexcept { restart(); }
    void   tick(long nbr_spl) noexcept;
    double get_val() const noexcept { return _val; }

private:
    bool has_ramp() const noexcept;

    float  _sample_freq = 44100.f;
    float  _ramp_time   = 0.f;
    float  _start_level = 0.001f;
    double _val         = 1.0;  // current gain, start level .. 1
    double _mult        = 1.0;  // per sample
};

}  // namespace dsp
