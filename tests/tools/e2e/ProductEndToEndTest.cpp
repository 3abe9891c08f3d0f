// The whole path from a MIDI note to the output through the real plug-in bundle, loaded and
// played by the host's render loop: note timing, state round trips, and what the audio thread
// may not do.
#include "ProductRig.h"
#include "StateEdit.h"

#include "support/AllocGuard.h"
#include "support/LockCount.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tvx::test::E2E_BLOCK;
using tvx::test::E2E_RATE;
using tvx::test::ProductRig;
using tvx::test::StereoTake;

// The engine plays a note from the very frame its time stamp names: no look-ahead, no
// quantisation to the 64-frame sub-blocks.
constexpr int64_t LATENCY_FRAMES = 0;
// Its envelope starts from 0, so the first frames of an attack are still below the silence
// threshold; a few frames cover the attack of program 0 (the one these tests play) at velocity
// 90 and above.
constexpr int64_t ONSET_FRAMES = 4;
// Below −120 dBFS counts as silence (the tails of the recursive filters stay far below it).
constexpr float SILENCE = 1e-6f;
// The 20 ms after a note's frame are above −60 dBFS RMS.
constexpr double SOUND_DB = -60;
const size_t     WINDOW   = size_t(0.02 * E2E_RATE);
constexpr int    NRPN_MSB = 99, NRPN_LSB = 98, DATA_MSB = 6, DATA_LSB = 38;

int64_t frames(double s) { return std::llround(s * E2E_RATE); }

void expect_note_at(const StereoTake& t, int64_t frame, const std::string& what)
{
    ASSERT_GT(int64_t(t._l.size()), frame + int64_t(WINDOW)) << what;
    EXPECT_LT(tvx::test::peak_of(t, 0, size_t(frame)), SILENCE) << what << ": sound before";
    const int64_t onset = tvx::test::first_above(t, size_t(frame), SILENCE);
    EXPECT_GE(onset, frame + LATENCY_FRAMES) << what;
    EXPECT_LE(onset, frame + LATENCY_FRAMES + ONSET_FRAMES) << what;
    EXPECT_GT(tvx::test::rms_db(t, size_t(frame), size_t(frame) + WINDOW), SOUND_DB) << what;
}

// A bound controller: NRPN n drives parameter n, from a 14-bit value.
void add_nrpn(host::RenderLoop& loop, int64_t frame, int param, int value)
{
    loop.add_midi(frame, {0xB0, NRPN_MSB, uint8_t(param >> 7)});
    loop.add_midi(frame, {0xB0, NRPN_LSB, uint8_t(param & 0x7F)});
    loop.add_midi(frame, {0xB0, DATA_MSB, uint8_t(value >> 7)});
    loop.add_midi(frame, {0xB0, DATA_LSB, uint8_t(value & 0x7F)});
}

const uint32_t STATE_CHUNK = host::parse_four_cc("VTOC");

struct TimingCase
{
    const char* name;
    int64_t     note_frame;
    bool        random_flag;  // random block lengths (0 and 1 frames among them), else 256
};

class ProductTiming : public ::testing::TestWithParam<TimingCase>
{
protected:
    ProductRig _rig;
};

// A note placed inside a block is silent before its frame, sounds from it, and after its note-off
// the output returns to silence once the release is over.
TEST_P(ProductTiming, NoteSoundsFromItsFrameAndReleasesToSilence)
{
    const TimingCase& c    = GetParam();
    host::RenderLoop& loop = _rig.make_loop();
    const int64_t     off  = c.note_frame + frames(0.3);
    const int64_t     end  = off + frames(2.5);  // program 0's release and echo fit in 2 s
    StereoTake        take{size_t(end)};
    loop.set_client(&take);
    loop.add_midi(c.note_frame, {0x90, 60, 100});
    loop.add_midi(off, {0x80, 60, 64});
    loop.render_offline(end, c.random_flag ? host::BlockSchedule::random(17, E2E_BLOCK)
                                           : host::BlockSchedule::fixed(E2E_BLOCK));
    ASSERT_EQ(int64_t(take._l.size()), end);
    expect_note_at(take, c.note_frame, c.name);
    // The release still sounds just after the note-off, and is over well before the end.
    EXPECT_GT(tvx::test::rms_db(take, size_t(off), size_t(off) + WINDOW), SOUND_DB);
    EXPECT_LT(tvx::test::peak_of(take, size_t(end - frames(0.25)), size_t(end)), SILENCE);
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, ProductTiming,
    ::testing::Values(TimingCase{"MidBlock", 13230, false},          // 51 blocks + 174 frames
                      TimingCase{"MidSubBlock", 13260 + 37, false},  // not on a 64-frame edge
                      TimingCase{"LastFrameOfABlock", 256 * 40 - 1, false},
                      TimingCase{"RandomBlocks", 11111, true}),
    [](const auto& info) { return std::string(info.param.name); });

class ProductPhrase : public ::testing::Test
{
protected:
    ProductRig                         _rig;
    const std::vector<host::MidiEvent> _phrase = tvx::test::read_phrase();
    const int64_t _end = frames(_phrase.empty() ? 0.0 : _phrase.back().time_s + 2.5);
};

