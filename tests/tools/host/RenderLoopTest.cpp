// The host's render loop driven block by block on the test plug-in, as tvx-host drives it.
#include "RenderLoop.h"
#include "HostSession.h"

#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int32_t RATE = 48000;
constexpr int32_t MAX  = 512;

// Every output frame of channel 0, kept in room reserved beforehand.
class Collector : public host::BlockClient
{
public:
    explicit Collector(size_t room) { _spl.reserve(room); }
    void take_output(const float* const* chn_arr, int, int64_t start, int32_t len) override
    {
        EXPECT_EQ(start, int64_t(_spl.size()));
        _spl.insert(_spl.end(), chn_arr[0], chn_arr[0] + len);
    }
    std::vector<float> _spl;
};

// The test plug-in loaded, one mono-in, stereo-out instance made, its logs in a scratch folder.
class RenderLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string state = _dir.get_path() + "/state";
        ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((state + "/log").c_str(), 0700), 0);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        host::RenderLoop::reset_clock();
        ASSERT_EQ(_api.set_time_source(host::RenderLoop::get_time_source()), 0);
        ASSERT_EQ(_api.load(&_group_ptr), 0);
        _inst_ptr = make_instance();
    }
    void TearDown() override
    {
        for (RtasInstance* inst_ptr : _inst_arr) { _api.destroy_instance(inst_ptr); }
        if (_group_ptr != nullptr) { _api.unload(_group_ptr); }
        _api.set_time_source(nullptr);
    }

    RtasInstance* make_instance()
    {
        RtasInstance* inst_ptr = nullptr;
        EXPECT_EQ(_api.create_instance(_group_ptr, 0, RATE, nullptr, &inst_ptr), 0);
        _inst_arr.push_back(inst_ptr);
        return inst_ptr;
    }

    static int first_sound(const std::vector<float>& s)
    {
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != 0.f) { return int(i); }
        }
        return -1;
    }

    tvx::test::TempDir         _dir{"tvx_render_loop"};
    host::PlugInModule         _module{TVX_TEST_SYNTH_BUNDLE};
    const RtasEntryTable&      _api       = _module.api();
    RtasPlugIn*                _group_ptr = nullptr;
    RtasInstance*              _inst_ptr  = nullptr;
    std::vector<RtasInstance*> _inst_arr;
    host::RenderLoop::Format   _fmt{RATE, 1, 2, MAX};
};

// Notes placed at frames inside blocks of uneven lengths sound from exactly their frame; a
// message for a frame already rendered goes with the next block.
TEST_F(RenderLoopFixture, MidiSoundsFromItsFrameWhateverTheBlocks)
{
    host::RenderLoop loop(_api, _inst_ptr, _fmt);
    Collector        out(4096);
    loop.set_client(&out);
    loop.add_midi(700, {0x90, 69, 100});
    loop.add_midi(701, {0x80, 69, 0});
    loop.add_midi(1234, {0x90, 72, 100});
    for (int32_t len : {300, 0, 1, 399, 511, 100}) { loop.process(len); }
    EXPECT_EQ(loop.get_pos(), 1311);
    EXPECT_EQ(loop.get_nbr_blocks(), 6);
    EXPECT_EQ(first_sound(out._spl), 700);
    EXPECT_EQ(first_sound({out._spl.begin() + 702, out._spl.end()}), 1234 - 702);

    // A message for a frame already rendered goes with the next block, from its first frame.
    loop.add_midi(5, {0x80, 72, 0});
    const size_t before = out._spl.size();
    loop.process(64);
    ASSERT_EQ(out._spl.size(), before + 64);
    EXPECT_EQ(first_sound({out._spl.begin() + std::ptrdiff_t(before), out._spl.end()}), -1);
}

// What the plug-in was handed: each packet at its frame (block start plus time stamp).
struct Delivered
{
    int64_t              frame;
    std::vector<uint8_t> bytes;
    bool                 operator==(const Delivered&) const = default;
};
std::vector<Delivered> delivered;
int64_t                block_start = 0;

int32_t record_packet(RtasInstance*, const DirectMidiPacket* p)
{
    delivered.push_back(Delivered{block_start + p->mTimestamp,
                                  std::vector<uint8_t>(p->mData, p->mData + p->mLength)});
    return 0;
}

