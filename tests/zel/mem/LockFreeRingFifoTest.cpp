/*
 * Checks the ring buffer's block lengths around the wrap point, then its ordering between two
 * threads. Each side asks for a reference to its current slot plus the number of contiguous slots
 * usable from there, touches the slot, and then advances its own position. A length of zero means
 * full for the writer and empty for the reader, and the slot must then be left alone.
 */
#include "zel/mem/LockFreeRingFifo.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using Fifo = zel::mem::LockFreeRingFifo<long>;

TEST(LockFreeRingFifo, HoldsOneLessThanItsSizeAndReportsBlockLengths)
{
    Fifo f(8);
    long len = 0;
    f.use_data_block_write(len);
    EXPECT_EQ(len, 7);
    f.use_data_block_read(len);
    EXPECT_EQ(len, 0);
    for (int i = 0; i < 7; ++i)
    {
        // The value goes into the slot first; advance_write() then hands it to the reader.
        f.use_data_block_write(len) = i;
        f.advance_write();
    }
    EXPECT_TRUE(f.is_full());
    f.use_data_block_write(len);
    EXPECT_EQ(len, 0);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(f.use_data_block_read(len), i);
        f.advance_read();
    }
    // write 7, read 5: free space runs to the end of the array first
    f.use_data_block_write(len);
    EXPECT_EQ(len, 1);
    f.use_data_block_write(len) = 7;
    f.advance_write();  // wraps to 0
    f.use_data_block_write(len);
    EXPECT_EQ(len, 4);  // up to the slot before the read position
    f.use_data_block_read(len);
    EXPECT_EQ(len, 3);  // read 5 > write 0: up to the end
}

TEST(LockFreeRingFifoConcurrency, OneWriterOneReaderKeepOrder)
{
    Fifo          f(64);
    constexpr int N = 20000;
    std::thread   writer(
        [&]
        {
            for (long i = 0; i < N;)
            {
                long  len  = 0;
                long& slot = f.use_data_block_write(len);
                // When the ring is full, i stays as it is and the loop asks again, so no value is
                // skipped.
                if (len > 0)
                {
                    slot = i++;
                    f.advance_write();
                }
            }
        });
    long expected = 0;
    while (expected < N)
    {
        long        len = 0;
        const long& v   = f.use_data_block_read(len);
        if (len > 0)
        {
            ASSERT_EQ(v, expected);
            ++expected;
            f.advance_read();
        }
    }
    writer.join();
}

}  // namespace
