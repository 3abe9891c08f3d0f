/*
 * Checks a buffer that hands the newest value from one writer to one reader, where older unread
 * values may be lost. The first tests run both sides on one thread to fix what is pending after
 * each step. The concurrency tests then put the sides on two threads and look for values that are
 * mixed, repeated or out of order. Writing goes through write() or a begin_write()/end_write()
 * pair, and reading through read() or read_with().
 */
#include "basic/LockFreeBuffer.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace
{

TEST(LockFreeBuffer, NewBufferHasDefaultPending)
{
    basic::LockFreeBuffer<int> buf;
    // A fresh buffer already offers a default value, which is why most other tests call discard()
    // first.
    EXPECT_TRUE(buf.has_new_data());
    int v = 7;
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(buf.has_new_data());
    EXPECT_FALSE(buf.read(v));
}

TEST(LockFreeBuffer, DiscardThenWrite)
{
    basic::LockFreeBuffer<int> buf;
    EXPECT_TRUE(buf.discard());
    EXPECT_FALSE(buf.has_new_data());
    buf.write(5);
    EXPECT_TRUE(buf.has_new_data());
    int v = 0;
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 5);
}

TEST(LockFreeBuffer, NewestWins)
{
    basic::LockFreeBuffer<std::string> buf;
    buf.discard();
    buf.write("first");
    buf.write("second");
    std::string v;
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, "second");
    EXPECT_FALSE(buf.read(v));  // the first value is never delivered
    EXPECT_EQ(v, "second");
}

TEST(LockFreeBuffer, ReadRefusedWhileWriterBusy)
{
    basic::LockFreeBuffer<int> buf;
    buf.discard();
    // begin_write() returns the slot to fill, and the 9 is not readable until end_write(). A
    // refused read leaves the destination at -1.
    buf.begin_write() = 9;
    int v             = -1;
    EXPECT_FALSE(buf.read(v));
    EXPECT_EQ(v, -1);
    buf.end_write();
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 9);
}

TEST(LockFreeBuffer, AlternatesSlots)
{
    basic::LockFreeBuffer<int> buf;
    buf.discard();
    int* slot_a = &buf.begin_write();
    *slot_a     = 1;
    buf.end_write();
    int v = 0;
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 1);
    // The read in between took the first slot, so the next write must get the other one.
    int* slot_b = &buf.begin_write();
    *slot_b     = 2;
    buf.end_write();
    EXPECT_NE(slot_a, slot_b);
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 2);
}

TEST(LockFreeBuffer, InitFillsEverySlot)
{
    basic::LockFreeBuffer<std::string> buf;
    buf.init("bank");
    std::string v;
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, "bank");
    // begin_write() hands out a slot with its former content, so init() has to fill both slots,
    // not just the pending one.
    EXPECT_EQ(buf.begin_write(), "bank");  // the other slot holds it too
    buf.end_write();
}

// The writer sees the value waiting for the reader, the newest one, until the reader takes it;
// looking takes nothing.
TEST(LockFreeBuffer, WriterVisitsWhatWaitsForTheReader)
{
    basic::LockFreeBuffer<std::string> buf;
    buf.init("factory");
    std::string seen;
    const auto  look = [&seen](const std::string& v) { seen = v; };
    EXPECT_TRUE(buf.visit_pending(look));
    EXPECT_EQ(seen, "factory");
    std::string v;
    EXPECT_TRUE(buf.read(v));
    seen.clear();
    // With nothing pending the function is not called at all, so the cleared string stays empty.
    EXPECT_FALSE(buf.visit_pending(look));
    EXPECT_EQ(seen, "");
    buf.write("first");
    buf.write("second");
    EXPECT_TRUE(buf.visit_pending(look));
    EXPECT_EQ(seen, "second");
    EXPECT_TRUE(buf.has_new_data());
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, "second");
    EXPECT_FALSE(buf.visit_pending(look));
}

TEST(LockFreeBuffer, ReaderDoesNotAllocate)
{
    basic::LockFreeBuffer<std::array<int, 16>> buf;
    buf.write(std::array<int, 16>{});
    std::array<int, 16>   v{};
    // The guard starts after the write and the destination, so it counts nothing but the reader's
    // calls.
    tvx::test::AllocGuard guard;
    buf.read(v);
    buf.has_new_data();
    EXPECT_EQ(guard.get_count(), 0u);
}