// Whatever way messages come (a song taken whole, single messages, packets) and in whatever
// order they are added, they go out in frame order, those of one frame in the order they were
// added; a long system-exclusive message goes out in packets of at most 256 bytes, and a message
// added at a frame goes out at exactly that frame, an hour's frames on too.
TEST_F(RenderLoopFixture, MessagesGoOutInFrameOrderThenInTheOrderAdded)
{
    RtasEntryTable recording = _api;
    recording.deliver_midi   = &record_packet;
    host::RenderLoop     loop(recording, _inst_ptr, _fmt);
    std::vector<uint8_t> sysex(600, 0x11);
    sysex.front() = 0xF0;
    sysex.back()  = 0xF7;
    loop.add_midi(100, {0x90, 1, 1});
    host::MidiMessages song;  // at frames 50, 100, 100, 100 and 700
    song.add(50.0 / RATE, std::vector<uint8_t>{0xB0, 7, 1}.data(), 3);
    song.add(100.4 / RATE, std::vector<uint8_t>{0x90, 2, 2}.data(), 3);
    song.add(99.6 / RATE, std::vector<uint8_t>{0xC0, 3}.data(), 2);
    song.add(100.0 / RATE, sysex.data(), sysex.size());
    song.add(700.0 / RATE, std::vector<uint8_t>{0x80, 2, 0}.data(), 3);
    loop.add_messages(std::move(song));
    loop.add_midi(100, {0x80, 1, 0});
    host::TimedPacket early{50, {}};
    early.packet.mLength  = 2;
    early.packet.mData[0] = 0xD0;
    early.packet.mData[1] = 9;
    loop.add_packets({early});
    const int64_t hour = int64_t(RATE) * 3600;
    loop.add_midi(hour - 1, {0xA0, 4, 4});
    loop.add_midi(hour, {0xA0, 5, 5});

    delivered.clear();
    for (const host::RenderLoop::Block b :
         {host::RenderLoop::Block{0, 100}, host::RenderLoop::Block{100, 512},
          host::RenderLoop::Block{612, 200}, host::RenderLoop::Block{hour - 2, 2},
          host::RenderLoop::Block{hour, 1}})
    {
        block_start = b.start;
        loop.deliver(b);
    }
    const std::vector<Delivered> expected = {
        {50, {0xB0, 7, 1}},
        {50, {0xD0, 9}},
        {100, {0x90, 1, 1}},
        {100, {0x90, 2, 2}},
        {100, {0xC0, 3}},
        {100, std::vector<uint8_t>(sysex.begin(), sysex.begin() + 256)},
        {100, std::vector<uint8_t>(sysex.begin() + 256, sysex.begin() + 512)},
        {100, std::vector<uint8_t>(sysex.begin() + 512, sysex.end())},
        {100, {0x80, 1, 0}},
        {700, {0x80, 2, 0}},
        {hour - 1, {0xA0, 4, 4}},
        {hour, {0xA0, 5, 5}},
    };
    EXPECT_EQ(delivered, expected);
}

// An output sample the plug-in leaves unwritten is a failure naming its output and frame, not the
// last block's sample played again.
TEST_F(RenderLoopFixture, UnwrittenOutputIsAFailure)
{
    host::RenderLoop loop(_api, _inst_ptr, _fmt);
    Collector        out(4096);
    loop.set_client(&out);
    loop.add_midi(300, {0x90, 1, 100});  // the test plug-in stops writing its second output
    loop.process(256);
    try
    {
        loop.process(256);
        ADD_FAILURE() << "no failure";
    }
    catch (const host::HostError& e)
    {
        EXPECT_STREQ(e.what(), "the plug-in left output 1 unwritten at frame 300");
    }
    EXPECT_EQ(out._spl.size(), 256u);                      // the damaged block goes nowhere
    EXPECT_THROW(loop.process(MAX + 1), host::HostError);  // more than the buffers hold
}

