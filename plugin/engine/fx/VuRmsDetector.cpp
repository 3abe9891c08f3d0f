/*
 * Measures the RMS of a block, smooths it with a peak follower and publishes the result through an
 * atomic that another thread can read.
 */
#include "engine/fx/VuRmsDetector.h"

void VuRmsDetector::set_sample_freq(float fs) noexcept
{
    _detector.set_sample_freq(fs);
    _follower.set_sample_freq(fs);
}

void VuRmsDetector::set_analysis_time(float ms) noexcept
{
    _follower.set_attack_time(0.f);
    _follower.set_hold_time(0.f);
    _follower.set_release_time(ms / 1000.f);
}

void VuRmsDetector::activate_rms_detection(bool active_flag) noexcept
{
    _active_flag.store(active_flag, std::memory_order_relaxed);
}

void VuRmsDetector::process(const float buf_ptr[], int nbr_spl) noexcept
{
    float level = 0.f;
    // While the meter is inactive neither detector nor follower runs, so both keep their state
    // until processing resumes or clear_buffers is called.
    if (is_active())
    {
        level = _follower.process_block(_detector.analyse_block(buf_ptr, nbr_spl), nbr_spl);
    }
    _level.store(level, std::memory_order_relaxed);
}

void VuRmsDetector::clear_buffers() noexcept
{
    _level.store(0.f, std::memory_order_relaxed);
    _detector.clear_buffers();
    _follower.clear_buffers();
}
