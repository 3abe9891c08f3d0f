/*
 * Checks the atomic exchange primitives and the read-modify-write helper that applies a small
 * operation object to a shared integer. The first tests run on one thread and pin down the return
 * values; the last one lets four threads compete for the same variables.
 */
#include "zel/sys/Interlocked.h"
#include "zel/conc/AioAdd.h"
#include "zel/conc/AioAddMod.h"
#include "zel/conc/AtomicIntOp.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using zel::sys::Interlocked;

TEST(Interlocked, CompareExchangeReturnsComparandOnlyWhenStored)
{
    volatile int32_t loc = 4;
    // The arguments are location, new value, comparand. The store happens because the location
    // holds 4.
    EXPECT_EQ(Interlocked::compare_exchange_int32(loc, 5, 4), 4);
    EXPECT_EQ(loc, 5);
    loc = 7;
    // On failure the call returns the new value, 5, and not the 7 it found, so the result can't
    // serve as a reading of the location.
    EXPECT_EQ(Interlocked::compare_exchange_int32(loc, 5, 4), 5);
    EXPECT_EQ(loc, 7);

    // 2^40 does not fit in 32 bits, so a truncated comparison would show here.
    volatile int64_t loc64 = int64_t(1) << 40;
    EXPECT_EQ(Interlocked::compare_exchange_int64(loc64, 3, int64_t(1) << 40), int64_t(1) << 40);
    EXPECT_EQ(loc64, 3);
    EXPECT_EQ(Interlocked::exchange_int64(loc64, -1), 3);

    int a = 0, b = 0;
    void* volatile p = &a;
    EXPECT_EQ(Interlocked::compare_exchange_ptr(p, &b, &b), &b);  // not stored
    EXPECT_EQ(p, &a);
    EXPECT_EQ(Interlocked::exchange_ptr(p, &b), &a);
    EXPECT_EQ(p, &b);
}

TEST(AtomicIntOp, AddModWrapsAndReportsOldAndNew)
{
    volatile int32_t loc     = 63;
    int32_t          old_val = 0, new_val = 0;
    zel::conc::AtomicIntOp::exec(loc, zel::conc::AioAddMod<int32_t>(1, 64), old_val, new_val);
    // (63 + 1) mod 64 is 0: the caller gets both sides of the wrap.
    EXPECT_EQ(old_val, 63);
    EXPECT_EQ(new_val, 0);
    EXPECT_EQ(loc, 0);
}

TEST(InterlockedConcurrency, AddLoopLosesNoIncrement)
{
    volatile int32_t         count = 0;
    volatile int32_t         last  = 0;
    constexpr int            N     = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < N; ++i)
                {
                    zel::conc::AtomicIntOp::exec(count, zel::conc::AioAdd<int32_t>(1));
                    // exchange returns the previous value even while others change it
                    Interlocked::exchange_int32(last, i);
                }
            });
    }
    for (auto& t : threads) { t.join(); }
    // A plain increment could lose steps when two threads read the same value; here all 80000 must
    // arrive.
    EXPECT_EQ(count, 4 * N);
}

}  // namespace