// The figures tvx-host prints come from the loop: the peak of every output, the audio rendered,
// one idle tick per 1/60 s rendered; a control change is taken at the first block from its frame.
TEST_F(RenderLoopFixture, ControlChangesTicksAndPeak)
{
    host::RenderLoop loop(_api, _inst_ptr, _fmt);
    Collector        out(RATE);
    loop.set_client(&out);
    loop.add_midi(0, {0x90, 69, 127});
    loop.add_control_change(1000, 2, 0.25);  // the gain, inside the block [512, 1024)
    loop.render_offline(RATE / 2, host::BlockSchedule::fixed(MAX));
    ASSERT_EQ(out._spl.size(), size_t(RATE / 2));
    float before = 0.f;
    float after  = 0.f;
    for (size_t i = 0; i < 1024; ++i) { before = std::max(before, std::fabs(out._spl[i])); }
    for (size_t i = 1024; i < out._spl.size(); ++i)
    {
        after = std::max(after, std::fabs(out._spl[i]));
    }
    EXPECT_GT(before, 0.f);
    EXPECT_NEAR(after, before * 0.5f, before * 0.01f);  // from the default gain 0.5
    EXPECT_EQ(loop.get_peak(), before);
    EXPECT_DOUBLE_EQ(loop.get_rendered_s(), 0.5);
    EXPECT_EQ(loop.get_nbr_ticks(), 30);
    EXPECT_EQ(loop.get_nbr_blocks(), (RATE / 2 + MAX - 1) / MAX);
}

// The gain chunk saved by one instance and restored into a fresh one gives the same render; a
// record whose size field disagrees is refused before the plug-in sees it.
TEST_F(RenderLoopFixture, ChunkSavedAndRestoredRendersTheSame)
{
    const uint32_t   gain_id = host::parse_four_cc("TGAN");
    host::RenderLoop first(_api, _inst_ptr, _fmt);
    Collector        out_1(RATE);
    first.set_client(&out_1);
    first.add_control_change(0, 2, 0.5);
    first.add_midi(100, {0x90, 60, 90});
    first.render_offline(4800, host::BlockSchedule::fixed(256));
    const std::vector<uint8_t> rec = first.save_chunk(gain_id);

    host::RenderLoop second(_api, make_instance(), _fmt);
    Collector        out_2(RATE);
    second.set_client(&out_2);
    std::vector<uint8_t> bad = rec;
    bad.push_back(0);
    EXPECT_THROW(second.restore_chunk(gain_id, bad), host::HostError);
    second.restore_chunk(gain_id, rec);
    second.add_midi(100, {0x90, 60, 90});
    second.render_offline(4800, host::BlockSchedule::random(3, 300));
    EXPECT_EQ(out_2._spl, out_1._spl);
    EXPECT_EQ(second.save_chunk(gain_id), rec);
}

// A record of the test plug-in's load chunk: it loads for this many idle ticks (-1 for ever,
// -2 the question throws).
std::vector<uint8_t> load_record(int32_t ticks)
{
    std::vector<uint8_t> rec(size_t(rtas::CHUNK_HEADER_SIZE) + 4, 0);
    const int32_t        size = int32_t(rec.size());
    std::memcpy(rec.data(), &size, sizeof(size));
    for (int b = 0; b < 4; ++b)
    {
        rec[rec.size() - 4 + size_t(b)] = uint8_t(uint32_t(ticks) >> (24 - 8 * b));
    }
    return rec;
}