// Every note of the committed phrase (single notes, a chord, overlapping notes), played alone or
// with the notes that start with it, sounds from its time in the file times the sample rate.
TEST_F(ProductPhrase, NotesSoundAtTheirTimeInTheFile)
{
    std::map<double, std::vector<uint8_t>> starts;  // note-on time: keys
    for (const host::MidiEvent& e : _phrase)
    {
        if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
        {
            starts[e.time_s].push_back(e.bytes[1]);
        }
    }
    ASSERT_GE(starts.size(), 5u);
    for (const auto& [time_s, keys] : starts)
    {
        std::vector<host::MidiEvent> alone;
        for (const host::MidiEvent& e : _phrase)
        {
            const bool is_note = e.bytes.size() == 3 && (e.bytes[0] & 0xE0) == 0x80;
            if (is_note && std::find(keys.begin(), keys.end(), e.bytes[1]) != keys.end() &&
                e.time_s >= time_s)
            {
                alone.push_back(e);
            }
        }
        const int64_t     frame = frames(time_s);
        host::RenderLoop& loop  = _rig.make_loop();
        StereoTake        take(size_t(frame) + 2 * WINDOW);
        loop.set_client(&take);
        loop.add_packets(host::make_packets(alone, E2E_RATE));
        loop.render_offline(frame + 2 * int64_t(WINDOW), host::BlockSchedule::fixed(E2E_BLOCK));
        expect_note_at(take, frame, "note at " + std::to_string(time_s) + " s");
    }
}

// After a restore the first block takes the restored bank and asks for the program's samples,
// which idle ticks load: a render of silence and a few more ticks, after which the idle work no
// longer changes what the audio thread plays, whenever it runs.
const int64_t WARM_UP = frames(0.2);
void          warm_up(host::RenderLoop& loop)
{
    loop.render_offline(WARM_UP, host::BlockSchedule::fixed(E2E_BLOCK));
    for (int i = 0; i < 30; ++i) { loop.tick(); }
}

// The phrase's packets from a frame on.
std::vector<host::TimedPacket> packets_from(const std::vector<host::MidiEvent>& events,
                                            int64_t                             offset)
{
    std::vector<host::TimedPacket> packets = host::make_packets(events, E2E_RATE);
    for (host::TimedPacket& p : packets) { p.frame += offset; }
    return packets;
}

// A state applied by a restore takes effect at the next block: the bank and program go to the
// audio thread through the hand-over; a render of 0 frames is enough.
void restore_state(host::RenderLoop& loop, const std::vector<uint8_t>& rec)
{
    loop.restore_chunk(STATE_CHUNK, rec);
    loop.process(0);
}

// rec with program `index` of the factory bank it holds as its current program: a program
// switch as a host makes it, by restoring the state of that program.
std::vector<uint8_t> with_program(const std::vector<uint8_t>& rec, int index)
{
    host::StateRecord           state(rec, "state");
    const std::vector<uint8_t>* bank_ptr = state.find("Bank");
    EXPECT_NE(bank_ptr, nullptr);
    if (bank_ptr == nullptr) { return rec; }
    state.replace("Sett", host::get_bank_program(*bank_ptr, index, "bank").image);
    return state.make_record();
}

// An instance moved away from the default state (program 3 of its factory bank restored as a
// host switches programs, parameters moved by NRPN controllers) saves its state. A MIDI program
// change would not do: no program is mapped to one.
std::vector<uint8_t> save_moved_state(ProductRig& rig)
{
    host::RenderLoop& setter = rig.make_loop();
    setter.process(0);
    const std::vector<uint8_t> def = setter.save_chunk(STATE_CHUNK);
    restore_state(setter, with_program(def, 3));
    add_nrpn(setter, 0, 630, 11000);  // Master Vol
    add_nrpn(setter, 0, 667, 9000);   // B1 Flt Frq
    setter.render_offline(frames(0.25), host::BlockSchedule::fixed(E2E_BLOCK));
    std::vector<uint8_t> rec = setter.save_chunk(STATE_CHUNK);
    EXPECT_NE(rec, def);
    return rec;
}

// The state image's chunk with this identifier, its header included; empty when it has none.
std::vector<uint8_t> state_part(const std::vector<uint8_t>& rec, const char* id_0)
{
    size_t pos = size_t(rtas::CHUNK_HEADER_SIZE);
    while (pos + 8 <= rec.size())
    {
        const uint32_t size = uint32_t(rec[pos + 4]) << 24 | uint32_t(rec[pos + 5]) << 16 |
                              uint32_t(rec[pos + 6]) << 8 | uint32_t(rec[pos + 7]);
        if (size > rec.size() - pos - 8) { break; }
        if (std::memcmp(rec.data() + pos, id_0, 4) == 0)
        {
            return {rec.begin() + std::ptrdiff_t(pos),
                    rec.begin() + std::ptrdiff_t(pos + 8 + size)};
        }
        if (size == 0) { break; }
        pos += 8 + size;
    }
    return {};
}

// rec with program 0 of its bank renamed: a bank that no instance holds.
std::vector<uint8_t> with_renamed_bank(std::vector<uint8_t> rec, const std::string& name)
{
    const std::vector<uint8_t> bank = state_part(rec, "Bank");
    EXPECT_FALSE(bank.empty());
    if (bank.empty()) { return rec; }
    const auto at = std::search(rec.begin(), rec.end(), bank.begin(), bank.end());
    // Chunk header 8, bank header 8, program header 12, then the 64-byte name field.
    uint8_t* name_ptr = &*at + 8 + 8 + 12;
    std::memset(name_ptr, 0, 64);
    std::memcpy(name_ptr, name.c_str(), name.size());
    return rec;
}

