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

// Notifiers raise their receiver's bit themselves: only that bit, and a notifier whose receiver
// is moved to another bit raises the new one.
TEST(NotificationBit, NotifierRaisesItsBitOnly)
{
    std::atomic<uint32_t> word{0};
    mppi::NotificationBit bit_a, bit_b;
    bit_a.bind(word, 1u << 3);
    bit_b.bind(word, 1u << 7);
    mppi::ParamReserved param;
    param.init(0, 0);
    param.set_notified(&bit_a);
    param.set_val(0.5f);
    EXPECT_EQ(word.load(), 1u << 3);

    word.store(0);
    param.set_notified(&bit_b);
    param.set_val(0.25f);
    EXPECT_EQ(word.load(), 1u << 7);

    word.store(0);
    bit_a.notify(param);
    EXPECT_EQ(word.load(), 1u << 3);

    // A flag behind the same notifier still takes the call.
    mppi::NotificationFlag flag;
    param.set_notified(&flag);
    param.set_val(1.f);
    EXPECT_TRUE(flag());
    EXPECT_EQ(word.load(), 1u << 3);
}

// Two writers raise their bits of one word while the consumer takes the word: every write that
// lands before the writers finish is seen, by the take after it.
TEST(NotificationFlagConcurrency, BitsOfOneWordLoseNoWrite)
{
    std::atomic<uint32_t> word{0};
    mppi::NotificationBit bit_arr[2];
    mppi::ParamReserved   param_arr[2];
    for (int i = 0; i < 2; ++i)
    {
        bit_arr[i].bind(word, 1u << i);
        param_arr[i].init(0, 0);
        param_arr[i].set_notified(&bit_arr[i]);
    }
    constexpr int     nbr_write = 20000;
    std::atomic<int>  nbr_done{0};
    auto              write = [&](int i)
    {
        for (int k = 1; k <= nbr_write; ++k) { param_arr[i].set_val(float(k) / nbr_write); }
        nbr_done.fetch_add(1, std::memory_order_release);
    };
    std::thread writer_0(write, 0);
    std::thread writer_1(write, 1);
    float seen[2] = {0, 0};
    for (;;)
    {
        const bool     finished = (nbr_done.load(std::memory_order_acquire) == 2);
        const uint32_t taken    = word.exchange(0, std::memory_order_acquire);
        for (int i = 0; i < 2; ++i)
        {
            if ((taken & (1u << i)) != 0) { seen[i] = param_arr[i].get_val(); }
        }
        if (taken == 0 && finished) { break; }
    }
    writer_0.join();
    writer_1.join();
    EXPECT_EQ(seen[0], 1.f);
    EXPECT_EQ(seen[1], 1.f);
}
