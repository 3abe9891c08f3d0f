/*
 * Checks a ring that passes values in order from one pushing side to one popping side. Values come
 * out singly with pop(), or in place as a block that is read with use_read_block() and then given
 * back with skip_read(). A block ends where the storage wraps, so a full drain may take two
 * rounds. The last test runs the two sides on separate threads.
 */
#include "basic/LockFreeRingFifo.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace
{

TEST(LockFreeRingFifo, HoldsOneLessThanItsSize)
{
    basic::LockFreeRingFifo<int> fifo(128);
    for (int i = 0; i < 127; ++i) { ASSERT_TRUE(fifo.push(i)); }
    // With 128 slots the ring is full at 127 values, and the refused push changes nothing.
    EXPECT_TRUE(fifo.is_full());
    EXPECT_FALSE(fifo.push(999));
    EXPECT_EQ(fifo.get_read_block_len(), 127);
    int v = -1;
    ASSERT_TRUE(fifo.pop(v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(fifo.push(127));
    // The refused value never entered: 1..127 come out in order.
    for (int i = 1; i <= 127; ++i)
    {
        ASSERT_TRUE(fifo.pop(v));
        ASSERT_EQ(v, i);
    }
    EXPECT_TRUE(fifo.is_empty());
}

TEST(LockFreeRingFifo, PopOnEmptyLeavesDestination)
{
    basic::LockFreeRingFifo<int> fifo(4);
    int                          v = 42;
    EXPECT_FALSE(fifo.pop(v));
    EXPECT_EQ(v, 42);
}

TEST(LockFreeRingFifo, KeepsOrderAcrossWrap)
{
    basic::LockFreeRingFifo<int> fifo(128);
    int                          next_out = 0;
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_TRUE(fifo.push(i));
        // 100 of the 300 values are not matched by a pop, so the backlog ends at 100. That stays
        // under the 127 limit, and no push is refused.
        if (i % 3 != 0)  // lag behind so the ring is part full while it wraps
        {
            int v = -1;
            ASSERT_TRUE(fifo.pop(v));
            ASSERT_EQ(v, next_out++);
        }
    }
    int v = -1;
    while (fifo.pop(v)) { ASSERT_EQ(v, next_out++); }
    EXPECT_EQ(next_out, 300);
}

TEST(LockFreeRingFifo, BlockReadStopsAtWrap)
{
    basic::LockFreeRingFifo<int> fifo(8);
    int                          v = 0;
    // Six values in and out move both positions to slot 6 and leave the ring empty.
    for (int i = 0; i < 6; ++i) fifo.push(i);
    for (int i = 0; i < 6; ++i) fifo.pop(v);
    for (int i = 10; i < 15; ++i) fifo.push(i);  // slots 6, 7, then 0, 1, 2
    ASSERT_EQ(fifo.get_read_block_len(), 2);     // size - read index
    EXPECT_EQ(fifo.use_read_block()[0], 10);
    EXPECT_EQ(fifo.use_read_block()[1], 11);
    // The block has to be read before this call, which gives its slots back for writing.
    fifo.skip_read(2);
    ASSERT_EQ(fifo.get_read_block_len(), 3);
    EXPECT_EQ(fifo.use_read_block()[0], 12);
    fifo.skip_read(3);
    EXPECT_TRUE(fifo.is_empty());
    EXPECT_EQ(fifo.get_read_block_len(), 0);
}

TEST(LockFreeRingFifo, BlockDrainYieldsNewest)
{
    basic::LockFreeRingFifo<int> fifo(8);
    int                          v = 0;
    for (int i = 0; i < 5; ++i) fifo.push(i);
    for (int i = 0; i < 5; ++i) fifo.pop(v);
    // Starting at slot 5, the six values fill 5 to 7 and then 0 to 2, so the drain sees two blocks
    // of 3, ending in 102 and 105.
    for (int i = 100; i < 106; ++i) fifo.push(i);
    int newest = -1;
    while (!fifo.is_empty())
    {
        const long len = fifo.get_read_block_len();
        newest         = fifo.use_read_block()[len - 1];
        fifo.skip_read(len);
    }
    EXPECT_EQ(newest, 105);
    EXPECT_TRUE(fifo.is_empty());
}

TEST(LockFreeRingFifo, PushAndPopDoNotAllocate)
{
    basic::LockFreeRingFifo<int> fifo(16);
    // Created after the ring, so storage taken by the ring's constructor is not counted.
    tvx::test::AllocGuard        guard;
    int                          v = 0;
    fifo.push(1);
    fifo.pop(v);
    EXPECT_EQ(guard.get_count(), 0u);
}

// The default pair 0, 0 does not satisfy the check either, so a slot that was never written is
// caught too.
struct Stamp
{
    uint32_t seq = 0;
    uint32_t chk = 0;  // ~seq, to catch a half-written slot
};

TEST(LockFreeRingFifoConcurrency, StreamsInOrderBetweenTwoThreads)
{
    constexpr uint32_t             nbr = 200000;
    // 200000 values through 64 slots wrap the ring about 3125 times and make both sides meet a
    // full or empty ring.
    basic::LockFreeRingFifo<Stamp> fifo(64);
    std::thread                    producer(
        [&]
        {
            for (uint32_t i = 0; i < nbr;)
            {
                // The counter moves on after a successful push, so a refused value is tried again
                // and none is skipped.
                if (fifo.push(Stamp{i, ~i})) { ++i; }
                else { std::this_thread::yield(); }
            }
        });
    uint32_t expected = 0;
    while (expected < nbr)
    {
        Stamp s;
        if (fifo.pop(s))
        {
            ASSERT_EQ(s.seq, expected);
            ASSERT_EQ(s.chk, ~expected);
            ++expected;
        }
        else { std::this_thread::yield(); }
    }
    producer.join();
    EXPECT_TRUE(fifo.is_empty());
}

}  // namespace