// Two fresh instances restore a moved state (each gives back the same bytes) and render the
// phrase: the same samples, different from the default sound, and after the phrase the same
// state bytes again. The state holds the LFO phases and the filters keep their memory, so the
// instances compared start alike from the restore; the engine updates its controls once per
// sub-block, so they play the same host blocks.
TEST_F(ProductPhrase, RestoredStateRendersTheSameSamplesAndSavesTheSameBytes)
{
    const std::vector<uint8_t> rec = save_moved_state(_rig);

    const std::vector<host::TimedPacket>     phrase = packets_from(_phrase, WARM_UP);
    const host::BlockSchedule                sched  = host::BlockSchedule::random(5, E2E_BLOCK);
    std::vector<std::unique_ptr<StereoTake>> takes;
    std::vector<std::vector<uint8_t>>        after;
    for (int k = 0; k < 3; ++k)
    {
        host::RenderLoop& loop = _rig.make_loop();
        if (k < 2)
        {
            restore_state(loop, rec);
            EXPECT_EQ(loop.save_chunk(STATE_CHUNK), rec) << k;
        }
        takes.push_back(std::make_unique<StereoTake>(size_t(WARM_UP + _end)));
        loop.set_client(takes.back().get());
        warm_up(loop);
        loop.add_packets(phrase);
        loop.render_offline(_end, sched);
        ASSERT_EQ(takes.back()->_l.size(), size_t(WARM_UP + _end));
        after.push_back(loop.save_chunk(STATE_CHUNK));
    }
    const StereoTake& a = *takes[0];
    const StereoTake& b = *takes[1];
    EXPECT_GT(tvx::test::peak_of(a, 0, a._l.size()), 0.01f);
    EXPECT_TRUE(a._l == b._l && a._r == b._r);
    EXPECT_EQ(after[1], after[0]);
    EXPECT_NE(takes[2]->_l, a._l);  // the default program sounds otherwise
}

// A state record cut short (its size field agreeing with what is left) changes nothing: the
// instance keeps its state and reads nothing past the record, and the host hears that the state
// was refused.
TEST_F(ProductPhrase, CutStateRecordIsRefusedAndChangesNothing)
{
    host::RenderLoop& loop = _rig.make_loop();
    loop.process(0);
    const std::vector<uint8_t> def = loop.save_chunk(STATE_CHUNK);
    for (size_t len : {size_t(rtas::CHUNK_HEADER_SIZE), size_t(rtas::CHUNK_HEADER_SIZE) + 7,
                       def.size() / 2, def.size() - 1})
    {
        std::vector<uint8_t> cut(def.begin(), def.begin() + std::ptrdiff_t(len));
        const int32_t        size = int32_t(len);
        std::memcpy(cut.data(), &size, sizeof(size));
        try
        {
            loop.restore_chunk(STATE_CHUNK, cut, "cut");
            ADD_FAILURE() << "accepted: " << len;
        }
        catch (const host::HostError& e)
        {
            EXPECT_EQ(std::string(e.what()), "the plug-in refused the state in cut (chunk 'VTOC')");
        }
        loop.process(0);
        EXPECT_EQ(loop.save_chunk(STATE_CHUNK), def) << len;
    }
    // A state it takes, its own or another program's, raises nothing.
    EXPECT_NO_THROW(loop.restore_chunk(STATE_CHUNK, def));
    EXPECT_NO_THROW(loop.restore_chunk(STATE_CHUNK, with_program(def, 5)));
}

// A host switches programs between blocks by restoring the state of another program: what
// follows plays as a fresh instance given that state plays, and unlike the program before.
TEST_F(ProductPhrase, ProgramSwitchByRestoreSoundsLikeAFreshInstanceOfThatProgram)
{
    host::RenderLoop& first = _rig.make_loop();
    first.process(0);
    const std::vector<uint8_t> prog_4 = with_program(first.save_chunk(STATE_CHUNK), 4);
    const int64_t              note   = frames(0.1);
    const int64_t              len    = frames(1.5);
    std::vector<std::unique_ptr<StereoTake>> takes;
    for (int k = 0; k < 3; ++k)
    {
        // 0: switched after playing program 0; 1: fresh with program 4; 2: fresh, program 0.
        host::RenderLoop& loop = (k == 0) ? first : _rig.make_loop();
        if (k == 0)
        {
            loop.add_midi(0, {0x90, 60, 100});
            loop.add_midi(frames(0.3), {0x80, 60, 64});
            loop.render_offline(frames(4), host::BlockSchedule::fixed(E2E_BLOCK));
        }
        if (k < 2) { restore_state(loop, prog_4); }
        warm_up(loop);
        takes.push_back(std::make_unique<StereoTake>(size_t(len)));
        loop.set_client(takes.back().get());
        loop.add_midi(loop.get_pos() + note, {0x90, 62, 100});
        loop.add_midi(loop.get_pos() + note + frames(0.5), {0x80, 62, 64});
        loop.render_offline(len, host::BlockSchedule::fixed(E2E_BLOCK));
    }
    const StereoTake& switched = *takes[0];
    const StereoTake& fresh    = *takes[1];
    ASSERT_EQ(switched._l.size(), size_t(len));
    EXPECT_GT(tvx::test::peak_of(fresh, 0, fresh._l.size()), 0.01f);
    // Level of what b lacks of a, in dB below a. Not bit for bit: the instance that played before
    // has its voices and free-running modulators elsewhere, a few hundredths of the level.
    const auto residue_db = [](const StereoTake& a, const StereoTake& b)
    {
        double sig = 0, res = 0;
        for (size_t i = 0; i < a._l.size() && i < b._l.size(); ++i)
        {
            sig += double(a._l[i]) * a._l[i] + double(a._r[i]) * a._r[i];
            res += std::pow(double(a._l[i]) - b._l[i], 2) + std::pow(double(a._r[i]) - b._r[i], 2);
        }
        return 10 * std::log10(std::max(res, 1e-30) / std::max(sig, 1e-30));
    };
    EXPECT_EQ(tvx::test::first_above(switched, 0, SILENCE),
              tvx::test::first_above(fresh, 0, SILENCE));
    EXPECT_LT(residue_db(fresh, switched), -30.0);
    EXPECT_GT(residue_db(fresh, *takes[2]), -10.0);  // program 0 is another sound
}