// A write that starts while the reader is copying must not touch the slot being copied.
TEST(LockFreeBufferConcurrency, WriterNeverFillsSlotBeingRead)
{
    basic::LockFreeBuffer<int> buf;
    buf.discard();
    buf.write(1);
    std::atomic<bool> writer_done{false};
    std::thread       writer;
    int               seen_during_copy = 0;
    int               v                = 0;
    const bool        ok_flag          = buf.read_with(
        [&](const int& src)
        {
            // Starting the writer inside the callback guarantees that the write begins while the
            // slot is being read.
            writer = std::thread(
                [&]
                {
                    buf.write(2);
                    writer_done = true;
                });
            // Gives the writer time to reach the slots before src is looked at; had it filled this
            // one, src would be 2 instead of 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            seen_during_copy = src;
            v                = src;
        });
    // Joined after read_with() has returned, so the test works whether or not write() waits for
    // the reader.
    writer.join();
    EXPECT_TRUE(ok_flag);
    EXPECT_EQ(seen_during_copy, 1);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(writer_done);
    EXPECT_TRUE(buf.read(v));
    EXPECT_EQ(v, 2);
}

// 256 equal words make a value large enough for a copy to overlap a write, and a mix of two values
// shows up as unequal words.
struct Block
{
    std::array<uint32_t, 256> word_arr{};
};

// A block of every word i, filled in place.
void publish(basic::LockFreeBuffer<Block>& buf, uint32_t i)
{
    buf.begin_write().word_arr.fill(i);
    buf.end_write();
}

// The writer looks at what it published while the reader takes it: it sees its newest value
// whole, or nothing once the reader has it.
TEST(LockFreeBufferConcurrency, WriterVisitsPendingWhileTheReaderTakesIt)
{
    constexpr uint32_t           nbr = 20000;
    basic::LockFreeBuffer<Block> buf;
    buf.discard();
    std::atomic<bool> stop{false};
    std::thread       reader(
        [&]
        {
            Block b;
            while (!stop.load()) { buf.read(b); }
        });
    long nbr_seen  = 0;
    long nbr_wrong = 0;
    for (uint32_t i = 1; i <= nbr; ++i)
    {
        publish(buf, i);
        buf.visit_pending(
            [&](const Block& p)
            {
                ++nbr_seen;
                // Compared with i, not with the block's first word, so that a whole but older
                // value counts as wrong too.
                for (uint32_t w : p.word_arr) { nbr_wrong += (w != i) ? 1 : 0; }
            });
    }
    stop = true;
    reader.join();
    EXPECT_EQ(nbr_wrong, 0);
    // Without at least one visit the zero above would prove nothing.
    EXPECT_GT(nbr_seen, 0);
}

TEST(LockFreeBufferConcurrency, StressNoTornOrRepeatedValue)
{
    constexpr uint32_t           nbr = 50000;
    basic::LockFreeBuffer<Block> buf;
    buf.discard();
    std::atomic<bool> stop{false};
    std::thread       writer(
        [&]
        {
            for (uint32_t i = 1; i <= nbr; ++i) { publish(buf, i); }
            stop = true;
        });
    // Published values start at 1, so 0 is below the first one that can arrive.
    uint32_t last   = 0;
    long     nbr_rd = 0;
    Block    b;
    while (true)
    {
        // The flag is sampled before the read. If it was set and the read then finds nothing, no
        // later value can come; sampled afterwards, the last write could slip in between.
        const bool stopped = stop.load();
        if (buf.read(b))
        {
            const uint32_t v = b.word_arr[0];
            for (uint32_t w : b.word_arr) { ASSERT_EQ(w, v) << "torn value"; }
            // Gaps are allowed, since the reader may miss values, but the sequence must rise
            // strictly.
            ASSERT_GT(v, last) << "value delivered twice or out of order";
            last = v;
            ++nbr_rd;
        }
        else if (stopped && !buf.has_new_data()) { break; }
    }
    writer.join();
    EXPECT_EQ(last, nbr);  // the newest value always arrives in the end
    EXPECT_GT(nbr_rd, 0);
}

}  // namespace
