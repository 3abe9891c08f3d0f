/*
 * Checks a MIDI queue that holds time-stamped events and plays them to a chain of receivers. A
 * fixture sets a stamp, pushes a note and then runs a block; the queue cuts the block at the
 * stamps and calls back to render the stretches in between. The receiver and the render callback
 * write to one shared log, so comparing it with a list of strings checks the arguments as well as
 * the order of dispatch and rendering. Later tests cover overflow, allocation and the underlying
 * sorted queue on its own.
 */
#include "mppi/midi/queue/MidiReceiverAsync2Sync.h"

#include "MidiLogReceiver.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Queue = mppi::MidiReceiverAsync2Sync<64>;

// Logs every call as "<name>:<event> <args>".
class LogReceiver : public tvx::test::MidiLogReceiver
{
public:
    LogReceiver(const std::string& name, std::vector<std::string>& log, int result = Result_USED)
        : MidiLogReceiver(log, name + ":", result)
    {
    }
};

class MidiQueueFixture : public ::testing::Test
{
protected:
    MidiQueueFixture() { _queue.add_receiver(_rcv); }

    // Pushes a note on under a time stamp.
    void note_at(long ts, int note)
    {
        // The stamp goes first because a push takes the stamp that is current at that moment.
        _queue.set_time_stamp(ts);
        // The pitch repeats the note number, so note 3 is logged as "on 0 3 3 0 1 t".
        _queue.send_midi_note_on(0, note, float(note), 0.f, 1.f, true);
    }

    // Runs one block and logs every sub-block between the events.
    void run_block(long n)
    {
        _queue.process_block(
            n, [this](long pos, long len)
            { _log.push_back("render " + std::to_string(pos) + " " + std::to_string(len)); });
    }

    // The receiver logs into _log and the queue calls the receiver, so this order of declaration
    // destroys _queue first and _log last.
    std::vector<std::string> _log;
    LogReceiver              _rcv{"a", _log};
    Queue                    _queue;
};