// The keys of the Malvarin zone (36-47 by default) play no notes; with the zone turned off in the
// state, as tvx-host --zone off does, each of them sounds from its frame.
TEST_F(ProductPhrase, BassLineOnTheZoneKeysSoundsOnlyWithTheZoneOff)
{
    const int64_t note = frames(0.1);
    const auto    play = [&](int first_key, int nbr_keys, bool off_flag)
    {
        host::RenderLoop& loop = _rig.make_loop();
        loop.process(0);
        if (off_flag)
        {
            host::StateRecord state(loop.save_chunk(STATE_CHUNK), "state");
            state.set_zone(-1);
            restore_state(loop, state.make_record());
        }
        warm_up(loop);
        const int64_t start = loop.get_pos();
        auto          take  = std::make_unique<StereoTake>(size_t(note * (nbr_keys + 2)));
        loop.set_client(take.get());
        for (int k = 0; k < nbr_keys; ++k)
        {
            loop.add_midi(start + note * (k + 1), {0x90, uint8_t(first_key + k), 100});
            loop.add_midi(start + note * (k + 2), {0x80, uint8_t(first_key + k), 64});
        }
        loop.render_offline(note * (nbr_keys + 2), host::BlockSchedule::fixed(E2E_BLOCK));
        return take;
    };
    const auto zone_on = play(36, 12, false);
    EXPECT_LT(tvx::test::peak_of(*zone_on, 0, zone_on->_l.size()), SILENCE);
    for (int key = 36; key < 48; ++key)
    {
        expect_note_at(*play(key, 1, true), note, "key " + std::to_string(key));
    }
}

