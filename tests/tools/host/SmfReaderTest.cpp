#include "SmfReader.h"

#include "SmfBytes.h"
#include "SongFiles.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using host::MidiEvent;
using host::SmfError;
using host::SmfReader;
using tvx::test::smf_bytes;

const std::vector<uint8_t> END = {0x00, 0xFF, 0x2F, 0x00};

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The reader gets a heap copy of exactly the file's size, so AddressSanitizer sees any read past
// its end.
std::vector<MidiEvent> read_exact(const std::vector<uint8_t>& file)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), copy.get());
    return SmfReader::read(copy.get(), file.size());
}

TEST(SmfReader, Format0WithRunningStatusAndDefaultTempo)
{
    // 96 ticks per quarter at 120 BPM: 96 ticks = 0.5 s.
    const auto file = smf_bytes(
        0, 96,
        {std::vector<uint8_t>{0x00, 0x90, 60, 100, 0x60, 64, 90, 0x60, 60, 0, 0x00, 0x80, 64, 0} +
         END});
    const auto ev = read_exact(file);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].time_s, 0.0);
    EXPECT_EQ(ev[0].bytes, (std::vector<uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(ev[1].time_s, 0.5);
    EXPECT_EQ(ev[1].bytes, (std::vector<uint8_t>{0x90, 64, 90}));  // running status
    EXPECT_EQ(ev[2].time_s, 1.0);
    EXPECT_EQ(ev[3].bytes, (std::vector<uint8_t>{0x80, 64, 0}));
}

// The tempo map a host plays the song at: each change at its time, the last of several at one
// time, changes after the last message too; none for a file that sets no tempo.
TEST(SmfReader, SongCarriesItsTempoMap)
{
    // Track 1: 60 BPM then 100 BPM at tick 0 (the later holds), 150 BPM at tick 96, 75 BPM at
    // tick 288, after the last note. Track 2: a note from tick 0 to 192.
    const auto tempo = std::vector<uint8_t>{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 60
                                            0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // 100
                                            0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80,  // 150
                                            0x81, 0x40, 0xFF, 0x51, 0x03, 0x0C, 0x35, 0x00} +
                       END;  // 75 BPM at tick 288
    const auto notes = std::vector<uint8_t>{0x00, 0x91, 60, 100, 0x81, 0x40, 0x81, 60, 0} + END;
    const auto file  = smf_bytes(1, 96, {tempo, notes});
    const host::MidiSong song = SmfReader::read_song(file.data(), file.size());
    ASSERT_EQ(song.messages.size(), 2u);
    EXPECT_DOUBLE_EQ(song.messages[1].time_s, 0.6 + 0.4);  // 96 ticks at 100, 96 at 150 BPM
    ASSERT_EQ(song.tempos.size(), 3u);
    EXPECT_DOUBLE_EQ(song.tempos[0].time_s, 0.0);
    EXPECT_DOUBLE_EQ(song.tempos[0].bpm, 100.0);
    EXPECT_DOUBLE_EQ(song.tempos[1].time_s, 0.6);
    EXPECT_DOUBLE_EQ(song.tempos[1].bpm, 150.0);
    EXPECT_DOUBLE_EQ(song.tempos[2].time_s, 0.6 + 0.8);
    EXPECT_DOUBLE_EQ(song.tempos[2].bpm, 75.0);

    const auto plain = smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 60, 100} + END});
    EXPECT_TRUE(SmfReader::read_song(plain.data(), plain.size()).tempos.empty());
}

TEST(SmfReader, Format1TempoMapAppliesToEveryTrack)
{
    // Track 1: 60 BPM from tick 96 on. Track 2: notes at ticks 96 and 192.
    const auto tempo = std::vector<uint8_t>{0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40} + END;
    const auto notes = std::vector<uint8_t>{0x60, 0x91, 60, 100, 0x60, 0x81, 60, 0} + END;
    const auto ev    = read_exact(smf_bytes(1, 96, {tempo, notes}));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_DOUBLE_EQ(ev[0].time_s, 0.5);  // 96 ticks at 120 BPM
    EXPECT_DOUBLE_EQ(ev[1].time_s, 1.5);  // then 96 ticks at 60 BPM
    EXPECT_EQ(ev[1].bytes, (std::vector<uint8_t>{0x81, 60, 0}));
}

TEST(SmfReader, SystemExclusiveIsKeptAndOtherMetaEventsOnlyCountForTime)
{
    const auto track = std::vector<uint8_t>{0x00, 0xFF, 0x03, 0x02, 'h',  'i',  // track name
                                            0x10, 0xF0, 0x03, 0x7E, 0x01, 0xF7,
                                            0x10, 0xF7, 0x02, 0x43, 0xF7,  // escaped bytes
                                            0x00, 0xC2, 0x05, 0x00, 0xD2, 0x40} +
                       END;
    const auto ev = read_exact(smf_bytes(0, 96, {track}));
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x01, 0xF7}));
    EXPECT_EQ(ev[1].bytes, (std::vector<uint8_t>{0x43, 0xF7}));
    EXPECT_EQ(ev[2].bytes, (std::vector<uint8_t>{0xC2, 0x05}));  // one data byte
    EXPECT_EQ(ev[3].bytes, (std::vector<uint8_t>{0xD2, 0x40}));
}

