/*
 * Wraps the scheduler, sleep and thread id calls of the system.
 */
#include "zel/sys/ThreadMgr.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace zel::sys
{

void ThreadMgr::yield() noexcept { sched_yield(); }

uint32_t ThreadMgr::conv_sleep_time(double seconds) noexcept
{
    const double us = seconds * 1000000.0;
    // Written as a negation so that NaN also gives 0.
    if (!(us > 0)) { return 0; }
    // Clamped before the cast, which is undefined for values out of range.
    return (us >= 4294967295.0) ? 4294967295u : uint32_t(us);
}

void ThreadMgr::sleep(double seconds) noexcept
{
    const uint32_t us = conv_sleep_time(seconds);
    timespec       ts{time_t(us / 1000000u), long(us % 1000000u) * 1000};
    // An interrupted nanosleep() stores the remaining time in ts, so the loop sleeps just the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

uint32_t ThreadMgr::get_current_thread_id() noexcept { return uint32_t(gettid()); }

}  // namespace zel::sys