// The pre-roll gives its idle ticks, then more while the instance says it loads samples, up to
// its time limit; a plug-in whose table lacks the question gets the ticks asked for, one whose
// question fails is an error.
TEST_F(RenderLoopFixture, PreRollLastsWhileThePlugInLoadsSamples)
{
    const uint32_t load_id = host::parse_four_cc("LOAD");
    struct Row
    {
        int32_t loading_ticks;
        int     min_ticks;
        int     ticks;
    };
    for (const Row& row : {Row{0, 6, 6}, Row{3, 6, 6}, Row{40, 6, 40}, Row{40, 0, 40}})
    {
        host::RenderLoop loop(_api, make_instance(), _fmt);
        loop.restore_chunk(load_id, load_record(row.loading_ticks));
        EXPECT_EQ(loop.is_loading_samples(), row.loading_ticks > 0);
        EXPECT_TRUE(loop.pre_roll(row.min_ticks, 30.0)) << row.loading_ticks;
        EXPECT_EQ(loop.get_nbr_ticks(), row.ticks) << row.loading_ticks;
        EXPECT_FALSE(loop.is_loading_samples());
    }

    host::RenderLoop forever(_api, make_instance(), _fmt);
    forever.restore_chunk(load_id, load_record(-1));
    EXPECT_FALSE(forever.pre_roll(2, 0.05));
    EXPECT_GT(forever.get_nbr_ticks(), 2);

    RtasEntryTable old_table = _api;
    old_table.table_size     = uint32_t(offsetof(RtasEntryTable, get_samples_loading));
    host::RenderLoop old(old_table, make_instance(), _fmt);
    old.restore_chunk(load_id, load_record(-1));
    EXPECT_FALSE(old.is_loading_samples());
    EXPECT_TRUE(old.pre_roll(4, 30.0));
    EXPECT_EQ(old.get_nbr_ticks(), 4);

    host::RenderLoop failing(_api, make_instance(), _fmt);
    failing.restore_chunk(load_id, load_record(-2));
    EXPECT_THROW(failing.pre_roll(1, 30.0), host::HostError);

    // Ctrl-C ends the wait at once, not at its limit.
    std::atomic<int> stop{SIGINT};
    host::RenderLoop stopped(_api, make_instance(), _fmt);
    stopped.restore_chunk(load_id, load_record(-1));
    stopped.set_stop_flag(&stop);
    EXPECT_THROW(stopped.pre_roll(0, 30.0), host::RenderInterrupted);
}

// The block path of the host allocates nothing: a render's inputs, outputs and packets are made
// before it.
TEST_F(RenderLoopFixture, BlockPathAllocatesNothing)
{
    host::RenderLoop loop(_api, _inst_ptr, _fmt);
    Collector        out(RATE);
    loop.set_client(&out);
    for (int k = 0; k < 40; ++k) { loop.add_midi(k * 97, {uint8_t(k % 2 ? 0x80 : 0x90), 64, 80}); }
    loop.add_control_change(2000, 2, 0.3);
    size_t allocs = 0;
    for (int64_t start = 0; start < RATE / 4; start += 128)
    {
        const host::RenderLoop::Block b{start, 128};
        loop.deliver(b);
        tvx::test::AllocGuard guard;
        loop.render(b);
        allocs += guard.get_count();
    }
    EXPECT_EQ(allocs, 0u);
}

// Concurrent mode: MIDI and audio on threads of their own render what the offline mode renders,
// while the main thread ticks and saves a chunk in between.
class RenderLoopConcurrency : public RenderLoopFixture
{
};

TEST_F(RenderLoopConcurrency, ThreadsRenderWhatOfflineRenders)
{
    auto play = [&](host::RenderLoop& loop)
    {
        loop.add_midi(333, {0x90, 64, 100});
        loop.add_midi(5000, {0x90, 67, 100});
        loop.add_midi(9000, {0x80, 64, 0});
        loop.add_control_change(7000, 2, 0.7);
    };
    host::RenderLoop offline(_api, _inst_ptr, _fmt);
    Collector        out_1(RATE);
    offline.set_client(&out_1);
    play(offline);
    offline.render_offline(RATE / 4, host::BlockSchedule::random(9, 200));

    host::RenderLoop concurrent(_api, make_instance(), _fmt);
    Collector        out_2(RATE);
    concurrent.set_client(&out_2);
    play(concurrent);
    int                  calls = 0;
    std::vector<uint8_t> saved;
    concurrent.render_concurrent(RATE / 4, host::BlockSchedule::random(9, 200),
                                 [&](int64_t)
                                 {
                                     ++calls;
                                     saved = concurrent.save_chunk(host::parse_four_cc("TGAN"));
                                 });
    EXPECT_EQ(out_2._spl, out_1._spl);
    EXPECT_EQ(concurrent.get_pos(), RATE / 4);
    EXPECT_EQ(concurrent.get_nbr_ticks(), 15);
    EXPECT_GT(calls, 0);
    EXPECT_GT(saved.size(), 56u);
}

}  // namespace