// The tracks of a song come together in time order, in file order (track, then place in the
// track) among equal ticks; a tempo change in a later track times what follows it in every track.
TEST(SmfReader, TracksComeTogetherInTimeOrder)
{
    // Track 1: ticks 0, 96, 192. Track 2: ticks 0, 96, 96, 300. Track 3: 60 BPM from tick 96, a
    // note at 96, a system-exclusive message at 192.
    const auto t1 = std::vector<uint8_t>{0x00, 0x90, 60, 1, 0x60, 61, 1, 0x60, 0x80, 60, 0} + END;
    const auto t2 = std::vector<uint8_t>{0x00, 0xB0, 7,    100,  0x60, 10, 64, 0x00,
                                         0xC0, 5,    0x81, 0x4C, 0xE0, 0,  64} +
                    END;
    const auto t3 =
        std::vector<uint8_t>{0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0x91, 70,
                             1,    0x60, 0xF0, 0x06, 1,    2,    3,    4,    5,    0xF7} +
        END;
    const auto                   file     = smf_bytes(1, 96, {t1, t2, t3});
    const std::vector<MidiEvent> expected = {
        {0.0, {0x90, 60, 1}},   {0.0, {0xB0, 7, 100}},
        {0.5, {0x90, 61, 1}},   {0.5, {0xB0, 10, 64}},
        {0.5, {0xC0, 5}},       {0.5, {0x91, 70, 1}},
        {1.5, {0x80, 60, 0}},   {1.5, {0xF0, 1, 2, 3, 4, 5, 0xF7}},
        {2.625, {0xE0, 0, 64}},  // 108 ticks at 60 BPM after tick 192
    };
    const auto ev = read_exact(file);
    ASSERT_EQ(ev.size(), expected.size());
    for (size_t i = 0; i < ev.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(ev[i].time_s, expected[i].time_s) << i;
        EXPECT_EQ(ev[i].bytes, expected[i].bytes) << i;
    }
    const host::MidiSong song = SmfReader::read_song(file.data(), file.size());
    ASSERT_EQ(song.tempos.size(), 1u);
    EXPECT_DOUBLE_EQ(song.tempos[0].time_s, 0.5);
    EXPECT_DOUBLE_EQ(song.tempos[0].bpm, 60.0);
}

// System-exclusive messages of every length, short ones kept in place and long ones beside the
// rest, come out with their own bytes; an empty escape is no message.
TEST(SmfReader, SystemExclusiveMessagesOfEveryLengthKeepTheirBytes)
{
    std::vector<uint8_t>              track;
    std::vector<std::vector<uint8_t>> expected;
    for (uint8_t n = 0; n <= 7; ++n)
    {
        std::vector<uint8_t> body;
        for (uint8_t k = 0; k < n; ++k) { body.push_back(uint8_t(0x10 * n + k)); }
        track.insert(track.end(), {0x01, 0xF0, n});  // 0xF0 and n bytes
        track.insert(track.end(), body.begin(), body.end());
        expected.push_back(std::vector<uint8_t>{0xF0} + body);
        track.insert(track.end(), {0x01, 0xF7, n});  // the n bytes alone
        track.insert(track.end(), body.begin(), body.end());
        if (n > 0) { expected.push_back(body); }
    }
    const auto ev = read_exact(smf_bytes(0, 96, {track + END}));
    ASSERT_EQ(ev.size(), expected.size());
    for (size_t i = 0; i < ev.size(); ++i) { EXPECT_EQ(ev[i].bytes, expected[i]) << i; }
}

// A song takes about what get_song_bytes says, tens of bytes a message, and no more for having
// been read: a dense recording of 100000 messages.
TEST(SmfReader, SongTakesTheMemoryItsSizeSays)
{
    constexpr size_t NBR_MSG = 100000;
    const auto       file    = tvx::test::running_status_song(NBR_MSG, 0, 1);
    size_t           peak    = 0;
    {
        tvx::test::AllocPeak alloc;
        const host::MidiSong song = SmfReader::read_song(file.data(), file.size());
        ASSERT_EQ(song.messages.size(), NBR_MSG);
        peak = alloc.get_peak();
    }
    const size_t said = SmfReader::get_song_bytes(NBR_MSG, 0, 0);
    EXPECT_LE(said, NBR_MSG * 20);
    EXPECT_LE(peak, said + 64 * 1024) << peak << " bytes";
}

// A song that would take more memory than the caller has is refused before any of it is kept.
TEST(SmfReader, SongNeedingMoreMemoryThanThereIsIsRefusedAtOnce)
{
    const auto           file = tvx::test::running_status_song(100000, 0, 1);
    host::SmfReadOptions opt;
    opt.max_bytes = size_t(3) << 19;  // 1.5 MB: 1.7 are needed
    tvx::test::AllocPeak alloc;
    try
    {
        SmfReader::read_song(file.data(), file.size(), opt);
        ADD_FAILURE() << "no error";
    }
    catch (const SmfError& e)
    {
        EXPECT_STREQ(e.what(), "MIDI file: its 100000 messages would take 2 MB of memory, more "
                               "than the 1 MB available");
    }
    EXPECT_LT(alloc.get_peak(), size_t(64 * 1024));
}

