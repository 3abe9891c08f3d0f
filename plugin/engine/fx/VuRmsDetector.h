#pragma once

#include "dsp/dyn/EnvFollowerPeakBlock.h"
#include "dsp/dyn/RmsDetector.h"

#include <atomic>

// Level meter of the engine: the RMS at the end of each block, then a peak follower, so the
// reading jumps up at once and falls with the release time. Runs only while the editor shows
// meters; an inactive meter costs nothing and reads 0.
//
// Threads: measurement on the audio thread; the editor switches it and reads the level from the
// GUI thread. Both are single relaxed atomics: a reading may be one block old, never torn.
class VuRmsDetector
{
public:
    VuRmsDetector() noexcept = default;
    virtual ~VuRmsDetector() = default;

    void set_sample_freq(float fs) noexcept;  // [main]
    // ms: follower attack 0, hold 0, release ms / 1000 s. [main]
    void set_analysis_time(float ms) noexcept;
    void activate_rms_detection(bool active_flag) noexcept;  // [any]
    bool is_active() const noexcept { return _active_flag.load(std::memory_order_relaxed); }

    // Measures a block; inactive, the level drops to 0 and nothing runs. [audio]
    void process(const float buf_ptr[], int nbr_spl) noexcept;
    void clear_buffers() noexcept;  // [audio, main]

    // Linear RMS amplitude; 0 as soon as the meter is off, without decay. [any]
    float get_level() const noexcept
    {
        return is_active() ? _level.load(std::memory_order_relaxed) : 0.f;
    }

private:
    std::atomic<bool>         _active_flag{false};
    dsp::RmsDetector          _detector;  // 0.03 s analysis time
    dsp::EnvFollowerPeakBlock _follower;
    std::atomic<float>        _level{0.f};
};
