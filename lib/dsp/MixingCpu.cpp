/*
 * Chooses between SSE2 and scalar code at run time: the processor is probed once, while a
 * process-wide switch can veto SSE at each query.
 */
#include "dsp/MixingCpu.h"

#include <atomic>

namespace dsp
{

namespace
{

std::atomic<bool> force_scalar_flag{false};

}  // namespace

bool MixingCpu::has_sse2() noexcept
{
    static const bool sse2_flag = []
    {
        __builtin_cpu_init();  // may run before the runtime's own initialisation
        return __builtin_cpu_supports("sse2") != 0;
    }();
    return sse2_flag;
}

bool MixingCpu::use_sse() noexcept
{
    // Relaxed order is enough, since the flag guards no other data.
    return has_sse2() && !force_scalar_flag.load(std::memory_order_relaxed);
}

void MixingCpu::force_scalar(bool on) noexcept
{
    force_scalar_flag.store(on, std::memory_order_relaxed);
}

}  // namespace dsp
