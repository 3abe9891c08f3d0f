/*
 * Checks how a run over a circular buffer is cut into segments inside which no cursor passes the
 * buffer end. After set_size(), start() takes the run length and the cursor positions; the caller
 * then handles _len_seg samples and calls next(), which moves the cursors and lowers _len_rem,
 * until that is 0.
 */
#include "dsp/delay/RingBufferVectorizer.h"

#include <gtest/gtest.h>

namespace
{

TEST(RingBufferVectorizer, TwoCursorsAcrossTheEnd)
{
    dsp::RingBufferVectorizer v;
    v.set_size(10);
    v.start(12, 7, 2);
    struct Step
    {
        long seg, c0, c1, rem;
    };
    // A segment is the smallest of the remaining length and each cursor's distance to the end:
    // min(12, 3, 8) = 3, then min(9, 10, 5) = 5, then min(4, 5, 10) = 4.
    const Step steps[] = {{3, 0, 5, 9}, {5, 5, 0, 4}, {4, 9, 4, 0}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(v._len_seg, s.seg);
        v.next();
        EXPECT_EQ(v._curs_arr[0], s.c0);
        EXPECT_EQ(v._curs_arr[1], s.c1);
        EXPECT_EQ(v._len_rem, s.rem);
    }
    EXPECT_EQ(v._len_seg, 0);
    v.next();  // nothing left: no change
    EXPECT_EQ(v._curs_arr[0], 9);
    EXPECT_EQ(v._len_rem, 0);

    // The cursors stay at 9 and 4, so only 10 - 9 = 1 sample fits.
    v.restart(3);
    EXPECT_EQ(v._len_seg, 1);
}

TEST(RingBufferVectorizer, LoopCoversRunWithoutWrapping)
{
    dsp::RingBufferVectorizer v;
    v.set_size(16);
    const long pos[3] = {15, 0, 9};
    v.start(100, 3, pos);
    long done = 0;
    while (v._len_rem > 0)
    {
        // An empty segment here would make the loop endless.
        ASSERT_GT(v._len_seg, 0);
        for (int c = 0; c < 3; ++c) { ASSERT_LE(v._curs_arr[c] + v._len_seg, 16); }
        done += v._len_seg;
        v.next();
    }
    EXPECT_EQ(done, 100);
    EXPECT_EQ(v._curs_arr[0], (15 + 100) % 16);
    EXPECT_EQ(v._curs_arr[2], (9 + 100) % 16);
}

TEST(RingBufferVectorizer, OneCursorAtZeroTakesWholeBuffer)
{
    dsp::RingBufferVectorizer v;
    v.set_size(32);
    v.start(100, 0);
    EXPECT_EQ(v._len_seg, 32);
    v.next();
    EXPECT_EQ(v._curs_arr[0], 0);  // never stands at the size
    EXPECT_EQ(v._len_rem, 68);
}

TEST(RingBufferVectorizer, EmptyRunHasNoSegment)
{
    dsp::RingBufferVectorizer v;
    v.set_size(8);
    v.start(0, 3);
    EXPECT_EQ(v._len_seg, 0);
}

TEST(RingBufferVectorizer, SetSizeKeepsCursorCountAndZeroesPositions)
{
    dsp::RingBufferVectorizer v;
    v.set_size(10);
    v.start(5, 4, 6);
    v.set_size(20);
    EXPECT_EQ(v._nbr_curs, 2);
    EXPECT_EQ(v._curs_arr[0], 0);
    EXPECT_EQ(v._curs_arr[1], 0);
    EXPECT_EQ(v._len_rem, 0);
    EXPECT_EQ(v._len_seg, 0);
}

}  // namespace
