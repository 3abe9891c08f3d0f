/*
 * Checks the parts of the host that work on plain values, with no plug-in loaded. Command lines go
 * through two steps: parse_args turns the strings into a HostOptions or throws UsageError for a
 * malformed one, and check_option_use then refuses well-formed options that have no effect in the
 * chosen mode. The other tests cover block lengths drawn from a seed, the cutting of MIDI messages
 * into packets, the size field of chunk records and the path of the shared object inside a bundle.
 * Bad records and bad bundle names are expected to throw HostError.
 */
#include "HostOptions.h"
#include "HostSession.h"

#include <gtest/gtest.h>

#include <cstring>

#include <set>
#include <string>
#include <vector>

namespace
{

using host::HostOptions;
using host::UsageError;

TEST(HostOptions, FullCommandLineIsRead)
{
    // The two --auto options come with the later time first (0.2 s, then 0.1 s), so the check of
    // automation[0] tells sorting by time from keeping the order typed.
    const HostOptions o = host::parse_args({"X.bundle",
                                            "--type",
                                            "msRT",
                                            "--rate",
                                            "44100",
                                            "--out",
                                            "o.wav",
                                            "--note",
                                            "60,0.5,1,100,2",
                                            "--auto",
                                            "1,0.2,1",
                                            "--auto",
                                            "2,0.1,0.25",
                                            "--tempo",
                                            "90",
                                            "--random-blocks",
                                            "7:33",
                                            "--load-chunk",
                                            "VTOC=a.chk",
                                            "--save-chunk",
                                            "TGAN=b.chk",
                                            "--preroll",
                                            "3",
                                            "--editor",
                                            "4",
                                            "--mode",
                                            "concurrent",
                                            "--window",
                                            "--midi-log-in-fails"});
    EXPECT_EQ(o.bundle_path, "X.bundle");
    EXPECT_EQ(o.type_sel, "msRT");
    EXPECT_EQ(o.sample_rate, 44100);
    ASSERT_EQ(o.notes.size(), 1u);
    // The channel is the fifth field of the note text and is kept as typed, counted from 1:
    // "60,0.5,1,100,2" gives 2, not 1.
    EXPECT_EQ(o.notes[0].channel, 2);
    EXPECT_EQ(o.notes[0].start_s, 0.5);
    ASSERT_EQ(o.automation.size(), 2u);
    EXPECT_EQ(o.automation[0].control, 2);  // sorted by time
    EXPECT_TRUE(o.tempo_flag);
    EXPECT_EQ(o.tempo, 90.0);
    EXPECT_TRUE(o.random_flag);
    // The text is SEED:MAX, so "7:33" gives seed 7 and a longest block of 33.
    EXPECT_EQ(o.random_seed, 7u);
    EXPECT_EQ(o.random_max, 33);
    // ID=FILE is split in two: the four characters become the id, packed by make_os_type, and what
    // follows the equals sign is the path.
    EXPECT_EQ(o.load_chunks[0].id, make_os_type("VTOC"));
    EXPECT_EQ(o.save_chunks[0].path, "b.chk");
    EXPECT_EQ(o.preroll_ticks, 3);
    EXPECT_EQ(o.editor_ticks, 4);
    EXPECT_TRUE(o.concurrent_flag);
    EXPECT_TRUE(o.window_flag);
    EXPECT_TRUE(o.midi_log_in_fails_flag);
    // Without the option the flag stays false, so the true value above comes from --window itself.
    EXPECT_FALSE(host::parse_args({"X.bundle"}).window_flag);
}

TEST(HostOptions, BadCommandLinesAreRefusedWithTheReason)
{
    struct Row
    {
        std::vector<std::string> args;
        // A fragment looked for anywhere in the message, so the text around it may change but
        // these words must stay.
        const char*              reason;
    };
    // Many rows sit just past a limit: key 128, channel 17, zones 0 and 11 around the accepted 1
    // to 10. The value nan needs a reason of its own, because it compares false with everything
    // and a plain "not above 0" test written as value <= 0 would let it through.
    const Row rows[] = {
        {{}, "no bundle"},
        {{"a.bundle", "b.bundle"}, "more than one bundle"},
        {{"a.bundle", "--bogus"}, "unknown option"},
        {{"a.bundle", "--rate"}, "needs a value"},
        {{"a.bundle", "--rate", "48k"}, "not a whole number"},
        {{"a.bundle", "--rate", "0"}, "outside"},
        {{"a.bundle", "--tempo", "0"}, "above 0"},
        {{"a.bundle", "--tempo", "nan"}, "not a finite number"},
        {{"a.bundle", "--tempo", "inf"}, "not a finite number"},
        {{"a.bundle", "--note", "60,0,1,100"}, "KEY,START,LEN,VEL,CH"},
        {{"a.bundle", "--note", "128,0,1,100,1"}, "outside"},
        {{"a.bundle", "--note", "60,0,1,100,17"}, "outside"},
        {{"a.bundle", "--note", "60,-1,1,100,1"}, "time outside"},
        {{"a.bundle", "--auto", "1,0"}, "CTRL,TIME,VALUE"},
        {{"a.bundle", "--save-chunk", "VTO=x"}, "four characters"},
        {{"a.bundle", "--save-chunk", "VTOC"}, "ID=FILE"},
        {{"a.bundle", "--mode", "fast"}, "offline or concurrent"},
        {{"a.bundle", "--block", "0"}, "outside"},
        {{"a.bundle", "--out", ""}, "--out: empty path"},
        {{"a.bundle", "--zone", "0"}, "outside"},
        {{"a.bundle", "--zone", "11"}, "outside"},
        {{"a.bundle", "--zone", "on"}, "not a whole number"},
        {{"a.bundle", "--program", "-1"}, "outside"},
        {{"a.bundle", "--bank", ""}, "--bank: empty name"},
    };
    for (const Row& r : rows)
    {
        try
        {
            // The line after this call runs only if the bad command line was accepted. An
            // exception of another type is not caught here and fails the test.
            host::parse_args(r.args);
            ADD_FAILURE() << "accepted: " << r.reason;
        }
        catch (const UsageError& e)
        {
            EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
        }
    }
}

// --zone counts the zones as the editor's ZONE display does, from 1; the state keeps the octave.
TEST(HostOptions, ZoneIsNumberedAsTheEditorShowsIt)
{
    // Goes through a whole command line, so what is compared is the number parse_args stores, not
    // the text.
    const auto zone_of = [](const char* txt_0) {
        return host::parse_args({"a.bundle", "--zone", txt_0}).zone;
    };
    // The stored octave is the typed number less one, and its first key is twelve times that: "4"
    // is stored as 3, first key 36.
    EXPECT_EQ(zone_of("1"), 0);   // keys 0-11
    EXPECT_EQ(zone_of("4"), 3);   // keys 36-47, the plug-in's default, shown as "4"
    EXPECT_EQ(zone_of("10"), 9);  // keys 108-119
    // The word "off" is accepted beside the numbers and has a value of its own; "on" is refused in
    // the table above.
    EXPECT_EQ(zone_of("off"), HostOptions::ZONE_OFF);
}

TEST(BlockSchedule, RandomLengthsRepeatForASeedAndIncludeZeroOneAndOdd)
{
    // Two schedules with the same seed and maximum must stay in step over all the draws below.
    auto          a = host::BlockSchedule::random(99, 64);
    auto          b = host::BlockSchedule::random(99, 64);
    std::set<int> seen;
    // The seed is fixed, so the lengths collected do not change between runs, and 400 draws are
    // many against the 65 possible values 0 to 64.
    for (int i = 0; i < 400; ++i)
    {
        const int len = a.next();
        EXPECT_EQ(len, b.next());
        EXPECT_GE(len, 0);
        EXPECT_LE(len, 64);
        seen.insert(len);
    }
    EXPECT_TRUE(seen.count(0));
    EXPECT_TRUE(seen.count(1));
    // Length 1 is odd too but has its own check above, so it does not count here.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 1 && v % 2 == 1; }));
    auto c       = host::BlockSchedule::random(100, 64);
    bool differs = false;
    // A fresh schedule is needed because the first two have already moved on by 400 draws.
    auto d       = host::BlockSchedule::random(99, 64);
    // One differing pair is enough, as two seeds may give equal lengths now and then. Both
    // schedules advance on each pass, since |= does not skip its right side.
    for (int i = 0; i < 50; ++i) { differs |= (c.next() != d.next()); }
    EXPECT_TRUE(differs);
}

TEST(MakePackets, LongSystemExclusiveIsCutIntoPackets)
{
    std::vector<uint8_t> sysex(600, 0x11);
    sysex.front() = 0xF0;
    sysex.back()  = 0xF7;
    // At a rate of 1000 the time 0.5 s becomes frame 500 and 0.25 s frame 250. The packets keep
    // the order of the messages given, not of their frames, so the earlier note comes out last.
    const auto p  = host::make_packets({{0.5, sysex}, {0.25, {0x90, 60, 1}}}, 1000);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].frame, 500);
    EXPECT_EQ(p[0].packet.mLength, 256u);
    EXPECT_EQ(p[0].packet.mData[0], 0xF0);
    // 600 bytes make packets of 256, 256 and 88, and byte 87 of the third is byte 599 of the
    // message, its closing 0xF7.
    EXPECT_EQ(p[2].packet.mLength, 88u);
    EXPECT_EQ(p[2].packet.mData[87], 0xF7);
    EXPECT_EQ(p[3].frame, 250);
}

