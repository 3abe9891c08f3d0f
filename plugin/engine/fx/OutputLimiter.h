#pragma once

#include "dsp/dyn/LimiterRms1p.h"

// RMS limiter at the end of the effect chain. One amount sets both the ceiling and the speed:
// a higher amount limits lower and faster. Below 0.01 it is off and passes the signal; switching
// it off keeps the settings and the detector state, so switching it on again continues.
// No look-ahead. Audio thread only.
class OutputLimiter
{
public:
    // Compared in single precision: the amount arrives as a float, and 0.01 in float lies just
    // below 0.01 in double, so a double bound would leave the lowest amount switched off.
    static constexpr float MIN_AMOUNT = 0.01f;

    OutputLimiter() noexcept = default;
    virtual ~OutputLimiter() = default;

    void set_sample_freq(float fs) noexcept { _limiter.set_sample_freq(fs); }
    void clear_buffers() noexcept { _limiter.clear_buffers(); }
    // amount: 0 .. 1
    void set_amount(float amount) noexcept;

    // In place; one gain for both channels, driven by the louder one.
    void process_block_stereo(float l_ptr[], float r_ptr[], long nbr_spl) noexcept;
    void process_block_mono(float buf_ptr[], long nbr_spl) noexcept;

    bool                     is_active() const noexcept { return _active_flag; }
    float                    get_level() const noexcept { return _limiter._level; }
    float                    get_threshold() const noexcept { return _limiter._threshold; }
    const dsp::LimiterRms1p& use_limiter() const noexcept { return _limiter; }

private:
    dsp::LimiterRms1p _limiter;  // level and threshold 1 until the first active amount
    bool              _active_flag = false;
};
