/*
 * Feeds MIDI bytes to an input that decodes them, keeps one state per channel and calls a receiver
 * and a parameter-binding hook. Both write into the same log, so the tests can check the exact
 * order of event, binding and raw command. The input must be linked to a receiver and initialised
 * before it is used. The later tests cover the pitch-bend range set from another thread, the saved
 * image of the sixteen channels, and decoding without memory allocation.
 */
#include "mppi/midi/MidiInCcMixin.h"

#include "mppi/midi/MidiMgr.h"

#include "MidiLogReceiver.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Log   = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The concrete input as a host adapter would build it: bindings are only logged.
class TestMidiIn : public mppi::MidiInCcMixin
{
public:
    // The manager is optional: most tests run without one. A null client is accepted here and
    // makes init fail later.
    TestMidiIn(Log* log_ptr, mppi::MidiReceiverInterface* client_ptr,
               mppi::MidiMgr* mgr_ptr = nullptr)
        : _log_ptr(log_ptr)
    {
        set_links(mgr_ptr, nullptr, client_ptr);
    }

    int  connect() override { return 0; }
    int  disconnect() override { return 0; }
    void process_pre() override {}
    void process_post() override {}

    // Stands in for the binding step: value is the 14-bit controller value and ctrl_id the
    // controller number times 65536, plus the parameter number for RPN and NRPN.
    int control_change_2_param(long ctrl_id, int value) override
    {
        ++_nbr_bindings;
        // Counting works without a log, so the allocation test can pass null and avoid the strings
        // built here.
        if (_log_ptr != nullptr)
        {
            _log_ptr->push_back("param " + std::to_string(ctrl_id) + " " + std::to_string(value));
        }
        return 0;
    }

    int _nbr_bindings = 0;

protected:
    void do_reset_time_stamp(long) override {}

private:
    Log* _log_ptr;
};

class MidiInFixture : public ::testing::Test
{
protected:
    // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow.
    MidiInFixture() { EXPECT_EQ(_in.init(), 0); }

    void send(const Bytes& bytes) { _in.process_midi_bytes(bytes.data(), long(bytes.size())); }
    Log  take()
    {
        Log out;
        out.swap(_log);
        return out;
    }

    // Built in this order because each of the next two takes the address of, or a reference to,
    // what comes before it.
    Log                        _log;
    tvx::test::MidiLogReceiver _client{_log};
    TestMidiIn                 _in{&_log, &_client};
};

TEST_F(MidiInFixture, NrpnDataEntryDeliversEventAndControllerIdPerByte)
{
    send({0xB0, 99, 1, 98, 5, 6, 64, 38, 0});
    // The selected number is 1 * 128 + 5 = 133, and 99 marks it as an NRPN. The value 64 * 128 =
    // 8192 is delivered twice, once for each data byte; the second byte is 0 and leaves it
    // unchanged.
    const std::string id = std::to_string(99 * 65536 + 133);
    EXPECT_EQ(take(), (Log{"cc 0 99 1", "cmd 0 11 99 1", "cc 0 98 5", "cmd 0 11 98 5",
                           "nrpn 0 133 8192", "param " + id + " 8192", "cmd 0 11 6 64",
                           "nrpn 0 133 8192", "param " + id + " 8192", "cmd 0 11 38 0"}));
}

TEST(MidiInCompat, OlderOrderSwapsSelectionBytes)
{
    // The default is read when the manager is constructed. It is put back before the first ASSERT,
    // so that an early exit cannot leave the older order in force for later tests.
    mppi::PersistentMidiSettings::set_default_compatibility(
        mppi::PersistentMidiSettings::NrpnCompatibility_OLD);
    mppi::MidiMgr mgr;
    mppi::PersistentMidiSettings::set_default_compatibility(
        mppi::PersistentMidiSettings::NrpnCompatibility_STANDARD);
    Log                        log;
    tvx::test::MidiLogReceiver client(log);
    TestMidiIn                 in(&log, &client, &mgr);
    ASSERT_EQ(in.init(), 0);
    in.process_control_change(0, 99, 1);
    in.process_control_change(0, 98, 5);
    // In the older order the bytes swap roles: 5 * 128 + 1 = 641, where the standard order gives
    // 133.
    EXPECT_EQ(in.use_channel(0).get_nrpn_id(), 641);
}

