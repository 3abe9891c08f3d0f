/*
 * Exercises a fixed-size queue that carries keyboard and wheel actions from an editor thread to a
 * render thread as MIDI messages. Pushing encodes and may refuse a message; draining replays each
 * one to a receiver as a time stamp, a decoded event and the raw command. The tests cover the
 * encoding, refusals, capacity, allocation-free draining and order across two threads.
 */
#include "mppi/midi/queue/MidiGuiFifo.h"

#include "mppi/midi/queue/MidiReceiverAsync2Sync.h"

#include "MidiLogReceiver.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{

using Log = std::vector<std::string>;

class MidiGuiFifoFixture : public ::testing::Test
{
protected:
    // Swapping empties the log, so each call returns just what was drained since the previous one.
    Log take()
    {
        _fifo.drain(_rcv);
        Log out;
        out.swap(_log);
        return out;
    }

    // Must be declared before the receiver, which is built over it.
    Log                        _log;
    tvx::test::MidiLogReceiver _rcv{_log};
    mppi::MidiGuiFifo          _fifo;
};

TEST_F(MidiGuiFifoFixture, KeyboardNotesArriveDecodedThenRawWithTimeStampZero)
{
    // A velocity of 1 corresponds to 64, so 1.5625 becomes the raw byte 100.
    EXPECT_TRUE(_fifo.push_note_on(3, 60, 1.5625f));
    EXPECT_TRUE(_fifo.push_note_off(3, 60));
    EXPECT_TRUE(_fifo.push_all_notes_off(3));
    EXPECT_EQ(take(), (Log{"ts 0", "on 3 60 60 0 1.5625 t", "cmd 3 9 60 100", "ts 0", "off 3 60 1",
                           "cmd 3 8 60 64", "ts 0", "cc 3 123 0", "cmd 3 11 123 0"}));
}

TEST_F(MidiGuiFifoFixture, WheelsUseFourteenBitsAndTheStoredBendRange)
{
    _fifo.set_pitch_bend_range(12.f);
    _fifo.set_pitch_bend_range(std::numeric_limits<float>::quiet_NaN());  // ignored
    EXPECT_TRUE(_fifo.push_pitch_bend_pos(0, -1.f));
    // Position 0.5 is 8192 + 4096 = 12288, or 96 * 128, hence the bytes 0 and 96. The decoded bend
    // is 0.5 * 12 = 6.
    EXPECT_TRUE(_fifo.push_pitch_bend_pos(0, 0.5f));
    // One wheel move drains as two controllers, 1 for the high seven bits and 33 for the low ones:
    // 8192 gives 64 and 0.
    EXPECT_TRUE(_fifo.push_mod_wheel(1, 0.5f));
    EXPECT_TRUE(_fifo.push_mod_wheel(1, 2.f));  // clamped to 16383
    EXPECT_EQ(take(), (Log{"ts 0", "bend 0 -12", "cmd 0 14 0 0", "ts 0", "bend 0 6",
                           "cmd 0 14 0 96", "ts 0", "cc 1 1 64", "cmd 1 11 1 64", "ts 0",
                           "cc 1 33 0", "cmd 1 11 33 0", "ts 0", "cc 1 1 127", "cmd 1 11 1 127",
                           "ts 0", "cc 1 33 127", "cmd 1 11 33 127"}));
}

TEST_F(MidiGuiFifoFixture, RefusesWhatIsNotAChannelMessage)
{
    // 0x7F lacks the status bit and 0xF0 is a system message, so neither names a channel.
    EXPECT_FALSE(_fifo.push_chn_msg(0x7F, 1, 2));
    EXPECT_FALSE(_fifo.push_chn_msg(0xF0, 1, 2));
    EXPECT_FALSE(_fifo.push_note_on(0, 60, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(_fifo.push_pitch_bend_pos(0, std::nanf("")));
    EXPECT_TRUE(_fifo.push_note_on(0, 60, 0.f));  // velocity 0 becomes 1, never a note off
    EXPECT_EQ(take(), (Log{"ts 0", "on 0 60 60 0 0.015625 t", "cmd 0 9 60 1"}));
}

TEST_F(MidiGuiFifoFixture, HoldsTwoHundredFiftySixMessagesAndDropsTheNext)
{
    for (int i = 0; i < mppi::MidiGuiFifo::_capacity; ++i)
    {
        ASSERT_TRUE(_fifo.push_note_off(0, i & 127));
    }
    EXPECT_FALSE(_fifo.push_note_off(0, 1));
    mppi::MidiReceiverInterface sink;
    EXPECT_EQ(_fifo.drain(sink), mppi::MidiGuiFifo::_capacity);
    EXPECT_TRUE(_fifo.push_note_off(0, 1));
}

TEST_F(MidiGuiFifoFixture, DrainFeedsTheQueueWithoutAllocating)
{
    mppi::MidiReceiverAsync2Sync<64> queue;
    _fifo.push_note_on(0, 60, 1.f);
    _fifo.push_pitch_bend_pos(0, 0.25f);
    // Created after the pushes, so that the count covers the drain alone.
    tvx::test::AllocGuard guard;
    EXPECT_EQ(_fifo.drain(queue), 2);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_FALSE(queue.is_queue_empty());
    EXPECT_EQ(queue.get_next_time_stamp(), 0);
}

// Counts note-ons in order; what a render thread does with the editor's notes.
class OrderCheck : public mppi::MidiReceiverInterface
{
public:
    int  _next_note = 0;
    bool _in_order  = true;

protected:
    int do_send_midi_note_on(int, int note, float, float, float, bool) override
    {
        // Notes wrap at 128, so the expected note is the count's low seven bits. One mismatch
        // keeps the flag false for good.
        _in_order = _in_order && (note == (_next_note & 127));
        ++_next_note;
        return 0;
    }
};

TEST(MidiGuiFifoConcurrency, EditorNotesReachTheRenderThreadInOrder)
{
    constexpr int     nbr_notes = 20000;
    mppi::MidiGuiFifo fifo;
    std::atomic<bool> done{false};
    OrderCheck        check;

    std::thread render(
        [&]
        {
            // Both conditions are needed: the last notes may still be queued when the editor
            // thread reports that it is done.
            while (!done.load(std::memory_order_acquire) || check._next_note < nbr_notes)
            {
                fifo.drain(check);
                std::this_thread::yield();
            }
        });
    for (int i = 0; i < nbr_notes; ++i)
    {
        // A full queue refuses the note, so it is pushed again until there is room; otherwise the
        // sequence would have gaps.
        while (!fifo.push_note_on(0, i & 127, 1.f)) { std::this_thread::yield(); }
        if ((i & 1023) == 0) { fifo.set_pitch_bend_range(float(i & 31)); }
    }
    done.store(true, std::memory_order_release);
    render.join();
    // The counters are plain members, so they are read after the join.
    EXPECT_EQ(check._next_note, nbr_notes);
    EXPECT_TRUE(check._in_order);
}

}  // namespace
