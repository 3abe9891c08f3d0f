#include "zel/sys/TimerFine.h"

#include <time.h>

#include <atomic>

namespace zel::sys
{

namespace
{

std::atomic<TimerFine::TimeSourceFnc> time_source{nullptr};

}  // namespace

void TimerFine::set_time_source(TimeSourceFnc fnc_ptr) noexcept
{
    time_source.store(fnc_ptr, std::memory_order_release);
}

double TimerFine::read() noexcept
{
    const TimeSourceFnc fnc_ptr = time_source.load(std::memory_order_acquire);
    uint64_t            ns      = 0;
    if (fnc_ptr != nullptr) { ns = fnc_ptr(); }
    else
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        ns = uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
    }
    return double(ns) * 1e-9;
}

}  // namespace zel::sys