TEST_F(MidiInFixture, RpnZeroSetsTheBendRangeOfItsChannelOnly)
{
    send({0xB3, 101, 0, 100, 0, 6, 24});
    const Log log = take();
    // Entries 0 to 3 are the two selection controllers with their raw commands. The value is 24 *
    // 128 = 3072.
    EXPECT_EQ(log[4], "rpn 3 0 3072");
    EXPECT_EQ(log[5], "param " + std::to_string(101 * 65536) + " 3072");
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(3), 24.0);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(2), 2.0);
}

TEST_F(MidiInFixture, PlainControllerIsWidenedToFourteenBits)
{
    send({0xB0, 7, 127});
    // 127 * 128 = 16256, so a 7-bit controller stops short of the 14-bit top of 16383. The id is 7
    // * 65536 = 458752.
    EXPECT_EQ(take(), (Log{"cc 0 7 127", "param 458752 16256", "cmd 0 11 7 127"}));
}

TEST_F(MidiInFixture, NrpnBeyondTheTableDeliversZero)
{
    send({0xB0, 99, 16, 98, 0, 6, 5});
    const Log log = take();
    // 16 * 128 = 2048 is one past the last stored number, 2047. The data byte 5 is dropped, yet an
    // event with value 0 still goes out.
    EXPECT_EQ(log[4], "nrpn 0 2048 0");
}

TEST_F(MidiInFixture, SustainOrderIsEventBindingNoteOffsRaw)
{
    // The note is released while the pedal is down, so its note off waits for the next message.
    send({0xB0, 64, 127, 0x90, 60, 100, 0x80, 60, 0});
    take();
    send({0xB0, 64, 0});
    EXPECT_EQ(take(), (Log{"cc 0 64 0", "param 4194304 0", "off 0 60 1", "cmd 0 11 64 0"}));
}

struct ByteCase
{
    const char* name;
    Bytes       bytes;
    Log         expected;
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a GoogleTest class, so only the parameter half is added by the second
// base.
class MidiInBytes : public MidiInFixture, public ::testing::WithParamInterface<ByteCase>
{
};

TEST_P(MidiInBytes, DecodesOnlyCompleteMessages)
{
    send(GetParam().bytes);
    EXPECT_EQ(take(), GetParam().expected);
}

// A note on with velocity 0 is decoded as a note off, but its raw command stays 9. Real-time bytes
// (0xF8, 0xFE) may fall inside a message without disturbing it. System exclusive ends running
// status, so the 61 and 64 after it are dropped. A bend of 0 and 64 is 64 * 128 - 8192 = 0.
const ByteCase byte_cases[] = {
    {"NoteOnVelocityZeroIsNoteOff", {0x91, 60, 0}, {"off 1 60 0", "cmd 1 9 60 0"}},
    {"RunningStatus",
     {0x90, 60, 64, 62, 32},
     {"on 0 60 60 0 1 t", "cmd 0 9 60 64", "on 0 62 62 0 0.5 t", "cmd 0 9 62 32"}},
    {"TruncatedMessageDropped", {0x90, 60}, {}},
    {"StrayDataBytesDropped", {5, 6, 0xC2, 7}, {"prog 2 7", "cmd 2 12 7 0"}},
    {"RealTimeInsideMessage", {0x90, 0xF8, 60, 0xFE, 64}, {"on 0 60 60 0 1 t", "cmd 0 9 60 64"}},
    {"SysExSkippedAndCancelsRunningStatus",
     {0x90, 60, 64, 0xF0, 1, 2, 0xF7, 61, 64},
     {"on 0 60 60 0 1 t", "cmd 0 9 60 64"}},
    {"StatusInterruptsMessage", {0x90, 60, 0xE0, 0, 64}, {"bend 0 0", "cmd 0 14 0 64"}},
    {"PressureOnlyRaw", {0xD4, 90}, {"cmd 4 13 90 0"}},
    {"PolyPressure", {0xA0, 61, 64}, {"velo 0 61 1", "cmd 0 10 61 64"}},
    {"Empty", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MidiInBytes, ::testing::ValuesIn(byte_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiInFixture, RunningStatusSurvivesAcrossCallsButPartialMessagesDoNot)
{
    send({0x90, 60, 64});
    take();
    send({61, 64});
    EXPECT_EQ(take(), (Log{"on 0 61 61 0 1 t", "cmd 0 9 61 64"}));
    // Half a message at the end of a call is forgotten. The next call starts afresh, so 63 and 64
    // form a note, not 62 and 63.
    send({62});
    send({63, 64});
    EXPECT_EQ(take(), (Log{"on 0 63 63 0 1 t", "cmd 0 9 63 64"}));
    // A null pointer is accepted even with a length above zero, and nothing is decoded.
    _in.process_midi_bytes(nullptr, 5);
    EXPECT_TRUE(take().empty());
}

TEST_F(MidiInFixture, BendRangeIsSetOnEveryChannelInHundredths)
{
    _in.set_pitch_bend_range(2.5f);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(0), 2.5);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(15), 2.5);
    // Hundredths are cut off, not rounded: 24.999 becomes 24.99.
    _in.set_pitch_bend_range(24.999f);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(7), 24.99);
    _in.set_pitch_bend_range(130.f);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(7), 2.0);  // semitones masked to 7 bits
}

