/*
 * Checks how MIDI packets travel from a process's MIDI world to the callbacks of its delivery
 * nodes. A packet given to Deliver() reaches a node only when the process is logged in and the
 * node has been initialised and still exists; the return value counts the nodes reached. Most
 * tests use a fixture whose callback records what it receives, and the last one logs out while
 * another thread keeps delivering.
 */
#include "rtas/CEffectMIDI.h"
#include "rtas/CProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

class MidiProcess : public CEffectProcessMIDI
{
};

struct Received
{
    std::vector<uintptr_t> ref_cons;
    std::vector<uint32_t>  stamps;
};
// The delivery callback is a plain function without captures, so it finds the current test's
// record through this pointer. It is set only between SetUp and TearDown.
Received* received_ptr = nullptr;

void record(char flag, DirectMidiPacket* packet_ptr, uintptr_t ref_con)
{
    EXPECT_EQ(flag, 0);
    received_ptr->ref_cons.push_back(ref_con);
    received_ptr->stamps.push_back(packet_ptr->mTimestamp);
}

class CEffectMIDIFixture : public ::testing::Test
{
protected:
    void SetUp() override { received_ptr = &_rec; }
    void TearDown() override
    {
        // The switch outlives the test that sets it, so it is put back here, where even a failed
        // assertion cannot skip it.
        rtas::set_midi_log_in_fails(false);
        received_ptr = nullptr;
    }

    // Builds a three-byte note-on: status 0x90, key 60, velocity 100. The stamp lets a test tell
    // which packet arrived.
    static DirectMidiPacket note_on(uint32_t stamp)
    {
        DirectMidiPacket p;
        p.mTimestamp = stamp;
        p.mLength    = 3;
        p.mData[0]   = 0x90;
        p.mData[1]   = 60;
        p.mData[2]   = 100;
        return p;
    }

    Received    _rec;
    MidiProcess _proc;
};

TEST_F(CEffectMIDIFixture, CallbacksCarryTheWholeReferenceValue)
{
    ASSERT_EQ(_proc.MIDILogIn(), rtas::NO_ERR);
    // The first value fills the upper 32 bits, so passing it through a 32-bit integer would change
    // it. The last is a real address, as a plug-in might pass.
    const uintptr_t refs[] = {uintptr_t(0xFEDCBA9876543210ull), uintptr_t(1),
                              reinterpret_cast<uintptr_t>(&_proc)};
    std::vector<std::unique_ptr<CEffectMIDIDirectDeliveryNode>> nodes;
    for (uintptr_t r : refs)
    {
        nodes.push_back(std::make_unique<CEffectMIDIDirectDeliveryNode>(_proc.GetMIDIWorld(), 0,
                                                                        &record, r, 0, "node"));
        nodes.back()->Initialize(1, 0);
    }
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(17)), 3);
    // Also fixes the order: nodes are called in the order they were created.
    EXPECT_EQ(_rec.ref_cons, std::vector<uintptr_t>(std::begin(refs), std::end(refs)));
    EXPECT_EQ(_rec.stamps, (std::vector<uint32_t>{17, 17, 17}));
}

TEST_F(CEffectMIDIFixture, NodesReceiveOnlyWhileLiveAndLoggedIn)
{
    CEffectMIDIDirectDeliveryNode node(_proc.GetMIDIWorld(), 0, &record, 5, 0, "node");
    ASSERT_EQ(_proc.MIDILogIn(), rtas::NO_ERR);
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(1)), 0);  // not initialised yet
    node.Initialize(1, 0);
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(2)), 1);
    EXPECT_EQ(_proc.MIDILogOut(), rtas::NO_ERR);
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(3)), 0);
    // Stamps 1 and 3 are absent: the first came before Initialize(), the other after the log-out.
    EXPECT_EQ(_rec.stamps, std::vector<uint32_t>{2});
}

TEST_F(CEffectMIDIFixture, DestroyedNodeIsNeverCalled)
{
    ASSERT_EQ(_proc.MIDILogIn(), rtas::NO_ERR);
    {
        CEffectMIDIDirectDeliveryNode node(_proc.GetMIDIWorld(), 0, &record, 5, 0, "node");
        node.Initialize(1, 0);
    }
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(1)), 0);
    EXPECT_TRUE(_rec.stamps.empty());
}