struct SaveCase
{
    const char*      name;
    bool             played_flag;  // the instance has rendered before the restores
    std::vector<int> restored;     // restored in turn: 0 the moved state, 1 it renamed
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ProductSaveAfterRestore : public ::testing::TestWithParam<SaveCase>
{
protected:
    ProductRig _rig;
};

// A host that saves as soon as it has restored (a project loaded, then saved) gets the state it
// restored, before any block has run since: the bank too, which reaches the audio thread only at
// its next block. That block installs the bank that was saved.
TEST_P(ProductSaveAfterRestore, SaveAtOnceGivesTheRestoredBytes)
{
    const SaveCase&                         c   = GetParam();
    const std::vector<uint8_t>              rec = save_moved_state(_rig);
    const std::vector<std::vector<uint8_t>> recs{rec, with_renamed_bank(rec, "Renamed")};
    ASSERT_NE(recs[1], recs[0]);
    host::RenderLoop& loop = _rig.make_loop();
    if (c.played_flag) { loop.render_offline(frames(0.1), host::BlockSchedule::fixed(E2E_BLOCK)); }
    for (int k : c.restored) { loop.restore_chunk(STATE_CHUNK, recs[size_t(k)]); }
    const std::vector<uint8_t>& want = recs[size_t(c.restored.back())];
    EXPECT_EQ(state_part(loop.save_chunk(STATE_CHUNK), "Bank"), state_part(want, "Bank"));
    EXPECT_EQ(loop.save_chunk(STATE_CHUNK), want);
    loop.process(0);
    EXPECT_EQ(loop.save_chunk(STATE_CHUNK), want);
}

INSTANTIATE_TEST_SUITE_P(Bundle, ProductSaveAfterRestore,
                         ::testing::Values(SaveCase{"FreshInstance", false, {0}},
                                           SaveCase{"PlayingInstanceOtherBank", true, {1}},
                                           SaveCase{"TwoRestoresTheLastCounts", true, {1, 0}},
                                           SaveCase{"FreshInstanceTwoRestores", false, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

class ProductRealtime : public ::testing::Test
{
protected:
    ProductRig _rig;
};

// The counters see what happens inside the loaded bundle: making an instance there allocates
// and locks on this thread.
TEST_F(ProductRealtime, CountersSeeInsideTheLoadedBundle)
{
    RtasInstance* inst_ptr = nullptr;
    size_t        allocs   = 0;
    size_t        locks    = 0;
    {
        tvx::test::AllocGuard alloc_guard;
        tvx::test::LockCount  lock_count;
        _rig.api().create_instance(_rig.group(), tvx::test::E2E_TYPE, E2E_RATE, nullptr, &inst_ptr);
        allocs = alloc_guard.get_count();
        locks  = lock_count.get_count();
    }
    ASSERT_NE(inst_ptr, nullptr);
    _rig.api().destroy_instance(inst_ptr);
    EXPECT_GT(allocs, 0u);
    if (tvx::test::LockCount::is_available()) { EXPECT_GT(locks, 0u); }
}

// The audio thread's whole share of the phrase (the MIDI drain, notes, controllers, the program
// change, the releases) allocates nothing and takes no lock.
TEST_F(ProductRealtime, AudioThreadAllocatesNothingAndTakesNoLockDuringThePhrase)
{
    const std::vector<host::MidiEvent> phrase = tvx::test::read_phrase();
    const int64_t                      end    = frames(phrase.back().time_s + 2.5);
    host::RenderLoop&                  loop   = _rig.make_loop();
    StereoTake                         take{size_t(end)};
    loop.set_client(&take);
    loop.add_packets(host::make_packets(phrase, E2E_RATE));
    add_nrpn(loop, frames(1.0), 630, 12000);
    loop.add_midi(frames(1.5), {0xB0, 1, 90});  // modulation wheel
    loop.add_midi(frames(2.0), {0xC0, 4});
    size_t allocs = 0;
    size_t locks  = 0;
    for (int64_t start = 0; start < end; start += E2E_BLOCK)
    {
        const host::RenderLoop::Block b{start, int32_t(std::min<int64_t>(E2E_BLOCK, end - start))};
        loop.deliver(b);
        {
            tvx::test::AllocGuard alloc_guard;
            tvx::test::LockCount  lock_count;
            loop.render(b);
            allocs += alloc_guard.get_count();
            locks += lock_count.get_count();
        }
        loop.ticks_until(b.start + b.len);
    }
    EXPECT_EQ(take._l.size(), size_t(end));
    EXPECT_GT(tvx::test::peak_of(take, 0, take._l.size()), 0.01f);
    EXPECT_EQ(allocs, 0u);
    EXPECT_EQ(locks, 0u);
}

// tvx-host's default pre-roll: idle ticks before the first block, nothing rendered.
constexpr int PREROLL_TICKS = 6;
void          pre_roll(host::RenderLoop& loop, int nbr_ticks = PREROLL_TICKS)
{
    for (int i = 0; i < nbr_ticks; ++i) { loop.tick(); }
}

// Level of the first 40 ms from a frame, in dB.
double attack_db(const StereoTake& t, int64_t frame)
{
    return tvx::test::rms_db(t, size_t(frame), size_t(frame + frames(0.04)));
}

// The first note of a render, at its first frame, sounds like the same note struck later: the
// instance asked for its program's samples when it was made, so the host's pre-roll loaded them
// before the first block. Later strikes differ by their LFO phases, so the first is held to
// their mean; a note without its samples starts several dB lower.
TEST_F(ProductPhrase, FirstNoteSoundsLikeTheSameNoteStruckLater)
{
    host::RenderLoop& loop = _rig.make_loop();
    pre_roll(loop);
    const int64_t gap = frames(3.0);            // program 0's release and echo are over by then
    const int64_t end = 3 * gap + frames(0.5);  // four strikes
    StereoTake    take{size_t(end)};
    loop.set_client(&take);
    for (int64_t at = 0; at < end; at += gap)
    {
        loop.add_midi(at, {0x90, 60, 96});
        loop.add_midi(at + frames(0.3), {0x80, 60, 64});
    }
    loop.render_offline(end, host::BlockSchedule::fixed(E2E_BLOCK));
    ASSERT_EQ(int64_t(take._l.size()), end);
    double later_sum = 0;
    for (int k = 1; k <= 3; ++k)
    {
        const double later = attack_db(take, k * gap);
        EXPECT_GT(later, SOUND_DB) << k;
        later_sum += later;
    }
    EXPECT_NEAR(attack_db(take, 0), later_sum / 3, 1.0);
}

// Once the samples are loaded, a longer pre-roll changes no sample of the phrase.
TEST_F(ProductPhrase, LongerPreRollChangesNothing)
{
    std::vector<std::unique_ptr<StereoTake>> takes;
    for (const int nbr_ticks : {PREROLL_TICKS, 100 * PREROLL_TICKS})
    {
        host::RenderLoop& loop = _rig.make_loop();
        pre_roll(loop, nbr_ticks);
        takes.push_back(std::make_unique<StereoTake>(size_t(_end)));
        loop.set_client(takes.back().get());
        loop.add_packets(packets_from(_phrase, 0));
        loop.render_offline(_end, host::BlockSchedule::fixed(E2E_BLOCK));
        ASSERT_EQ(int64_t(takes.back()->_l.size()), _end);
    }
    EXPECT_GT(tvx::test::peak_of(*takes[0], 0, size_t(_end)), 0.01f);
    EXPECT_TRUE(takes[0]->_l == takes[1]->_l && takes[0]->_r == takes[1]->_r);
}

// Program index of a factory bank chosen as tvx-host --bank/--program chooses it: the instance's
// state with that bank and program in it.
std::vector<uint8_t> factory_program_state(const host::RenderLoop& loop,
                                           const std::string& bank_name, int index)
{
    host::StateRecord state(loop.save_chunk(STATE_CHUNK), "state");
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_name + ".vtpb";
    const std::vector<uint8_t> bank =
        host::read_bank_file(host::read_whole_file(path, size_t(1) << 24), path);
    state.replace("Bank", bank);
    state.replace("Sett", host::get_bank_program(bank, index, path).image);
    return state.make_record();
}

class ProductConcurrency : public ProductPhrase
{
};

constexpr double PREROLL_LIMIT_S  = 30.0;
constexpr int    NBR_FACTORY_PROG = 12;  // in each factory bank

// Every program of both factory banks chosen as a host reopening a project does (its state
// restored into a fresh instance, then the host's pre-roll, no other warm-up): the pre-roll ends
// with the program's samples loaded, the first block asks for none, none is played without, the
// first note, at the render's first frame, renders offline what a concurrent run renders, so that
// concurrent runs are the same, and its first 30 ms sound as the same note struck alone later.
// Later strikes differ among themselves by their LFO phases (up to 2.5 dB on Acid Bass; Still
// Water's slow LFO comes back to the first strike's phase only at 30 s), so the first is held to
// 1 dB around their range; a note without its samples, or one that starts from other settings than
// the program's, falls outside it. Two instances a program, 30 s and 0.2 s: about 17 s of CPU in
// Release.
TEST_F(ProductPhrase, FirstNoteAfterARestoreHasItsSamplesOfflineAndConcurrent)
{
    // Whole blocks, so that both runs end on the same block lengths.
    const int64_t len   = frames(0.2) / E2E_BLOCK * E2E_BLOCK;
    const int64_t gap   = frames(10.0);  // the longest release and echo are over by then
    const int64_t first = frames(0.03);
    for (const char* bank_0 : {"static_presets", "default_preset_bank"})
    {
        for (int index = 0; index < NBR_FACTORY_PROG; ++index)
        {
            const std::string what = std::string(bank_0) + " " + std::to_string(index);
            std::vector<std::unique_ptr<StereoTake>> takes;
            for (int run = 0; run < 2; ++run)  // offline, then concurrent
            {
                RtasInstance*     inst_ptr = _rig.make_instance();
                host::RenderLoop& loop     = _rig.make_loop_on(inst_ptr, E2E_BLOCK, 0);
                loop.restore_chunk(STATE_CHUNK, factory_program_state(loop, bank_0, index));
                EXPECT_TRUE(loop.pre_roll(PREROLL_TICKS, PREROLL_LIMIT_S)) << what;
                EXPECT_FALSE(loop.is_loading_samples()) << what;
                // Offline: four strikes, the later three alone; concurrent: the first.
                const int     nbr_strikes = (run == 0) ? 4 : 1;
                const int64_t end         = (run == 0) ? 3 * gap + len : len;
                takes.push_back(std::make_unique<StereoTake>(size_t(end)));
                loop.set_client(takes.back().get());
                for (int k = 0; k < nbr_strikes; ++k)
                {
                    loop.add_midi(k * gap, {0x90, 60, 100});
                    loop.add_midi(k * gap + frames(0.1), {0x80, 60, 64});
                }
                if (run == 0)
                {
                    loop.process(E2E_BLOCK);
                    EXPECT_FALSE(loop.is_loading_samples()) << what << ": the first block asked";
                    loop.render_offline(end - E2E_BLOCK, host::BlockSchedule::fixed(E2E_BLOCK));
                }
                else { loop.render_concurrent(end, host::BlockSchedule::fixed(E2E_BLOCK)); }
                ASSERT_EQ(int64_t(takes.back()->_l.size()), end) << what;
                const host::SampleReport rep = host::ask_missing_samples(_rig.api(), inst_ptr);
                EXPECT_TRUE(rep.known_flag && rep.count == 0) << what << " run " << run;
            }
            const StereoTake& offline  = *takes[0];
            const double      first_db = tvx::test::rms_db(offline, 0, size_t(first));
            EXPECT_GT(first_db, SOUND_DB) << what;
            double lo = 1e9;
            double hi = -1e9;
            for (int k = 1; k <= 3; ++k)
            {
                const double later =
                    tvx::test::rms_db(offline, size_t(k * gap), size_t(k * gap + first));
                lo = std::min(lo, later);
                hi = std::max(hi, later);
            }
            EXPECT_GE(first_db, lo - 1.0) << what << ": later strikes " << lo << " to " << hi;
            EXPECT_LE(first_db, hi + 1.0) << what << ": later strikes " << lo << " to " << hi;
            const auto prefix = [&](const std::vector<float>& v)
            { return std::vector<float>(v.begin(), v.begin() + len); };
            EXPECT_TRUE(takes[1]->_l == prefix(offline._l) && takes[1]->_r == prefix(offline._r))
                << what;
        }
    }
}

// MIDI, audio and idle on their own threads, a state save from the main thread while audio runs:
// the same samples as the offline render and the same state after it; the state saved while
// audio ran is whole (a fresh instance takes it and gives back the same bytes).
// Only the host's pre-roll comes before the phrase: its first notes start in the first block.
TEST_F(ProductConcurrency, ConcurrentModeWithAStateSaveRendersWhatOfflineRenders)
{
    const std::vector<host::TimedPacket> phrase  = packets_from(_phrase, 0);
    const host::BlockSchedule            sched   = host::BlockSchedule::random(23, E2E_BLOCK);
    host::RenderLoop&                    offline = _rig.make_loop();
    StereoTake                           take_1{size_t(_end)};
    offline.set_client(&take_1);
    pre_roll(offline);
    offline.add_packets(phrase);
    offline.render_offline(_end, sched);

    host::RenderLoop& concurrent = _rig.make_loop();
    StereoTake        take_2{size_t(_end)};
    concurrent.set_client(&take_2);
    pre_roll(concurrent);
    concurrent.add_packets(phrase);
    std::vector<uint8_t> saved;
    concurrent.render_concurrent(_end, sched,
                                 [&](int64_t done)
                                 {
                                     if (saved.empty() && done > _end / 2)
                                     {
                                         saved = concurrent.save_chunk(STATE_CHUNK);
                                     }
                                 });
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(int64_t(take_1._l.size()), _end);
    EXPECT_EQ(take_2._l.size(), take_1._l.size());
    EXPECT_TRUE(take_2._l == take_1._l && take_2._r == take_1._r);
    EXPECT_EQ(concurrent.save_chunk(STATE_CHUNK), offline.save_chunk(STATE_CHUNK));

    host::RenderLoop& fresh = _rig.make_loop();
    restore_state(fresh, saved);
    EXPECT_EQ(fresh.save_chunk(STATE_CHUNK), saved);
}

// While audio runs, the main thread restores one of two states with different banks and saves at
// once, again and again: each save holds the bank and settings just restored, whether or not the
// audio thread has taken the bank yet (the program part moves on with the LFOs as blocks run).
TEST_F(ProductConcurrency, SaveRightAfterRestoreWhileAudioRunsHoldsTheRestoredBank)
{
    const std::vector<uint8_t>              rec = save_moved_state(_rig);
    const std::vector<std::vector<uint8_t>> recs{rec, with_renamed_bank(rec, "Renamed")};
    ASSERT_NE(state_part(recs[1], "Bank"), state_part(recs[0], "Bank"));
    host::RenderLoop& loop = _rig.make_loop();
    warm_up(loop);
    loop.add_packets(packets_from(_phrase, WARM_UP));
    int        nbr_saves        = 0;
    int        nbr_wrong        = 0;
    const auto restore_and_save = [&](int64_t)
    {
        if (nbr_saves >= 40) { return; }
        const std::vector<uint8_t>& want = recs[size_t(nbr_saves % 2)];
        loop.restore_chunk(STATE_CHUNK, want);
        const std::vector<uint8_t> saved = loop.save_chunk(STATE_CHUNK);
        ++nbr_saves;
        for (const char* id_0 : {"Bank", "Malv"})
        {
            if (state_part(saved, id_0) != state_part(want, id_0)) { ++nbr_wrong; }
        }
    };
    // Rounds of half a second until enough saves have been made, however fast audio runs.
    for (int round = 0; round < 100 && nbr_saves < 40; ++round)
    {
        loop.render_concurrent(frames(0.5), host::BlockSchedule::random(29 + round, E2E_BLOCK),
                               restore_and_save);
    }
    EXPECT_EQ(nbr_saves, 40);
    EXPECT_EQ(nbr_wrong, 0);
    const std::vector<uint8_t>& last = recs[size_t((nbr_saves - 1) % 2)];
    EXPECT_EQ(state_part(loop.save_chunk(STATE_CHUNK), "Bank"), state_part(last, "Bank"));
}

// A host that restores states while its first render starts: the block of no frames a restore
// runs before the host renders never overlaps a rendered block (ThreadSanitizer sees their
// hand-over), every block is written, and the state saved is the one restored last.
TEST_F(ProductConcurrency, RestoresAsTheFirstRenderStartsNeverOverlapItsBlocks)
{
    const std::vector<uint8_t>              rec = save_moved_state(_rig);
    const std::vector<std::vector<uint8_t>> recs{rec, with_renamed_bank(rec, "Renamed")};
    host::RenderLoop&                       loop = _rig.make_loop(E2E_BLOCK, 0);
    StereoTake                              take{size_t(frames(0.1))};
    loop.set_client(&take);
    loop.add_midi(0, {0x90, 60, 100});
    int nbr_restores = 0;
    loop.render_concurrent(frames(0.1), host::BlockSchedule::fixed(64),
                           [&](int64_t)
                           {
                               if (nbr_restores >= 30) { return; }
                               loop.restore_chunk(STATE_CHUNK, recs[size_t(nbr_restores % 2)]);
                               ++nbr_restores;
                           });
    EXPECT_GT(nbr_restores, 0);
    EXPECT_EQ(int64_t(take._l.size()), frames(0.1));
    EXPECT_EQ(state_part(loop.save_chunk(STATE_CHUNK), "Bank"),
              state_part(recs[size_t((nbr_restores - 1) % 2)], "Bank"));
}

// Program 0 of the factory bank plays these on its two oscillators; no other program does.
const char SAW_ENSEMBLE[]      = "Saw Ensemble.wav";
const char SAW_ENSEMBLE_WIDE[] = "Saw Ensemble Wide.wav";

// Every factory sample but the one named.
std::vector<std::string> samples_but(const std::string& left_out)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TVX_LOCAL_SAMPLE_DIR))
    {
        const std::string name = e.path().filename().string();
        if (name != left_out) { names.push_back(name); }
    }
    return names;
}

// After a render tvx-host names each sample the instance played without and exits with 3, the
// WAV written all the same; --allow-missing-samples turns the lines into warnings; with every
// sample there it says nothing about them.
TEST(ProductSamples, TvxHostNamesTheSamplesThatDidNotLoad)
{
    const std::string wide =
        "sample did not load: " + std::string(SAW_ENSEMBLE_WIDE) + " (oscillator 2)";
    const std::string ens = "sample did not load: " + std::string(SAW_ENSEMBLE) + " (oscillator 1)";
    struct Row
    {
        const char*              name;
        bool                     all_flag;
        std::vector<std::string> samples;  // when not all
        std::vector<std::string> more;
        int                      code;
        std::vector<std::string> sample_lines;  // in any order
        int                      nbr_played_without;
    };
    const Row rows[] = {
        {"AllThere", true, {}, {}, 0, {}, 0},
        {"Empty", false, {}, {}, 3, {"tvx-host: " + ens, "tvx-host: " + wide}, 2},
        {"EmptyConcurrent",
         false,
         {},
         {"--mode", "concurrent"},
         3,
         {"tvx-host: " + ens, "tvx-host: " + wide},
         2},
        {"Partial", false, {SAW_ENSEMBLE}, {}, 3, {"tvx-host: " + wide}, 1},
        {"PartialAllowed",
         false,
         {SAW_ENSEMBLE},
         {"--allow-missing-samples"},
         0,
         {"tvx-host: warning: " + wide},
         0},
    };
    for (const Row& row : rows)
    {
        std::unique_ptr<ProductRig> rig  = row.all_flag ? std::make_unique<ProductRig>()
                                                        : std::make_unique<ProductRig>(row.samples);
        const std::string           out  = rig->get_path() + "/out.wav";
        std::vector<std::string>    args = {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT",
                                            "--rate",     "44100",        "--note", "60,0,0.2,100,1",
                                            "--length",   "0.3",          "--out",  out};
        args.insert(args.end(), row.more.begin(), row.more.end());
        const tvx::test::ProgramResult r =
            tvx::test::run_program(args, rig->get_path(), rig->get_env());
        EXPECT_EQ(r.code, row.code) << row.name << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(out)) << row.name;
        std::vector<std::string> lines;
        for (size_t pos = 0, nl = 0; (nl = r.err.find('\n', pos)) != std::string::npos;
             pos = nl + 1)
        {
            lines.push_back(r.err.substr(pos, nl - pos));
        }
        if (row.nbr_played_without > 0)
        {
            ASSERT_FALSE(lines.empty()) << row.name;
            EXPECT_EQ(lines.back(), "tvx-host: the instance played without " +
                                        std::to_string(row.nbr_played_without) + " sample" +
                                        (row.nbr_played_without == 1 ? "; " : "s; ") + out +
                                        " holds what it played (--allow-missing-samples accepts "
                                        "this)")
                << row.name;
            lines.pop_back();
        }
        std::vector<std::string> expected = row.sample_lines;
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected) << row.name;
    }
}

