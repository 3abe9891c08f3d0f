#pragma once

#include "dsp/dyn/RmsDetector.h"

namespace dsp
{

// RMS limiter: while the running mean square exceeds the threshold, the signal is scaled to the
// target RMS level. The owner writes _level and _threshold directly (both 1 after construction:
// the output RMS is held at 1 once the mean square passes 1). Audio thread only.
class LimiterRms1p
{
public:
    virtual ~LimiterRms1p() = default;

    void set_sample_freq(float fs) noexcept { _detector.set_sample_freq(fs); }
    void set_analysis_time(float t) noexcept { _detector.set_analysis_time(t); }
    void clear_buffers() noexcept { _detector.clear_buffers(); }
    bool check_denormal() const noexcept { return _detector.check_denormal(); }

    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    // The louder channel of each frame drives the detector; both get the same gain.
    void process_block_stereo(float dst_l_ptr[], float dst_r_ptr[], const float src_l_ptr[],
                              const float src_r_ptr[], long nbr_spl) noexcept;

    RmsDetector _detector;
    float       _level     = 1.f;  // target RMS while limiting
    float       _threshold = 1.f;  // compared with the mean square
};

}  // namespace dsp