TEST_F(CEffectMIDIFixture, RefusedLogInDeliversNothing)
{
    rtas::set_midi_log_in_fails(true);
    EXPECT_EQ(_proc.MIDILogIn(), rtas::ERR_MIDI_LOG_IN);
    CEffectMIDIDirectDeliveryNode node(_proc.GetMIDIWorld(), 0, &record, 5, 0, "node");
    node.Initialize(1, 0);
    EXPECT_EQ(_proc.GetMIDIWorld()->Deliver(note_on(1)), 0);
    EXPECT_EQ(_proc.GetMIDIWorld()->GetDirectMidiInterface(), nullptr);
    EXPECT_TRUE(_rec.stamps.empty());
}

TEST_F(CEffectMIDIFixture, DirectInterfaceComesWithTheLogIn)
{
    EXPECT_EQ(_proc.GetMIDIWorld()->GetDirectMidiInterface(), nullptr);
    ASSERT_EQ(_proc.MIDILogIn(), rtas::NO_ERR);
    const CEffectMIDIDirectInterface* dm = _proc.GetMIDIWorld()->GetDirectMidiInterface();
    ASSERT_NE(dm, nullptr);
    EXPECT_GE(dm->GetVersion(), 2);
    // A switch outside the fixture that TearDown does not restore. The check that follows is an
    // EXPECT, so the line setting it back is reached even if it fails.
    rtas::set_host_has_direct_midi(false);
    EXPECT_EQ(_proc.GetMIDIWorld()->GetDirectMidiInterface(), nullptr);
    rtas::set_host_has_direct_midi(true);
}

TEST(CEffectMIDIDirectInterface, TakesOnlyAFiniteTempoAboveZero)
{
    CEffectMIDIDirectInterface dm;
    EXPECT_EQ(dm.GetCurrentTempo(), 120.0);
    // NaN needs its own row because every ordered comparison with it is false, so a test such as t
    // <= 0 would let it through.
    const double refused[] = {0.0, -90.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double t : refused)
    {
        EXPECT_FALSE(dm.set_tempo(t)) << t;
        EXPECT_EQ(dm.GetCurrentTempo(), 120.0);
    }
    EXPECT_TRUE(dm.set_tempo(87.5));
    EXPECT_EQ(dm.GetCurrentTempo(), 87.5);
}

// The host's MIDI thread delivers while the main thread logs the process out: once MIDILogOut
// has returned, the node is never called again.
TEST(CEffectMIDIConcurrency, NoCallbackAfterLogOutReturned)
{
    struct Counter
    {
        std::atomic<int>  calls{0};
        std::atomic<bool> logged_out{false};
        std::atomic<int>  late{0};
    };
    // Static so that the lambda can use it without a capture and still convert to a plain function
    // pointer.
    static Counter counter;
    // The outcome depends on how the two threads interleave, so the race is run several times.
    for (int round = 0; round < 20; ++round)
    {
        counter.calls      = 0;
        counter.logged_out = false;
        counter.late       = 0;
        MidiProcess proc;
        ASSERT_EQ(proc.MIDILogIn(), rtas::NO_ERR);
        auto node = std::make_unique<CEffectMIDIDirectDeliveryNode>(
            proc.GetMIDIWorld(), 0,
            [](char, DirectMidiPacket*, uintptr_t)
            {
                ++counter.calls;
                if (counter.logged_out.load()) { ++counter.late; }
            },
            0, 0, "node");
        node->Initialize(1, 0);
        std::atomic<bool> stop{false};
        std::thread       midi(
            [&]
            {
                DirectMidiPacket p;
                p.mLength  = 1;
                p.mData[0] = 0xF8;
                while (!stop.load()) { proc.GetMIDIWorld()->Deliver(p); }
            });
        // Ten calls show that the other thread is really delivering, so the log-out below happens
        // amid traffic.
        while (counter.calls.load() < 10) { std::this_thread::yield(); }
        proc.MIDILogOut();
        // Set only after MIDILogOut() has returned. A callback that then reads true ran too late
        // and is counted.
        counter.logged_out = true;
        // The node is destroyed while the thread is still calling Deliver(), which must no longer
        // touch it.
        node.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        // The thread uses proc and stop by reference, so it has to end before they leave scope;
        // late is read after that.
        midi.join();
        EXPECT_EQ(counter.late.load(), 0);
    }
}

}  // namespace