// The editor sets the range on its own thread; the channel states change only when the decoding
// thread takes it up, before the next run of messages.
TEST_F(MidiInFixture, BendRangeFromAnotherThreadWaitsForTheDecoder)
{
    _in.set_pitch_bend_range(12.f);
    // use_channel shows the state the decoder works with, which still has the starting range.
    EXPECT_DOUBLE_EQ(_in.use_channel(3).get_pitch_bend_range(), 2.0);
    EXPECT_DOUBLE_EQ(_in.get_pitch_bend_range(3), 12.0);  // the range about to apply
    send({0xE3, 0, 127});
    // The new range applies to the very first message of the call: (127 * 128 - 8192) * 12 / 8192
    // = 11.8125.
    EXPECT_EQ(take(), (Log{"bend 3 11.8125", "cmd 3 14 0 127"}));
    EXPECT_DOUBLE_EQ(_in.use_channel(0).get_pitch_bend_range(), 12.0);
    EXPECT_DOUBLE_EQ(_in.use_channel(15).get_pitch_bend_range(), 12.0);

    // RPN 0 on one channel still changes that channel alone, and a later take-up finds nothing.
    send({0xB5, 101, 0, 100, 0, 6, 5, 38, 0});
    // An empty call also looks for a waiting range. Were the old 12 applied a second time, channel
    // 5 would lose its 5.
    send({});
    EXPECT_DOUBLE_EQ(_in.use_channel(5).get_pitch_bend_range(), 5.0);
    EXPECT_DOUBLE_EQ(_in.use_channel(4).get_pitch_bend_range(), 12.0);
}

