/*
 * Scans a block up to its first sample beyond full scale; exactly 1 does not latch.
 */
#include "dsp/dyn/ClipDetector.h"

namespace dsp
{

void ClipDetector::process_block(const float src_ptr[], long nbr_spl) noexcept
{
    // Read once per block, so a switch during the scan counts from the next block.
    if (!_active_flag.load(std::memory_order_relaxed)) { return; }
    for (long i = 0; i < nbr_spl; ++i)
    {
        if (std::fabs(src_ptr[i]) > 1.f)
        {
            _clipping_flag.store(true, std::memory_order_relaxed);
            return;  // latched: the rest cannot change anything
        }
    }
}

void ClipDetector::activate_detection(bool on) noexcept
{
    _active_flag.store(on, std::memory_order_relaxed);
    if (!on) { clear_state(); }
}

}  // namespace dsp