TEST(ChunkRecord, LengthMustMatchTheSizeField)
{
    std::vector<uint8_t> rec(60, 0);
    int32_t              size = 60;
    // The size field is the first four bytes of the record, in the machine's own byte order, and
    // counts the whole record with the field included.
    std::memcpy(rec.data(), &size, 4);
    EXPECT_NO_THROW(host::check_chunk_record(rec, "r"));
    // One too few, one too many, zero and a negative size, while the record keeps its 60 bytes.
    for (int32_t lie : {59, 61, 0, -60})
    {
        std::memcpy(rec.data(), &lie, 4);
        EXPECT_THROW(host::check_chunk_record(rec, "r"), host::HostError) << lie;
    }
    // Twenty zero bytes hold a size of 0, which does not match their length either.
    EXPECT_THROW(host::check_chunk_record(std::vector<uint8_t>(20, 0), "r"), host::HostError);
}

TEST(PlugInModule, SharedObjectPathFollowsTheBundleName)
{
    // The slash at the end is dropped, and the bundle's name without its suffix names the shared
    // object.
    EXPECT_EQ(host::PlugInModule::so_path_of("/x/TessaronVX.bundle/"),
              "/x/TessaronVX.bundle/Contents/Linux-x86_64/TessaronVX.so");
    EXPECT_THROW(host::PlugInModule::so_path_of("/x/TessaronVX"), host::HostError);
    // With nothing before the suffix there would be no name for the shared object.
    EXPECT_THROW(host::PlugInModule::so_path_of(".bundle"), host::HostError);
}

}  // namespace