TEST_F(MidiInFixture, ImageIs452BytesAndIgnoresItsLeadingWord)
{
    // 4 leading bytes plus 16 channels of 28 bytes each.
    ASSERT_EQ(_in.get_object_size(), 452);
    ASSERT_EQ(mppi::MidiInChn::get_max_size(), 452);
    // Filled with a non-zero pattern, so that a leading word left unwritten would show up in the
    // check below.
    std::vector<unsigned char> img(452, 0xAA);
    _in.use_channel(5).set_program(17);
    EXPECT_EQ(_in.write_to_memory(img.data()), 0);
    EXPECT_EQ(img[0] | img[1] | img[2] | img[3], 0);
    EXPECT_EQ(img[4 + 28 * 5 + 11], 17);  // program of channel 5
    EXPECT_EQ(img[4 + 28 * 5 + 7], 5);    // its channel number

    Log                        log2;
    tvx::test::MidiLogReceiver client2(log2);
    TestMidiIn                 in2(&log2, &client2);
    ASSERT_EQ(in2.init(), 0);
    // A changed leading word must make no difference to loading.
    img[0] = 0x12;
    EXPECT_EQ(in2.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(in2.use_channel(5).get_program(), 17);
    EXPECT_EQ(log2.size(), 16u);  // one bend per channel
    EXPECT_EQ(log2[15], "bend 15 0");
    EXPECT_EQ(in2.read_from_memory(img.data(), 451), -1);
}

TEST(MidiInChn, InitConnectsEveryChannelAndRestoreDisconnects)
{
    mppi::MidiReceiverInterface client;
    TestMidiIn                  in(nullptr, &client);
    EXPECT_EQ(in.init(), 0);
    EXPECT_EQ(in.use_channel(15).get_channel(), 15);
    in.restore();
    // After restore the channel number is -1, the same as before init.
    EXPECT_EQ(in.use_channel(15).get_channel(), -1);
}

TEST(MidiInChn, InitWithoutClientFailsAndConnectsNothing)
{
    TestMidiIn in(nullptr, nullptr);
    // Without a receiver init reports an error and leaves the channels unconnected.
    EXPECT_NE(in.init(), 0);
    EXPECT_EQ(in.use_channel(0).get_channel(), -1);
}

TEST(MidiInCcMixin, DecodingDoesNotAllocate)
{
    mppi::MidiReceiverInterface client;  // ignores everything
    TestMidiIn                  in(nullptr, &client);
    ASSERT_EQ(in.init(), 0);
    const Bytes           bytes = {0xB0, 99, 1, 98, 5, 6, 64, 0x90, 60, 64, 0xE0, 1, 2, 0xB0, 7, 9};
    // Created after the setup and the byte vector, which allocate themselves, so only the decoding
    // is counted.
    tvx::test::AllocGuard guard;
    in.process_midi_bytes(bytes.data(), long(bytes.size()));
    EXPECT_EQ(guard.get_count(), 0u);
    // One binding from the NRPN data byte and one from controller 7; the selection controllers 99
    // and 98 do not count.
    EXPECT_EQ(in._nbr_bindings, 2);
}

// The editor thread sets ranges while the audio thread decodes bends: every channel always holds
// one whole range, the same on all of them, and the last one set wins.
TEST(MidiInBendRangeConcurrency, EditorRangesReachTheDecoderWhole)
{
    mppi::MidiReceiverInterface client;
    TestMidiIn                  in(nullptr, &client);
    ASSERT_EQ(in.init(), 0);
    // Each value is exact in binary and in hundredths, so the checks below can compare with !=.
    const float       range_arr[] = {2.5f, 24.f, 7.25f};
    std::atomic<int>  nbr_set{0};
    std::atomic<bool> done{false};
    std::thread       editor(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                in.set_pitch_bend_range(range_arr[i % 3]);
                nbr_set.store(i + 1, std::memory_order_relaxed);
            }
            // Pairs with the acquire load in the loop below: a decoder that sees done also sees
            // the earlier writes.
            done.store(true, std::memory_order_release);
        });

    const Bytes bend    = {0xE0, 0, 100, 0xE7, 0, 90};
    int         nbr_bad = 0;
    while (!done.load(std::memory_order_acquire) || nbr_set.load() == 0)
    {
        in.process_midi_bytes(bend.data(), long(bend.size()));
        // Read on the decoding thread, the one that changes channel states, so no lock is needed.
        const double r = in.use_channel(0).get_pitch_bend_range();
        for (int chn = 1; chn < 16; ++chn)
        {
            if (in.use_channel(chn).get_pitch_bend_range() != r) { ++nbr_bad; }
        }
        // 2.0 is the range before the first one set by the editor arrives.
        if (r != 2.0 && r != 2.5 && r != 24.0 && r != 7.25) { ++nbr_bad; }
    }
    editor.join();
    // One more run after the join picks up the last range. The final index is 19999, and 19999 % 3
    // = 1 selects 24.
    in.process_midi_bytes(bend.data(), long(bend.size()));
    EXPECT_EQ(nbr_bad, 0);
    EXPECT_DOUBLE_EQ(in.use_channel(9).get_pitch_bend_range(), 24.0);
}

}  // namespace
