/*
 * Feeds samples through process_sample_ms() and reports the mean square or its root. The two
 * memories carry over between calls, so cutting a signal into blocks does not change the result.
 * Changing the rate or the time recomputes the coefficients but keeps the memories.
 */
#include "dsp/dyn/RmsDetector.h"

#include "dsp/mix/Denormal.h"

#include <cmath>
#include <numbers>

namespace dsp
{

RmsDetector::RmsDetector() noexcept { update_coefs(); }

void RmsDetector::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    update_coefs();
}

void RmsDetector::set_analysis_time(float t) noexcept
{
    _analysis_time = t;
    update_coefs();
}

void RmsDetector::clear_buffers() noexcept
{
    _mem_x = 0.0;
    _mem_y = 0.0;
}

void RmsDetector::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        dst_ptr[pos] = float(std::sqrt(process_sample_ms(src_ptr[pos])));
    }
}

void RmsDetector::process_block_no_sqrt(float dst_ptr[], const float src_ptr[],
                                        long nbr_spl) noexcept
{
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        dst_ptr[pos] = float(process_sample_ms(src_ptr[pos]));
    }
}

float RmsDetector::analyse_block(const float src_ptr[], long nbr_spl) noexcept
{
    for (long pos = 0; pos < nbr_spl; ++pos) { process_sample_ms(src_ptr[pos]); }
    // The root is taken once, after the last sample; an empty block returns the level reached
    // before.
    return float(std::sqrt(_mem_y));
}

void RmsDetector::constant_block(float val, long nbr_spl) noexcept
{
    for (long pos = 0; pos < nbr_spl; ++pos) { process_sample_ms(val); }
}

bool RmsDetector::check_denormal() const noexcept
{
    return !is_denormal_or_neg_zero(float(_mem_y));
}

void RmsDetector::update_coefs() noexcept
{
    float x = _analysis_time * _sample_freq;
    if (!(x >= MIN_TIME_SPL)) { x = MIN_TIME_SPL; }  // NaN too
    if (x > MAX_TIME_SPL) { x = MAX_TIME_SPL; }
    // At 4 samples k is 1, so a is 1/2 and b is 0: the mean of the last two squares. Longer times
    // make k larger and b negative. The gain for a constant input, 2a / (1 + b), is 1 throughout.
    const double k = 1.0 / std::tan(std::numbers::pi / x);
    const double a = 1.0 / (k + 1.0);
    const double b = (1.0 - k) * a;
    _a             = float(a);
    // At exactly 4 samples b rounds to either side of 0; a positive b lets the mean square dip
    // below zero after a loud sample.
    _b = (b > 0.0) ? 0.f : float(b);
}

}  // namespace dsp
