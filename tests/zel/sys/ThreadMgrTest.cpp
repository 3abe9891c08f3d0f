/*
 * Checks the conversion of sleep times, the thread identifiers and the fine timer, whose time
 * source can be replaced by a function returning nanoseconds.
 */
#include "zel/sys/ThreadMgr.h"
#include "zel/sys/TimerFine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{

using zel::sys::ThreadMgr;

TEST(ThreadMgr, SleepTimeIsClampedMicroseconds)
{
    EXPECT_EQ(ThreadMgr::conv_sleep_time(1.0), 1000000u);
    EXPECT_EQ(ThreadMgr::conv_sleep_time(-3.0), 0u);
    // 1e10 s is 1e16 microseconds, beyond 32 bits, so the result stops at 2^32 - 1. The next row
    // reaches that limit exactly.
    EXPECT_EQ(ThreadMgr::conv_sleep_time(1e10), 4294967295u);
    EXPECT_EQ(ThreadMgr::conv_sleep_time(4294.967295), 4294967295u);
    EXPECT_EQ(ThreadMgr::conv_sleep_time(NAN), 0u);
    // 1.5 microseconds is cut to 1, not rounded to 2.
    EXPECT_EQ(ThreadMgr::conv_sleep_time(0.0000015), 1u);
}

TEST(ThreadMgr, NegativeSleepReturnsAtOnce)
{
    const double t0 = zel::sys::TimerFine::read();
    ThreadMgr::sleep(-3.0);
    ThreadMgr::sleep(0.001);
    // The bound is loose for slow machines, yet a -3 s wrapped to unsigned microseconds would
    // sleep for over an hour.
    EXPECT_LT(zel::sys::TimerFine::read() - t0, 1.0);
}

TEST(ThreadMgr, ThreadIdsAreNonZeroAndDistinct)
{
    const uint32_t mine  = ThreadMgr::get_current_thread_id();
    uint32_t       other = 0;
    std::thread([&] { other = ThreadMgr::get_current_thread_id(); }).join();
    EXPECT_EQ(ThreadMgr::get_invalid_thread_id(), 0u);
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
}

uint64_t manual_ns = 0;
uint64_t manual_clock() { return manual_ns; }

TEST(TimerFine, FollowsTheInstalledTimeSource)
{
    const double a = zel::sys::TimerFine::use_instance().get();
    EXPECT_GE(zel::sys::TimerFine::use_instance().get(), a);
    manual_ns = 2500000000ull;
    zel::sys::TimerFine::set_time_source(&manual_clock);
    EXPECT_EQ(zel::sys::TimerFine::use_instance().get(), 2.5);
    // A null source brings back the default clock, which the other users of the shared instance
    // rely on.
    zel::sys::TimerFine::set_time_source(nullptr);
    EXPECT_GE(zel::sys::TimerFine::use_instance().get(), a);
}

}  // namespace
