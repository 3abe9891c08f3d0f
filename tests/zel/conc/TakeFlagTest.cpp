#include "zel/conc/TakeFlag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

TEST(TakeFlag, LowersARaisedFlagOnce)
{
    for (std::memory_order order : {std::memory_order_relaxed, std::memory_order_acquire,
                                    std::memory_order_acq_rel, std::memory_order_seq_cst})
    {
        std::atomic<bool> flag{true};
        EXPECT_TRUE(zel::conc::take_flag(flag, order));
        EXPECT_FALSE(flag.load());
        EXPECT_FALSE(zel::conc::take_flag(flag, order));
        EXPECT_FALSE(flag.load());
    }
}

// A writer publishes a counter and raises the flag, many times; the consumer takes the flag and
// reads the counter. No raise may be lost: once the writer is done, one more take must find the
// last value, and every value read after a take is at least the one read before.
TEST(TakeFlagConcurrency, NoRaiseIsLost)
{
    constexpr int     nbr_writes = 20000;
    std::atomic<int>  counter{0};
    std::atomic<bool> flag{false};
    std::atomic<bool> done{false};
    std::thread       writer(
        [&]()
        {
            for (int i = 1; i <= nbr_writes; ++i)
            {
                counter.store(i, std::memory_order_relaxed);
                flag.store(true, std::memory_order_release);
            }
            done.store(true, std::memory_order_release);
        });
    int seen = 0;
    while (!done.load(std::memory_order_acquire))
    {
        if (zel::conc::take_flag(flag, std::memory_order_acq_rel))
        {
            const int v = counter.load(std::memory_order_relaxed);
            ASSERT_GE(v, seen);
            seen = v;
        }
    }
    writer.join();
    if (zel::conc::take_flag(flag, std::memory_order_acq_rel))
    {
        seen = counter.load(std::memory_order_relaxed);
    }
    EXPECT_EQ(seen, nbr_writes);
}

}  // namespace