// tvx-host reopening a saved state (--load-chunk) of a program of the other factory bank renders
// the same file with no pre-roll asked for, with the default one, and in concurrent mode, run
// after run: its pre-roll lasts until the restored program's samples are loaded.
TEST(ProductRestore, TvxHostRendersARestoredStateAlikeWhateverThePreRollAndMode)
{
    ProductRig                     rig;
    const std::string              dir  = rig.get_path() + "/";
    const std::vector<std::string> base = {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT",
                                           "--rate",     "44100",        "--note", "60,0,0.2,100,1",
                                           "--length",   "0.3"};
    const auto                     run  = [&](std::vector<std::string> more, const std::string& out)
    {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--out", dir + out});
        const tvx::test::ProgramResult r =
            tvx::test::run_program(args, rig.get_path(), rig.get_env());
        EXPECT_EQ(r.code, 0) << out << ": " << r.err;
        return tvx::test::read_file(dir + out);
    };
    run({"--bank", "default_preset_bank", "--program", "3", "--save-chunk",
         "VTOC=" + dir + "state.chunk"},
        "saved.wav");
    const std::string load    = "VTOC=" + dir + "state.chunk";
    const std::string offline = run({"--load-chunk", load, "--preroll", "0"}, "offline.wav");
    EXPECT_GT(offline.size(), 44u);
    EXPECT_EQ(run({"--load-chunk", load}, "default.wav"), offline);
    for (const char* name_0 : {"concurrent_1.wav", "concurrent_2.wav"})
    {
        EXPECT_EQ(run({"--load-chunk", load, "--mode", "concurrent"}, name_0), offline) << name_0;
    }
}

