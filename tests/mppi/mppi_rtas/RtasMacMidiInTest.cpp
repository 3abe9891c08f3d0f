// Host MIDI from the stand-in's delivery, through the process's callback, the input's queue and
// the drain, into the MIDI framework and the DSP part's receiver.
#include "FakeDsp.h"
#include "MidiLogReceiver.h"
#include "RtasTestRoots.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "mppi/support/HostServicesCases.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

using StrList = std::vector<std::string>;

// A process whose MIDI input component is the test's, not its own.
class MidiProcess : public mppi::RtasMacProcess
{
public:
    // The component belongs to the test rig, so the pointer is cleared before the base destructor
    // runs, which then finds no component it could release or call.
    ~MidiProcess() noexcept override { _midi_dev_sel_rtas_comp_ptr = nullptr; }
    void set_comp(mppi::RtasMacMidiDevSelComp* comp_ptr) { _midi_dev_sel_rtas_comp_ptr = comp_ptr; }
};

// A DSP part that records the scalar messages it gets.
class ScalarDsp : public tvx::test::FakeDsp
{
public:
    ScalarDsp() : FakeDsp(8) {}
    void send_scalar_msg(int id, float val) override
    {
        // std::to_string writes a float with six decimals, so expected texts must be built with
        // the same function to compare equal.
        _scalar_log.push_back(std::to_string(id) + " " + std::to_string(val));
    }
    StrList _scalar_log;
};

// The length field takes the number of bytes given, including 0 or more than three, which lets the
// decoding cases send packets of unusual length. The bytes must fit into the packet's data array.
DirectMidiPacket make_packet(const std::vector<uint8_t>& bytes, uint32_t time_stamp)
{
    DirectMidiPacket p;
    p.mTimestamp = time_stamp;
    p.mLength    = uint32_t(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) { p.mData[i] = bytes[i]; }
    return p;
}

// The MIDI objects wired as the process's initialisation wires them, with a live delivery node.
class MidiRig
{
public:
    // The client is only referenced, so it must outlive the rig. The component is registered and
    // the manager connected before either init call. Each step is checked with EXPECT, so a
    // failure is reported but construction still goes on.
    explicit MidiRig(mppi::MidiReceiverInterface& client)
    {
        _sel.register_dev_list(_comp);
        _mgr.connect_obj(client, _dsp, _sel, _cmd);
        _comp.set_midi_mgr(_mgr);
        EXPECT_EQ(_mgr.init(), 0);
        EXPECT_EQ(_sel.init(), 0);
        EXPECT_EQ(_sel.select_default_dev(true, false), 0);
        // The callback finds the input queue through this pointer. Until it is set, packets handed
        // to the process are ignored, as IgnoredPackets shows with a process that has no
        // component.
        _proc.set_comp(&_comp);
        EXPECT_EQ(_proc.MIDILogIn(), 0);
        EXPECT_EQ(_node.Initialize(1, 0), 0);
    }
    // The log-out runs in the destructor body, while the node, process and component still exist.
    // The members then go in reverse order: node first, then process, and the component only after
    // both.
    ~MidiRig() { _proc.MIDILogOut(); }

    // The packet goes from the process's MIDI world to the node and from there to
    // HandleDirectMidiEvent, which gets the process's address back as its reference value. It is
    // only queued here; nothing reaches the client until drain().
    void deliver(const std::vector<uint8_t>& bytes, uint32_t time_stamp = 0)
    {
        _proc.GetMIDIWorld()->Deliver(make_packet(bytes, time_stamp));
    }
    // Empties the queue through the manager into the client, on the calling thread. Tests call it
    // where a render would begin.
    void drain() { _comp.process_pre(); }

    tvx::test::RtasTestRoots      _roots;
    ScalarDsp                     _dsp;
    tvx::test::RecordingCmd       _cmd;
    mppi::RtasMacMidiDevSelComp   _comp;
    mppi::MidiDevSelDispatcher    _sel;
    mppi::MidiMgr                 _mgr;
    MidiProcess                   _proc;
    // Declared after the process because its initialiser takes the MIDI world and the address from
    // it. The address passes as an integer and the callback turns it back into a process, so it
    // must be that of a live RtasMacProcess.
    CEffectMIDIDirectDeliveryNode _node{_proc.GetMIDIWorld(),
                                        0,
                                        &mppi::RtasMacProcess::HandleDirectMidiEvent,
                                        reinterpret_cast<uintptr_t>(&_proc),
                                        0,
                                        "msRT"};
};

// Member order matters: the client writes to the log and the rig refers to the client, so each
// must be built after the one it uses.
class HostMidiFixture : public ::testing::Test
{
protected:
    StrList                    _log;
    tvx::test::MidiLogReceiver _client{_log};
    MidiRig                    _rig{_client};
};