// The caller's stop check is asked all through both walks of the file, and one that throws ends
// the read with its own exception.
TEST(SmfReader, StopCheckIsAskedWhileReadingAndEndsIt)
{
    constexpr size_t     NBR_MSG = 100000;
    const auto           file    = tvx::test::running_status_song(NBR_MSG, 0, 1);
    host::SmfReadOptions opt;
    size_t               calls = 0;
    opt.check_stop             = [&] { ++calls; };
    EXPECT_EQ(SmfReader::read_song(file.data(), file.size(), opt).messages.size(), NBR_MSG);
    EXPECT_GE(calls, 2 * NBR_MSG / SmfReader::STOP_CHECK_EVENTS);
    struct Stop
    {
    };
    const size_t calls_to_stop = calls - 1;  // in the second walk
    calls                      = 0;
    opt.check_stop             = [&]
    {
        if (++calls == calls_to_stop) { throw Stop{}; }
    };
    EXPECT_THROW(SmfReader::read_song(file.data(), file.size(), opt), Stop);
    EXPECT_EQ(calls, calls_to_stop);
}

TEST(SmfReader, SmpteDivisionGivesAFixedTickLength)
{
    // 25 frames per second, 40 ticks per frame: 1 ms per tick.
    const auto track = std::vector<uint8_t>{0x81, 0x70, 0x90, 60, 100} + END;  // 240 ticks
    const auto ev    = read_exact(smf_bytes(0, uint16_t((256 - 25) << 8 | 40), {track}));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NEAR(ev[0].time_s, 0.240, 1e-12);
}

TEST(SmfReader, UnknownChunksBetweenTracksAreSkipped)
{
    auto file        = smf_bytes(0, 96, {});
    file[11]         = 1;  // one track announced
    const auto alien = std::vector<uint8_t>{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
    const auto track = smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 1, 2} + END});
    file.insert(file.end(), alien.begin(), alien.end());
    file.insert(file.end(), track.begin() + 14, track.end());
    EXPECT_EQ(read_exact(file).size(), 1u);
}

struct DamagedCase
{
    const char*          name;
    std::vector<uint8_t> file;
    const char*          message;  // part of the error text
};

class SmfReaderDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(SmfReaderDamaged, ThrowsAClearErrorWithoutReadingPastTheEnd)
{
    const DamagedCase& c = GetParam();
    try
    {
        read_exact(c.file);
        FAIL() << "no error";
    }
    catch (const SmfError& e)
    {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

std::vector<uint8_t> truncated_track()
{
    auto f = smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 60, 100} + END});
    f.resize(f.size() - 6);  // the chunk claims more bytes than remain
    return f;
}

std::vector<uint8_t> missing_track()
{
    auto f = smf_bytes(1, 96, {END});
    f[11]  = 2;
    return f;
}

std::vector<uint8_t> track_cut_inside_event()
{
    return smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 60}});
}

INSTANTIATE_TEST_SUITE_P(
    Host, SmfReaderDamaged,
    ::testing::Values(
        DamagedCase{"Empty", {}, "no MThd header"},
        DamagedCase{
            "NotMidi", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "no MThd header"},
        DamagedCase{"HeaderCut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "past the end"},
        DamagedCase{"TruncatedTrack", truncated_track(), "past the end"},
        DamagedCase{"TrackCutInsideEvent", track_cut_inside_event(), "unexpected end"},
        DamagedCase{"MissingTrack", missing_track(), "missing track 2"},
        DamagedCase{"SysexLengthPastEnd",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0xF0, 0x7F, 0x01}}),
                    "past the end"},
        DamagedCase{"MetaLengthPastEnd",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0xFF, 0x01, 0x8F, 0x7F, 'a'}}),
                    "past the end"},
        DamagedCase{"DataByteWithoutStatus",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x3C, 0x40} + END}),
                    "data byte without status"},
        DamagedCase{"StatusInsideMessage",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 0x90, 0x40} + END}),
                    "status byte where a data byte belongs"},
        DamagedCase{
            "OversizedDelta",
            smf_bytes(0, 96,
                      {std::vector<uint8_t>{0x81, 0x82, 0x83, 0x84, 0x05, 0x90, 1, 2} + END}),
            "longer than 4 bytes"},
        DamagedCase{"NoEndOfTrack", smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0x90, 60, 100}}),
                    "without end-of-track"},
        DamagedCase{"Format2", smf_bytes(2, 96, {END}), "format 2"},
        DamagedCase{"ZeroDivision", smf_bytes(0, 0, {END}), "division"},
        DamagedCase{"SystemRealTimeInFile",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0xF8} + END}), "system message"},
        DamagedCase{"ZeroTempo",
                    smf_bytes(0, 96, {std::vector<uint8_t>{0x00, 0xFF, 0x51, 0x03, 0, 0, 0} + END}),
                    "tempo of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
