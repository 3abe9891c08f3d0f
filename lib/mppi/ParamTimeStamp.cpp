/*
 * Gives the time from an installed source, or from the system's monotonic clock while none is set.
 */
#include "mppi/ParamTimeStamp.h"

#include <atomic>
#include <ctime>

namespace mppi
{

namespace
{

double read_monotonic() noexcept
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::atomic<ParamTimeSource> time_source{nullptr};

}  // namespace

double get_param_time_stamp() noexcept
{
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the source.
    const ParamTimeSource src_fnc = time_source.load(std::memory_order_acquire);
    return (src_fnc != nullptr) ? src_fnc() : read_monotonic();
}

void set_param_time_source(ParamTimeSource src_fnc) noexcept
{
    time_source.store(src_fnc, std::memory_order_release);
}

}  // namespace mppi