// A sample file cut after its header (100 bytes of a factory sample) is damaged: tvx-host names
// it and exits with 3 as for a missing one, rather than playing its few frames as a loop.
TEST(ProductSamples, SampleCutAfterItsHeaderIsNamedLikeAMissingOne)
{
    ProductRig        rig(samples_but(SAW_ENSEMBLE));
    const std::string spl_dir = rig.get_path() + "/lib/Vantrel/TessaronVX/samples/";
    std::string       bytes(100, '\0');
    {
        std::FILE* src =
            std::fopen((std::string(TVX_LOCAL_SAMPLE_DIR) + "/" + SAW_ENSEMBLE).c_str(), "rb");
        ASSERT_NE(src, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), src), bytes.size());
        std::fclose(src);
        std::FILE* dst = std::fopen((spl_dir + SAW_ENSEMBLE).c_str(), "wb");
        ASSERT_NE(dst, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), dst), bytes.size());
        std::fclose(dst);
    }
    const std::string              out = rig.get_path() + "/out.wav";
    const tvx::test::ProgramResult r =
        tvx::test::run_program({TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--rate", "44100",
                                "--note", "60,0,0.2,100,1", "--length", "0.3", "--out", out},
                               rig.get_path(), rig.get_env());
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.err.rfind("tvx-host: sample did not load: " + std::string(SAW_ENSEMBLE) +
                              " (oscillator 1)\n",
                          0),
              0u)
        << r.err;
}