struct SplitCase
{
    const char*              name;
    std::vector<long>        stamps;  // one note on per stamp, note = index
    long                     block_len;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; without it a failing case is shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class MidiQueueSplit : public MidiQueueFixture, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(MidiQueueSplit, CutsSubBlocksAtEventsAndDispatchesBeforeRendering)
{
    const SplitCase& c = GetParam();
    for (size_t i = 0; i < c.stamps.size(); ++i) { note_at(c.stamps[i], int(i)); }
    run_block(c.block_len);
    EXPECT_EQ(_log, c.expected);
    EXPECT_TRUE(_queue.is_queue_empty());
    // The clock is back at 0, so stamps pushed from here on count from the start of the next
    // block.
    EXPECT_EQ(_queue.get_cur_time(), 0);
}

// A stretch without events is cut into pieces of at most 64: with an event at 10 in a block of 128
// the pieces are 10, 64 and 54. Stamps 7, 3, 7, 3 play notes 1, 3, 0, 2. A stamp of 200 in a block
// of 70 is played at the end of that block instead of waiting for a later one.
const SplitCase split_cases[] = {
    {"NoEvent", {}, 128, {"render 0 64", "render 64 64"}},
    {"OneEventAt10",
     {10},
     128,
     {"render 0 10", "a:on 0 0 0 0 1 t", "render 10 64", "render 74 54"}},
    {"EventAt0BeforeFirstSubBlock", {0}, 100, {"a:on 0 0 0 0 1 t", "render 0 64", "render 64 36"}},
    {"LateEventAfterLastSubBlock", {200}, 70, {"render 0 64", "render 64 6", "a:on 0 0 0 0 1 t"}},
    {"EventAtBlockEndAfterLastSubBlock", {32}, 32, {"render 0 32", "a:on 0 0 0 0 1 t"}},
    {"EarlierStampPushedLaterGoesFirst",
     {20, 5},
     64,
     {"render 0 5", "a:on 0 1 1 0 1 t", "render 5 15", "a:on 0 0 0 0 1 t", "render 20 44"}},
    {"EqualStampsKeepPushOrder",
     {7, 3, 7, 3},
     16,
     {"render 0 3", "a:on 0 1 1 0 1 t", "a:on 0 3 3 0 1 t", "render 3 4", "a:on 0 0 0 0 1 t",
      "a:on 0 2 2 0 1 t", "render 7 9"}},
    {"NegativeStampCountsAsZero", {-5}, 8, {"a:on 0 0 0 0 1 t", "render 0 8"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MidiQueueSplit, ::testing::ValuesIn(split_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiQueueFixture, EveryQueuedKindReachesTheChainWithItsArguments)
{
    // One stamp of 0 for the whole batch puts the events ahead of the single render call, in the
    // order they were pushed. Values such as program 300 and pitch 60.25 must arrive unclamped and
    // unrounded.
    _queue.set_time_stamp(0);
    _queue.send_midi_note_on(3, 60, 60.25f, 0.f, 1.5625f, false);
    _queue.send_midi_note_off(4, 61, 0.5f);
    _queue.send_midi_velo(5, 62, 0.25f);
    _queue.send_midi_pitch_bend(6, -1.5f);
    _queue.send_midi_program_change(7, 300);
    _queue.send_midi_cc(8, 7, 127);
    _queue.send_midi_chn_cmd(9, 13, 1, 2);
    _queue.send_midi_reset();
    // Not queued: these go no further than the asynchronous side.
    _queue.send_midi_rpn(0, 1, 2);
    _queue.send_midi_nrpn(0, 1, 2);
    const unsigned char syx[] = {0xF0, 0xF7};
    _queue.send_midi_sys_ex(2, syx);
    _queue.send_midi_rt_cmd(0xF8);
    _queue.send_midi_common_cmd(0xF2, 1, 2);
    run_block(1);
    const std::vector<std::string> expected = {"a:on 3 60 60.25 0 1.5625 f",
                                               "a:off 4 61 0.5",
                                               "a:velo 5 62 0.25",
                                               "a:bend 6 -1.5",
                                               "a:prog 7 300",
                                               "a:cc 8 7 127",
                                               "a:cmd 9 13 1 2",
                                               "a:reset",
                                               "render 0 1"};
    EXPECT_EQ(_log, expected);
}

TEST_F(MidiQueueFixture, SendOperationsReturnZero)
{
    // What a receiver answers is known only at dispatch, so a push returns 0 whatever the chain
    // would say.
    EXPECT_EQ(_queue.send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true), 0);
    EXPECT_EQ(_queue.send_midi_cc(0, 1, 2), 0);
    EXPECT_EQ(_queue.send_midi_reset(), 0);
}

TEST_F(MidiQueueFixture, ConsumedEventStopsTheChainUsedDoesNot)
{
    // Receiver a answers USED and the event goes on; b answers CONSUMED, so c never sees it.
    LogReceiver consumer("b", _log, mppi::MidiReceiverInterface::Result_CONSUMED);
    LogReceiver last("c", _log);
    _queue.add_receiver(consumer);
    _queue.add_receiver(last);
    note_at(0, 60);
    run_block(1);
    EXPECT_EQ(_log,
              (std::vector<std::string>{"a:on 0 60 60 0 1 t", "b:on 0 60 60 0 1 t", "render 0 1"}));
}

TEST_F(MidiQueueFixture, SixtyFifthPushDeliversThePendingEventsFirst)
{
    for (int i = 0; i < 64; ++i) { note_at(100 + i, i); }
    EXPECT_TRUE(_log.empty());
    // The 65th push finds 64 events pending, so these are dispatched at once, in stamp order and
    // ahead of their times 100 to 163. Only the new event stays queued, and it plays at 5 in the
    // block that follows.
    note_at(5, 64);
    ASSERT_EQ(_log.size(), 64u);
    EXPECT_EQ(_log.front(), "a:on 0 0 0 0 1 t");
    EXPECT_EQ(_log.back(), "a:on 0 63 63 0 1 t");
    _log.clear();
    run_block(16);
    EXPECT_EQ(_log, (std::vector<std::string>{"render 0 5", "a:on 0 64 64 0 1 t", "render 5 11"}));
}

TEST_F(MidiQueueFixture, PushWithoutStampTakesTheStampSetLastEvenAcrossBlocks)
{
    note_at(3, 1);
    run_block(8);
    _log.clear();
    // No stamp is set here: the 3 from the first block still holds and counts from the start of
    // the second one.
    _queue.send_midi_note_off(0, 1, 1.f);
    EXPECT_EQ(_queue.get_cur_time_stamp(), 3);
    run_block(8);
    EXPECT_EQ(_log, (std::vector<std::string>{"render 0 3", "a:off 0 1 1", "render 3 5"}));
}

TEST_F(MidiQueueFixture, PushAfterTheQueueDrainedAppendsWhateverItsStamp)
{
    note_at(40, 1);
    // Delivers the event at once, without any block reaching time 40.
    _queue.process_next_event();
    EXPECT_TRUE(_queue.is_queue_empty());
    note_at(2, 2);
    note_at(1, 3);
    // Stamp 2 was accepted although 40 had already been played, and stamp 1 was then sorted ahead
    // of it.
    EXPECT_EQ(_queue.get_next_time_stamp(), 1);
}

TEST_F(MidiQueueFixture, AllNotesOffReachesEveryChannelOfEveryReceiverInOrder)
{
    LogReceiver second("b", _log);
    _queue.add_receiver(second);
    note_at(0, 60);
    _queue.sync_midi_all_notes_off();
    // Two receivers times 16 channels. The size is asserted because the loop below indexes the
    // log.
    ASSERT_EQ(_log.size(), 32u);
    for (int i = 0; i < 32; ++i)
    {
        const std::string who = (i < 16) ? "a" : "b";
        // Command 11 is a control change and 123 is its All Notes Off controller. Entry 16, for
        // example, belongs to receiver b on channel 0.
        EXPECT_EQ(_log[i], who + ":cmd " + std::to_string(i % 16) + " 11 123 0");
    }
    EXPECT_FALSE(_queue.is_queue_empty());  // the queue is not touched
}

TEST(MidiQueue, AllNotesOffWithEmptyChainDoesNothing)
{
    Queue queue;
    queue.sync_midi_all_notes_off();
    EXPECT_EQ(queue.get_nbr_receivers(), 0);
}

// Counts instead of logging, since building log strings would allocate and spoil the allocation
// count of the next test.
class CountReceiver : public mppi::MidiReceiverSyncInterface
{
public:
    int _count = 0;

protected:
    int do_send_midi_note_on(int, int, float, float, float, bool) override
    {
        ++_count;
        return Result_USED;
    }
};

TEST(MidiQueue, PushAndDrainDoNotAllocate)
{
    Queue         queue;
    CountReceiver rcv;
    queue.add_receiver(rcv);
    // Starts after the receiver is registered, so that set-up work is not counted.
    tvx::test::AllocGuard guard;
    // Seventy pushes cover both ways out of the queue: the 65th forces out 64 events and the block
    // plays the other 6.
    for (int i = 0; i < 70; ++i)
    {
        queue.set_time_stamp(i);
        queue.send_midi_note_on(0, 1, 1.f, 0.f, 1.f, true);
    }
    queue.process_block(256, [](long, long) {});
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(rcv._count, 70);
}

class CountingClient : public mppi::QueueTSClientInterface
{
public:
    void signal_queue_overflow() override { ++_count; }
    int  _count = 0;
};

TEST(QueueTimeStamped, FullQueueSignalsItsClientAndDropsTheEvent)
{
    CountingClient                                    client;
    mppi::QueueTimeStamped<mppi::MidiSyncEvent, long> queue(2, &client);
    mppi::MidiSyncEvent                               evt[3];
    EXPECT_TRUE(queue.enqueue_event(5, evt[0]));
    EXPECT_TRUE(queue.enqueue_event(1, evt[1]));
    // Both slots are taken, so the event is refused although its stamp is the earliest, and the
    // client is told once.
    EXPECT_FALSE(queue.enqueue_event(0, evt[2]));
    EXPECT_EQ(client._count, 1);
    // Addresses are compared because the queue hands back the caller's own objects, which
    // therefore have to outlive their stay in it.
    EXPECT_EQ(&queue.take_next_event(), &evt[1]);
    EXPECT_EQ(&queue.take_next_event(), &evt[0]);
    EXPECT_TRUE(queue.is_empty());
}

}  // namespace