// Options the mode chosen never reads are refused, naming the first of them.
TEST(HostOptions, OptionsThatWouldDoNothingAreRefused)
{
    struct Row
    {
        std::vector<std::string> args;
        const char*              reason;  // nullptr: accepted
    };
    const Row rows[] = {
        {{"a.bundle"}, nullptr},
        {{"a.bundle", "--list"}, nullptr},
        {{"a.bundle", "--out", "x.wav", "--note", "60,0,1,100,1", "--save-chunk", "VTOC=s"},
         nullptr},
        {{"a.bundle", "--window", "--rate", "44100", "--block", "64", "--preroll", "2"}, nullptr},
        // The editor opens on a restored state, as a host reopens a project.
        {{"a.bundle", "--window", "--load-chunk", "VTOC=s", "--bank", "static_presets", "--program",
          "4", "--zone", "3"},
         nullptr},
        // The option missing is named first.
        {{"a.bundle", "--save-chunk", "VTOC=s"},
         "no --out given: nothing is rendered, so --save-chunk does nothing"},
        {{"a.bundle", "--note", "60,0,1,100,1"},
         "no --out given: nothing is rendered, so --note does nothing"},
        {{"a.bundle", "--type", "msRT"}, "no --out given: nothing is rendered, so --type does"},
        {{"a.bundle", "--list", "--out", "x.wav"}, "--out does nothing with --list"},
        {{"a.bundle", "--window", "--out", "x.wav"}, "--out does nothing with --window"},
        // The window session plays notes of its render command only.
        {{"a.bundle", "--window", "--midi", "s.mid"}, "--midi does nothing with --window"},
        {{"a.bundle", "--window", "--note", "60,0,1,100,1"}, "--note does nothing with --window"},
    };
    for (const Row& r : rows)
    {
        // Parsed outside the try block: each row is well formed, so a UsageError thrown here fails
        // the test instead of passing for the refusal expected below.
        const host::HostOptions opt = host::parse_args(r.args);
        if (r.reason == nullptr)
        {
            EXPECT_NO_THROW(host::check_option_use(opt)) << r.args.back();
            continue;
        }
        try
        {
            host::check_option_use(opt);
            ADD_FAILURE() << "accepted: " << r.reason;
        }
        catch (const UsageError& e)
        {
            // rfind with position 0 matches only at the start of the message, so the option named
            // first is checked, while a reason may be cut short, as the one for --type is.
            EXPECT_EQ(std::string(e.what()).rfind(r.reason, 0), 0u) << e.what();
        }
    }
}