struct DecodeCase
{
    const char*          name;
    std::vector<uint8_t> bytes;
    // The lines in the order they arrive: the time stamp, the decoded message if there is one,
    // then the raw command as channel, command, data 1 and data 2. Status 0x81 splits into channel
    // 1 and command 8.
    StrList              expected;
};

class HostMidiDecoding : public HostMidiFixture, public ::testing::WithParamInterface<DecodeCase>
{
};

TEST_P(HostMidiDecoding, ReachesTheReceiverAtTheNextDrain)
{
    _rig.deliver(GetParam().bytes, 17);
    EXPECT_TRUE(_log.empty());  // nothing before the render
    _rig.drain();
    EXPECT_EQ(_log, GetParam().expected);
    _log.clear();
    _rig.drain();
    EXPECT_TRUE(_log.empty());  // taken once
}

// Velocity and key pressure are divided by 64: 100 gives 1.5625, 32 gives 0.5. The bend bytes 0x00
// and 0x60 make 12288, which is 4096 above the centre 8192 and is reported as 1. Data bytes lose
// their top bit, so 0xBC reads as 0x3C, that is 60. Data is read from packets of two or three
// bytes; with one or four it counts as 0, which turns the note-on into a note-off for key 0.
// System messages and empty packets leave not even a time stamp.
INSTANTIATE_TEST_SUITE_P(
    Messages, HostMidiDecoding,
    ::testing::Values(
        DecodeCase{
            "NoteOn", {0x90, 0x3C, 0x64}, {"ts 17", "on 0 60 60 0 1.5625 t", "cmd 0 9 60 100"}},
        DecodeCase{
            "NoteOnVelocityZero", {0x90, 0x3C, 0x00}, {"ts 17", "off 0 60 0", "cmd 0 9 60 0"}},
        DecodeCase{"NoteOff", {0x81, 0x3C, 0x20}, {"ts 17", "off 1 60 0.5", "cmd 1 8 60 32"}},
        DecodeCase{"ProgramChange", {0xC5, 0x07}, {"ts 17", "prog 5 7", "cmd 5 12 7 0"}},
        DecodeCase{"KeyPressure", {0xA2, 0x3C, 0x40}, {"ts 17", "velo 2 60 1", "cmd 2 10 60 64"}},
        DecodeCase{"ChannelPressure", {0xD3, 0x50}, {"ts 17", "cmd 3 13 80 0"}},
        DecodeCase{"PitchBend", {0xE0, 0x00, 0x60}, {"ts 17", "bend 0 1", "cmd 0 14 0 96"}},
        DecodeCase{"DataMaskedToSevenBits",
                   {0x90, 0xBC, 0xE4},
                   {"ts 17", "on 0 60 60 0 1.5625 t", "cmd 0 9 60 100"}},
        DecodeCase{
            "StatusBelow80OnlyTheRawCommand", {0x45, 0x10, 0x20}, {"ts 17", "cmd 5 4 16 32"}},
        DecodeCase{"Clock", {0xF8}, {}}, DecodeCase{"ActiveSensing", {0xFE}, {}},
        DecodeCase{"SystemExclusive", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}},
        DecodeCase{"NoBytes", {}, {}},
        DecodeCase{"StatusOnly", {0x90}, {"ts 17", "off 0 0 0", "cmd 0 9 0 0"}},
        DecodeCase{"FourBytesCarryNoData",
                   {0x90, 0x3C, 0x64, 0x10},
                   {"ts 17", "off 0 0 0", "cmd 0 9 0 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The queue holds 3999 packets. Of the stamps 0 to 4000, those up to 3998 are kept, and 3999 and
// 4000 are refused because nothing queued earlier is overwritten.
TEST_F(HostMidiFixture, FullQueueDropsTheNewest)
{
    for (uint32_t i = 0; i < 4001; ++i) { _rig.deliver({0xB0, 0x0A, 0x40}, i); }
    _rig.drain();
    int nbr_ts = 0;
    // Calling rfind with position 0 can only match at the start of the line, so this counts the
    // time stamp lines, one for each packet drained.
    for (const std::string& l : _log) { nbr_ts += (l.rfind("ts ", 0) == 0) ? 1 : 0; }
    EXPECT_EQ(nbr_ts, 3999);
    // Each controller packet leaves three lines with its time stamp first, so the third line from
    // the end is the stamp of the last packet.
    EXPECT_EQ(_log[_log.size() - 3], "ts 3998");  // the last one kept
}

TEST_F(HostMidiFixture, IgnoredPackets)
{
    const uintptr_t  ref = reinterpret_cast<uintptr_t>(&_rig._proc);
    DirectMidiPacket p   = make_packet({0x90, 0x3C, 0x64}, 5);
    mppi::RtasMacProcess::HandleDirectMidiEvent(1, &p, ref);  // a flag we do not know
    mppi::RtasMacProcess::HandleDirectMidiEvent(0, nullptr, ref);
    MidiProcess no_comp;
    mppi::RtasMacProcess::HandleDirectMidiEvent(0, &p, reinterpret_cast<uintptr_t>(&no_comp));
    _rig.drain();
    EXPECT_TRUE(_log.empty());
    // The same packet with flag 0 and a process that has a component does get through. This shows
    // that the calls above were ignored for their arguments and not for the packet's content. Its
    // three lines are the time stamp, the note and the raw command.
    mppi::RtasMacProcess::HandleDirectMidiEvent(0, &p, ref);
    _rig.drain();
    EXPECT_EQ(_log.size(), 3u);
}

// Packets for a deselected input are ignored; what it queued before waits for the next selection.
TEST_F(HostMidiFixture, DisconnectedInputIgnoresPacketsAndKeepsItsQueue)
{
    _rig.deliver({0x90, 0x3C, 0x64}, 1);
    // Index -1 deselects the input. The packet stamped 1 is already queued at this point.
    ASSERT_EQ(_rig._sel.select_dev_in(-1), 0);
    EXPECT_FALSE(_rig._comp.use_midi_in().is_active());
    _rig.deliver({0x90, 0x3E, 0x64}, 2);
    // Draining while deselected neither delivers nor discards, otherwise the packet stamped 1
    // would be missing after the input is selected again.
    _rig.drain();
    EXPECT_TRUE(_log.empty());
    ASSERT_EQ(_rig._sel.select_dev_in(0), 0);
    EXPECT_TRUE(_rig._comp.use_midi_in().is_active());
    _rig.drain();
    // Only stamp 1 appears. The packet stamped 2 came while the input was inactive and was never
    // queued.
    EXPECT_EQ(_log, (StrList{"ts 1", "on 0 60 60 0 1.5625 t", "cmd 0 9 60 100"}));
}

TEST_F(HostMidiFixture, OneInputDeviceAndNoOutput)
{
    ASSERT_EQ(_rig._sel.get_nbr_dev_in(), 1);
    EXPECT_EQ(_rig._sel.get_dev_in_prop(0)._name, "RTAS MIDI In interface");
    EXPECT_FALSE(_rig._sel.get_dev_in_prop(0)._flag);
    EXPECT_EQ(_rig._sel.get_nbr_dev_out(), 0);
    EXPECT_EQ(_rig._sel.get_dev_in_cur_id(), 0);
    EXPECT_EQ(_rig._mgr.get_input_device(), &_rig._comp.use_midi_in());
}

// The capture is made before the rig so that it sees the component's constructor record. The rig
// has its own scope, so whatever its destruction logs is captured before the texts are read.
TEST(HostMidiDevices, ComponentLogsEachStep)
{
    tvx::test::LogCapture      capture;
    StrList                    log;
    tvx::test::MidiLogReceiver client(log);
    {
        MidiRig rig(client);
        ASSERT_EQ(rig._sel.select_dev_in(-1), 0);
        rig._sel.restore();
    }
    const std::string mgr_addr = "";
    StrList           comp_texts;
    for (const std::string& t : tvx::test::log_texts(capture, "INFO"))
    {
        // Keeps the component's own records and leaves out the one with the manager's value, so
        // the list does not depend on it. The comparison below is exact: an extra, missing or
        // reordered record fails it.
        if (t.rfind("RtasMacMidiDevSelComp::", 0) == 0 &&
            t.find("midi_mgr = ") == std::string::npos)
        {
            comp_texts.push_back(t);
        }
    }
    EXPECT_EQ(comp_texts, (StrList{"RtasMacMidiDevSelComp::ctor called",
                                   "RtasMacMidiDevSelComp::do_scan_dev_in begin",
                                   "RtasMacMidiDevSelComp::do_scan_dev_in end",
                                   "RtasMacMidiDevSelComp::do_scan_dev_out called",
                                   "RtasMacMidiDevSelComp::init begin",
                                   "RtasMacMidiDevSelComp::init end ret_val = 0",
                                   "RtasMacMidiDevSelComp::do_select_dev_in called",
                                   "RtasMacMidiDevSelComp::do_select_dev_in selected",
                                   "RtasMacMidiDevSelComp::do_remove_dev_out called",
                                   "RtasMacMidiDevSelComp::do_remove_dev_in called",
                                   "RtasMacMidiDevSelComp::do_restore called"}));
}

// Controller 7 is bound to parameter 3 and controller 8 to parameter 20. The first is within the
// DSP part's 8 parameters and becomes a set_param command; the second is not and reaches the part
// as a scalar message with id 20.
TEST_F(HostMidiFixture, BoundControllerWritesItsParameterAtPriority125)
{
    ASSERT_EQ(_rig._mgr.associate_param(3, 7, 0), 0);
    ASSERT_EQ(_rig._mgr.associate_param(20, 8, 0), 0);  // past the DSP part's 8 parameters
    _rig.deliver({0xB0, 0x07, 0x7F});
    _rig.deliver({0xB0, 0x08, 0x7F});
    _rig.deliver({0xB0, 0x0A, 0x40});  // bound to nothing
    _rig.drain();
    // The 7-bit value forms the upper half of a 14-bit one: 127 * 128 = 16256, divided by 16383,
    // about 0.992. A controller at its maximum therefore stays just below 1.
    EXPECT_EQ(_rig._cmd._log,
              StrList{"set_param_pi_and_host 3 125 " + std::to_string(16256.f / 16383.f)});
    EXPECT_EQ(_rig._dsp._scalar_log, StrList{"20 " + std::to_string(16256.f / 16383.f)});
    int nbr_cc10 = 0;
    for (const std::string& l : _log) { nbr_cc10 += (l == "cmd 0 11 10 64") ? 1 : 0; }
    EXPECT_EQ(nbr_cc10, 1);  // the unbound controller still reaches the client
}

// A receiver that keeps what it gets in memory reserved beforehand.
class CountingReceiver : public mppi::MidiReceiverInterface
{
public:
    // The capacity must cover all that a test delivers, because growing a vector would allocate
    // inside the measured drain.
    explicit CountingReceiver(size_t capacity)
    {
        _ts_arr.reserve(capacity);
        _cmd_arr.reserve(capacity);
    }
    std::vector<long> _ts_arr;
    std::vector<int>  _cmd_arr;  // data 1 << 8 | data 2 of each channel command

protected:
    void do_set_time_stamp(long ts) override { _ts_arr.push_back(ts); }
    int  do_send_midi_chn_cmd(int, int, int data1, int data2) override
    {
        // Channel and command are dropped and the two data bytes share one int: 0x3C and 0x40
        // become 0x3C40.
        _cmd_arr.push_back((data1 << 8) | data2);
        return 0;
    }
};

TEST(HostMidiAlloc, CallbackAndDrainAllocateNothing)
{
    CountingReceiver      client(64);
    MidiRig               rig(client);
    DirectMidiPacket      p   = make_packet({0xA0, 0x3C, 0x40}, 3);
    const uintptr_t       ref = reinterpret_cast<uintptr_t>(&rig._proc);
    // Created last, so the allocations of the receiver, the rig and the packet are not counted.
    // The loop calls the callback directly and leaves out deliver(), which builds a vector for
    // each packet.
    tvx::test::AllocGuard guard;
    for (int i = 0; i < 32; ++i) { mppi::RtasMacProcess::HandleDirectMidiEvent(0, &p, ref); }
    rig.drain();
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(client._ts_arr.size(), 32u);
}

// One thread delivers while another drains: below the capacity nothing is lost, reordered or torn.
TEST(HostMidiConcurrency, DeliveryAgainstDrainKeepsEveryRecord)
{
    constexpr int     nbr = 20000;
    CountingReceiver  client(nbr);
    MidiRig           rig(client);
    std::atomic<int>  drained{0};
    std::atomic<bool> done{false};
    std::thread       audio(
        [&]
        {
            // The drain thread goes on until delivery has ended and all records have arrived,
            // since packets may still be queued when the last one is delivered.
            while (!done.load() || drained.load() < nbr)
            {
                rig.drain();
                drained.store(int(client._ts_arr.size()));
                if (done.load() && int(client._ts_arr.size()) >= nbr) { break; }
            }
        });
    for (int i = 0; i < nbr; ++i)
    {
        // Holds delivery back while 3000 packets are not yet reported as drained. That is below
        // the 3999 the queue can hold, so no packet may be dropped and any loss is an error.
        while (i - drained.load() >= 3000) { std::this_thread::yield(); }
        // The index is split over both data bytes: 300 gives 44 and 2, since 2 * 128 + 44 = 300.
        // Fourteen bits repeat after 16384 packets, but the time stamp carries the whole index.
        // Comparing both detects a record mixed from two packets.
        rig.deliver({0xA0, uint8_t(i & 0x7F), uint8_t((i >> 7) & 0x7F)}, uint32_t(i));
    }
    done.store(true);
    // The vectors are plain memory written by the drain thread, so they may be read here only
    // after the join.
    audio.join();
    ASSERT_EQ(client._ts_arr.size(), size_t(nbr));
    ASSERT_EQ(client._cmd_arr.size(), size_t(nbr));
    for (int i = 0; i < nbr; ++i)
    {
        ASSERT_EQ(client._ts_arr[size_t(i)], i);
        ASSERT_EQ(client._cmd_arr[size_t(i)], ((i & 0x7F) << 8) | ((i >> 7) & 0x7F)) << i;
    }
}

}  // namespace
