#include "mppi/core/iface/NotificationFlag.h"

#include "mppi/param/ParamReserved.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(NotificationFlag, NotifySetAndReset)
{
    mppi::NotificationFlag flag;
    EXPECT_FALSE(flag());
    mppi::ParamReserved param;
    param.init(0, 0);
    param.set_notified(&flag);
    param.set_val(0.5f);
    EXPECT_TRUE(flag.get_state());
    flag.reset();
    EXPECT_FALSE(flag());
    flag.set();
    EXPECT_TRUE(flag());
    EXPECT_TRUE(mppi::NotificationFlag(true)());
}

// The whole chain follows one member; a cascade with no receiver only raises itself.
TEST(NotificationFlag, CascadeChainMarksItsGroup)
{
    mppi::NotificationFlagCascade first, middle;
    mppi::NotificationFlag        last;
    first.set_notified(&middle);
    middle.set_notified(&last);

    mppi::NotificationFlagCascade alone;
    mppi::ParamReserved           param;
    param.init(0, 0);
    param.set_notified(&alone);
    param.set_val(1.f);
    EXPECT_TRUE(alone());

    middle.set();
    EXPECT_FALSE(first());
    EXPECT_TRUE(middle());
    EXPECT_TRUE(last());

    middle.reset();
    last.reset();
    param.set_notified(&first);
    param.set_val(0.f);
    EXPECT_TRUE(first());
    EXPECT_TRUE(middle());
    EXPECT_TRUE(last());
}

TEST(NotificationFlag, WriteAfterResetStaysVisible)
{
    mppi::NotificationFlag flag;
    mppi::ParamReserved    param;
    param.init(0, 0);
    param.set_notified(&flag);
    param.set_val(0.25f);
    flag.reset();          // the consumer's update begins
    param.set_val(0.75f);  // a write lands while it reads
    EXPECT_TRUE(flag());   // the next update sees it
    EXPECT_EQ(param.get_val(), 0.75f);
}

// A writer thread changes a parameter while the consumer resets, then reads: when the writer is
// done and the flag is down, the consumer has read the last value.
TEST(NotificationFlagConcurrency, ResetBeforeReadLosesNoWrite)
{
    mppi::NotificationFlag flag;
    mppi::ParamReserved    param;
    param.init(0, 0);
    param.set_notified(&flag);
    constexpr int     nbr_write = 20000;
    std::atomic<bool> done{false};

    std::thread writer(
        [&]
        {
            for (int k = 1; k <= nbr_write; ++k) { param.set_val(float(k) / nbr_write); }
            done.store(true, std::memory_order_release);
        });
    float seen = 0;
    for (;;)
    {
        const bool finished = done.load(std::memory_order_acquire);
        if (flag())
        {
            flag.reset();
            seen = param.get_val();
        }
        else if (finished) { break; }
    }
    writer.join();
    EXPECT_EQ(seen, 1.f);
}