// What counts is what the oscillators played: the default program's missing sample is not named
// when a restore chose another program before any frame was rendered, and a sample played
// without stays named after the program changed to one whose samples loaded.
TEST(ProductSamples, OnlySamplesPlayedWithoutAreNamedAndTheyStayNamed)
{
    ProductRig rig(samples_but(SAW_ENSEMBLE_WIDE));
    const auto names = [&rig](RtasInstance* inst_ptr)
    {
        const host::SampleReport rep = host::ask_missing_samples(rig.api(), inst_ptr);
        EXPECT_TRUE(rep.known_flag) << rep.reason;
        std::vector<std::string> res;
        for (const host::SampleReport::Sample& spl : rep.samples)
        {
            res.push_back(std::to_string(spl.oscillator) + " " +
                          spl.name.substr(spl.name.find_last_of('/') + 1));
        }
        EXPECT_EQ(size_t(rep.count), res.size());
        return res;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> wide = {std::string("2 ") + SAW_ENSEMBLE_WIDE};

    RtasInstance*     chosen_inst = rig.make_instance();
    host::RenderLoop& chosen      = rig.make_loop_on(chosen_inst);
    // A block of no frames, as a host may send, takes in the failed loads: it plays nothing.
    chosen.process(0);
    const std::vector<uint8_t> prog_4 = with_program(chosen.save_chunk(STATE_CHUNK), 4);
    restore_state(chosen, prog_4);
    chosen.render_offline(frames(0.2), host::BlockSchedule::fixed(E2E_BLOCK));
    EXPECT_EQ(names(chosen_inst), none);

    RtasInstance*     played_inst = rig.make_instance();
    host::RenderLoop& played      = rig.make_loop_on(played_inst);
    played.render_offline(frames(0.2), host::BlockSchedule::fixed(E2E_BLOCK));
    EXPECT_EQ(names(played_inst), wide);
    restore_state(played, prog_4);
    played.render_offline(frames(0.2), host::BlockSchedule::fixed(E2E_BLOCK));
    EXPECT_EQ(names(played_inst), wide);
}

}  // namespace
