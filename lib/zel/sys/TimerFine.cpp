/*
 * Reads nanoseconds from a replaceable source shared by all threads, with the system's monotonic
 * clock as the default.
 */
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
    // Pairs with the acquire load in read_ns(): data prepared before installing a source is
    // visible to the threads that call it.
    time_source.store(fnc_ptr, std::memory_order_release);
}

double TimerFine::read() noexcept { return double(read_ns()) * 1e-9; }

uint64_t TimerFine::read_ns() noexcept
{
    const TimeSourceFnc fnc_ptr = time_source.load(std::memory_order_acquire);
    return (fnc_ptr != nullptr) ? fnc_ptr() : read_system_ns();
}

uint64_t TimerFine::read_system_ns() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}  // namespace zel::sys
