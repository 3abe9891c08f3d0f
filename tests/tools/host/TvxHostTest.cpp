// tvx-host driven as a program, with the test plug-in built beside these tests.
#include "HostSession.h"
#include "WavFile.h"

#include "SmfBytes.h"
#include "SongFiles.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tvx_host_test
{
namespace
{

constexpr int RATE = 48000;

using RunResult = tvx::test::ProgramResult;

std::string at_frame(int frame) { return std::to_string(double(frame) / RATE); }

class TvxHostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _state_dir = _dir.get_path() + "/state";
        ASSERT_EQ(::mkdir(_state_dir.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((_state_dir + "/log").c_str(), 0700), 0);
    }

    std::string path(const std::string& name) const { return _dir.get_path() + "/" + name; }

    RunResult run(std::vector<std::string> args, const std::vector<std::string>& extra_env = {})
    {
        args.insert(args.begin(), TVX_HOST_EXE);
        args.insert(args.begin() + 1, TVX_TEST_SYNTH_BUNDLE);
        std::vector<std::string> env = {"XDG_STATE_HOME=" + _state_dir};
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        return tvx::test::run_program(args, _dir.get_path(), env);
    }

    // Renders and answers the output's first channel; any failure fails the test.
    std::vector<float> render(const std::string& name, std::vector<std::string> args)
    {
        args.insert(args.end(), {"--out", path(name)});
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) { return {}; }
        const host::AudioData d = host::read_audio_file(path(name));
        EXPECT_EQ(d.sample_rate, RATE);
        EXPECT_EQ(d.chn_arr.size(), 2u);
        EXPECT_EQ(d.chn_arr[0], d.chn_arr[1]);
        return d.chn_arr[0];
    }

    // The test plug-in's status chunk, saved after a render.
    std::string status(std::vector<std::string> args)
    {
        args.insert(args.end(),
                    {"--out", path("status.wav"), "--save-chunk", "STAT=" + path("stat.chk")});
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string rec = tvx::test::read_file(path("stat.chk"));
        return rec.size() > 56 ? std::string(rec.c_str() + 56) : std::string();
    }

    static int first_sound(const std::vector<float>& s)
    {
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != 0.f) { return int(i); }
        }
        return -1;
    }

    tvx::test::TempDir _dir{"tvx_host_test"};
    std::string        _state_dir;
};

TEST_F(TvxHostFixture, ListsTheGroupAndItsTypes)
{
    const RunResult r = run({"--list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Group: TestSynth, version 7, maker Testmakers ('Tstm')\n"
                     "Type 0: 'tsMS' TestSynth, inputs 1, outputs 2\n"
                     "Type 1: 'tsSS' TestSynth, inputs 2, outputs 2\n");
}

struct ScheduleCase
{
    const char*              name;
    std::vector<std::string> args;
};

class TvxHostSchedule : public TvxHostFixture, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(TvxHostSchedule, NoteStartsAtExactlyItsFrame)
{
    const int                frame = 300;  // inside the first 512-sample block
    std::vector<std::string> args  = GetParam().args;
    args.insert(args.end(),
                {"--note", "69," + at_frame(frame) + ",0.01,127,1", "--length", "0.02"});
    const std::vector<float> out = render("note.wav", args);
    ASSERT_EQ(out.size(), size_t(RATE * 0.02));
    EXPECT_EQ(first_sound(out), frame);
    // Whatever the host's blocks, the plug-in renders the same samples.
    const std::vector<float> ref =
        render("ref.wav", {"--block", "512", "--note", "69," + at_frame(frame) + ",0.01,127,1",
                           "--length", "0.02"});
    EXPECT_EQ(out, ref);
}

INSTANTIATE_TEST_SUITE_P(
    Host, TvxHostSchedule,
    ::testing::Values(ScheduleCase{"Fixed256", {"--block", "256"}},
                      ScheduleCase{"SingleSamples", {"--block", "1"}},
                      ScheduleCase{"Odd", {"--block", "37"}},
                      ScheduleCase{"RandomWithEmptyBlocks", {"--random-blocks", "5:64"}},
                      ScheduleCase{"RandomShort", {"--random-blocks", "11:3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TvxHostFixture, AutomationTakesEffectAtTheNextBlock)
{
    // Bypass on at frame 300, inside the block [256, 512): the block plays on, the next is bypassed
    // (its silent input copied through).
    const std::vector<float> out =
        render("auto.wav", {"--block", "256", "--note", "69,0,1,127,1", "--length", "0.02",
                            "--auto", "1," + at_frame(300) + ",1"});
    ASSERT_GT(out.size(), 600u);
    EXPECT_NE(out[400], 0.f);
    EXPECT_NE(out[511], 0.f);
    for (size_t i = 512; i < out.size(); ++i) { ASSERT_EQ(out[i], 0.f) << i; }
}

// The summary gives the frames and blocks, the peak of the file written, the audio seconds
// rendered and the process's CPU seconds for the render.
TEST_F(TvxHostFixture, SummaryGivesPeakAudioSecondsAndCpuSeconds)
{
    const RunResult r = run({"--note", "69,0,1,127,1", "--length", "0.25", "--out", path("p.wav")});
    ASSERT_EQ(r.code, 0) << r.err;
    const host::AudioData d    = host::read_audio_file(path("p.wav"));
    float                 peak = 0.f;
    for (const auto& chn : d.chn_arr)
    {
        for (float v : chn) { peak = std::max(peak, std::fabs(v)); }
    }
    ASSERT_GT(peak, 0.f);
    char line[96];
    std::snprintf(line, sizeof(line), "Peak %.6f (%.2f dBFS)\n", double(peak),
                  20 * std::log10(double(peak)));
    EXPECT_NE(r.out.find("Rendered 12000 frames in 24 blocks to " + path("p.wav") + "\n" + line +
                         "Rendered audio: 0.250 s, process CPU time: "),
              std::string::npos)
        << r.out;
    const RunResult silent = run({"--length", "0.01", "--out", path("s.wav")});
    EXPECT_NE(silent.out.find("Peak 0 (silence)\nRendered audio: 0.010 s"), std::string::npos)
        << silent.out;
}

TEST_F(TvxHostFixture, SavedChunkRestoredIntoAFreshInstanceRendersTheSameFile)
{
    const std::vector<std::string> notes = {
        "--note", "60,0,0.05,100,1", "--note", "67,0.01,0.05,90,1", "--length", "0.1"};
    std::vector<std::string> a = notes;
    a.insert(a.end(), {"--auto", "2,0,0.25", "--save-chunk", "TGAN=" + path("gain.chk")});
    const std::vector<float> first = render("a.wav", a);
    std::vector<std::string> b     = notes;
    b.insert(b.end(), {"--load-chunk", "TGAN=" + path("gain.chk")});
    const std::vector<float> restored = render("b.wav", b);
    const std::vector<float> plain    = render("c.wav", notes);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(restored, first);
    EXPECT_NE(plain, first);  // the chunk did change something
    EXPECT_EQ(tvx::test::read_file(path("gain.chk")).size(), 60u);
}

TEST_F(TvxHostFixture, ChunkFileWhoseLengthDisagreesIsRefused)
{
    render("x.wav", {"--length", "0.01", "--save-chunk", "TGAN=" + path("gain.chk")});
    std::string rec = tvx::test::read_file(path("gain.chk"));
    ASSERT_EQ(rec.size(), 60u);
    tvx::test::write_file(path("long.chk"), rec + "junk");
    tvx::test::write_file(path("short.chk"), rec.substr(0, 58));
    for (const char* name : {"long.chk", "short.chk"})
    {
        const RunResult r =
            run({"--length", "0.01", "--out", path("y.wav"), "--load-chunk", "TGAN=" + path(name)});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_NE(r.err.find("disagrees with its size field"), std::string::npos) << r.err;
    }
    const RunResult r = run(
        {"--length", "0.01", "--out", path("y.wav"), "--load-chunk", "ABCD=" + path("gain.chk")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("restoring chunk 'ABCD'"), std::string::npos) << r.err;
}

TEST_F(TvxHostFixture, StatusShowsTicksTempoAndBundle)
{
    const std::string s = status({"--preroll", "4", "--length", "0.5", "--tempo", "90"});
    EXPECT_NE(s.find("ticks=34 "), std::string::npos) << s;  // 4 before, 30 during half a second
    EXPECT_NE(s.find("tempo=90.000"), std::string::npos) << s;
    EXPECT_NE(s.find("direct=2"), std::string::npos) << s;
    char* real = ::realpath(TVX_TEST_SYNTH_BUNDLE, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_NE(s.find(std::string("bundle=") + real), std::string::npos) << s;
    std::free(real);
    const std::string no_tempo = status({"--preroll", "0", "--length", "0.1"});
    EXPECT_NE(no_tempo.find("ticks=6 tempo=0.000"), std::string::npos) << no_tempo;
}

TEST_F(TvxHostFixture, RefusedMidiLogInDeliversNothing)
{
    const std::vector<std::string> args    = {"--note", "69,0,0.05,127,1", "--length", "0.06"};
    std::vector<std::string>       refused = args;
    refused.push_back("--midi-log-in-fails");
    const std::vector<float> out = render("r.wav", refused);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(first_sound(out), -1);
    EXPECT_NE(status(refused).find("packets=0 sysex=0 nodes=0"), std::string::npos);
    EXPECT_NE(status(args).find("packets=2 sysex=0 nodes=1"), std::string::npos);
}

TEST_F(TvxHostFixture, StandardMidiFileIsPlayedWithItsTempoMap)
{
    // 96 ticks per quarter; 60 BPM from the start: a quarter lasts one second.
    const std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x30,
                                        0xF0, 0x03, 0x01, 0x02, 0xF7,  // sysex at 0.5 s
                                        0x30, 0x90, 69,   100,         // note at 1 s
                                        0x18, 0x80, 69,   0,    0x00, 0xFF, 0x2F, 0x00};
    const auto                 smf   = tvx::test::smf_bytes(0, 96, {track});
    tvx::test::write_file(path("song.mid"), std::string(smf.begin(), smf.end()));
    const std::vector<float> out = render("smf.wav", {"--midi", path("song.mid"), "--tail", "0.1"});
    EXPECT_EQ(first_sound(out), RATE);
    EXPECT_EQ(out.size(), size_t(RATE * 1.35));
    EXPECT_NE(status({"--midi", path("song.mid")}).find("packets=3 sysex=4"), std::string::npos);

    tvx::test::write_file(path("bad.mid"), std::string(smf.begin(), smf.end() - 3));
    const RunResult r = run({"--midi", path("bad.mid"), "--out", path("bad.wav")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("MIDI file:"), std::string::npos) << r.err;
}

// Without --tempo, a song's tempo map is the host's tempo: the plug-in, which asks at its idle
// ticks, hears each tempo from the first tick at or after the change's frame.
TEST_F(TvxHostFixture, SongTempoMapIsTheHostsTempo)
{
    // 96 ticks per quarter: 60 BPM for the first second, then 150 BPM.
    const std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 60 BPM
                                        0x00, 0x90, 69,   100,                     // note at 0
                                        0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80,  // 150 BPM at 1 s
                                        0x00, 0x80, 69,   0,    0x00, 0xFF, 0x2F, 0x00};
    const auto                 smf   = tvx::test::smf_bytes(0, 96, {track});
    tvx::test::write_file(path("tempo.mid"), std::string(smf.begin(), smf.end()));
    // Ticks every 800 frames: the one at 48000 is the first at or after the change.
    const std::string before = status({"--midi", path("tempo.mid"), "--length", at_frame(47999)});
    EXPECT_NE(before.find("tempo=60.000"), std::string::npos) << before;
    EXPECT_NE(before.find("direct=2"), std::string::npos) << before;
    const std::string after = status({"--midi", path("tempo.mid"), "--length", at_frame(48000)});
    EXPECT_NE(after.find("tempo=150.000"), std::string::npos) << after;
    // The command line's tempo holds over the file's.
    const std::string forced = status({"--midi", path("tempo.mid"), "--tempo", "90"});
    EXPECT_NE(forced.find("tempo=90.000"), std::string::npos) << forced;
    // A file without tempo events plays at 120, the format's default.
    const std::vector<uint8_t> plain = {0x00, 0x90, 69,   100,  0x60, 0x80,
                                        69,   0,    0x00, 0xFF, 0x2F, 0x00};
    const auto                 smf2  = tvx::test::smf_bytes(0, 96, {plain});
    tvx::test::write_file(path("plain.mid"), std::string(smf2.begin(), smf2.end()));
    const std::string dflt = status({"--midi", path("plain.mid")});
    EXPECT_NE(dflt.find("tempo=120.000"), std::string::npos) << dflt;
}

// A file can put events further off than a frame count holds (16.8 s a quarter, one tick to the
// quarter and 12000 of the longest delta times: 5e13 s, 1e19 frames at 192 kHz): they never
// come, neither the note nor the tempo, where a frame number that overflowed put them at the
// start.
TEST_F(TvxHostFixture, EventsBeyondEveryFrameNeverCome)
{
    std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};  // 3.576 BPM
    for (int i = 0; i < 12000; ++i)
    {
        track.insert(track.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xF7, 0x00});  // nothing, later
    }
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80,  // 150 BPM
                               0x00, 0x90, 69,   100,  0x00, 0xFF, 0x2F, 0x00});
    const auto smf = tvx::test::smf_bytes(0, 1, {track});
    tvx::test::write_file(path("far.mid"), std::string(smf.begin(), smf.end()));
    const std::string s =
        status({"--midi", path("far.mid"), "--rate", "192000", "--length", "0.05"});
    EXPECT_NE(s.find("tempo=3.576 packets=0 "), std::string::npos) << s;
}

// By default the render goes on after the last event until the output has stayed silent for
// 0.1 s, and no longer than 30 s; --tail gives an exact length.
TEST_F(TvxHostFixture, DefaultTailEndsOnceTheOutputIsSilent)
{
    // The test plug-in's notes stop dead at their note off (0.1 s): 0.1 s of silence follows.
    const std::vector<float> quick = render("quick.wav", {"--note", "69,0,0.1,100,1"});
    EXPECT_EQ(quick.size(), size_t(RATE * 0.2));
    EXPECT_EQ(render("exact.wav", {"--note", "69,0,0.1,100,1", "--tail", "0.5"}).size(),
              size_t(RATE * 0.6));
    // The frames wait for their length beside the output, not in $TMPDIR (small, or in memory).
    const RunResult beside = run({"--note", "69,0,0.1,100,1", "--out", path("beside.wav")},
                                 {"TMPDIR=" + path("no-such-folder")});
    EXPECT_EQ(beside.code, 0) << beside.err;
    EXPECT_EQ(host::read_audio_file(path("beside.wav")).nbr_frames, int64_t(RATE * 0.2));
    for (const char* mode : {"offline", "concurrent"})
    {
        // A note that is never released sounds on: the tail stops at its limit.
        const std::vector<uint8_t> track = {0x00, 0x90, 69, 100, 0x00, 0xFF, 0x2F, 0x00};
        const auto                 smf   = tvx::test::smf_bytes(0, 96, {track});
        tvx::test::write_file(path("held.mid"), std::string(smf.begin(), smf.end()));
        const RunResult r = run({"--rate", "8000", "--midi", path("held.mid"), "--mode", mode,
                                 "--out", path("held.wav")});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(host::read_audio_file(path("held.wav")).nbr_frames, 8000 * 30) << mode;
    }
}

TEST_F(TvxHostFixture, BypassedStereoTypeCopiesItsInputFile)
{
    host::AudioData in;
    in.sample_rate = RATE;
    in.nbr_frames  = 1000;
    in.chn_arr.assign(2, std::vector<float>(1000));
    for (int i = 0; i < 1000; ++i)
    {
        in.chn_arr[0][size_t(i)] = float(std::sin(i * 0.01));
        in.chn_arr[1][size_t(i)] = float(i) / 1000.f;
    }
    host::write_wav_float(path("in.wav"), in);
    const RunResult r =
        run({"--type", "tsSS", "--in", path("in.wav"), "--auto", "1,0,1", "--length",
             at_frame(1000), "--random-blocks", "3:50", "--out", path("thru.wav")});
    ASSERT_EQ(r.code, 0) << r.err;
    const host::AudioData out = host::read_audio_file(path("thru.wav"));
    EXPECT_EQ(out.chn_arr, in.chn_arr);
}

TEST_F(TvxHostFixture, FailuresGiveAClearMessageAndAnErrorCode)
{
    struct Row
    {
        const char*              name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char*              message;
    };
    const Row rows[] = {
        {"RenderThrows",
         {"--note", "0,0.001,0.01,100,1", "--length", "0.05"},
         {},
         "render failed at frame"},
        {"InstanceRefused",
         {"--rate", "4000", "--length", "0.05"},
         {},
         "refused an instance of 'tsMS' at 4000 Hz (plug-in code -20020): a sample rate of 4000 Hz "
         "is not supported (8000 to 384000 Hz)"},
        {"LoadRefused",
         {"--length", "0.05"},
         {"TVX_TEST_SYNTH_REFUSE_LOAD=1"},
         "loading the plug-in failed"},
        {"UnknownType", {"--type", "zzzz"}, {}, "no effect type 'zzzz'"},
        {"MissingInput", {"--in", "/nonexistent.wav"}, {}, "cannot read audio file"},
        {"MissingMidi",
         {"--midi", "/nonexistent.mid"},
         {},
         "cannot open /nonexistent.mid: No such file or directory"},
        {"MidiFolder", {"--midi", "FOLDER"}, {}, "/a_folder.mid: it is a folder"},
        {"InputRate", {"--in", "RATE"}, {}, "is at 44100 Hz"},
        {"NoEditorView",
         {"--editor", "2", "--length", "0.05"},
         {},
         "attaching the editor failed (plug-in code -20003)"},
    };
    host::AudioData wrong_rate;
    wrong_rate.sample_rate = 44100;
    wrong_rate.nbr_frames  = 10;
    wrong_rate.chn_arr.assign(1, std::vector<float>(10));
    host::write_wav_float(path("r44.wav"), wrong_rate);
    ASSERT_EQ(::mkdir(path("a_folder.mid").c_str(), 0700), 0);
    for (const Row& row : rows)
    {
        std::vector<std::string> args = row.args;
        for (auto& a : args)
        {
            if (a == "RATE") { a = path("r44.wav"); }
            if (a == "FOLDER") { a = path("a_folder.mid"); }
        }
        args.insert(args.end(), {"--out", path("fail.wav")});
        const RunResult r = run(args, row.env);
        EXPECT_EQ(r.code, 1) << row.name;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.name << ": " << r.err;
        if (std::string(row.name) == "RenderThrows")
        {
            // The plug-in's own log names the call that failed and what escaped.
            EXPECT_NE(tvx::test::read_file(_state_dir + "/log/TestSynth.log")
                          .find("rtas entry render : test synth: key 0 played"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(run({"--bogus"}).code, 2);
}

// A chunk the plug-in answers but could not read is reported and nothing is rendered; one it
// takes, whole or with bytes it passes over, is restored silently.
TEST_F(TvxHostFixture, RefusedRestoreIsReportedAndAcceptedOnesStaySilent)
{
    ASSERT_EQ(
        run({"--length", "0.01", "--out", path("a.wav"), "--save-chunk", "TGAN=" + path("g.chk")})
            .code,
        0);
    const std::string saved = tvx::test::read_file(path("g.chk"));
    ASSERT_EQ(saved.size(), 60u);
    struct Row
    {
        const char* name;
        size_t      len;
        bool        refused_flag;
    };
    const Row rows[] = {
        {"AsSaved", 60, false},
        {"BytesPassedOver", 68, false},
        {"TooShortForTheGain", 58, true},
    };
    for (const Row& row : rows)
    {
        std::string   rec  = saved;
        const int32_t size = int32_t(row.len);
        rec.resize(row.len, '\x5A');
        std::memcpy(rec.data(), &size, 4);
        tvx::test::write_file(path("in.chk"), rec);
        std::filesystem::remove(path("out.wav"));
        const RunResult r = run({"--load-chunk", "TGAN=" + path("in.chk"), "--length", "0.01",
                                 "--out", path("out.wav")});
        EXPECT_EQ(r.code, row.refused_flag ? 1 : 0) << row.name;
        EXPECT_EQ(r.err, row.refused_flag ? "tvx-host: the plug-in refused the state in " +
                                                path("in.chk") + " (chunk 'TGAN')\n"
                                          : "")
            << row.name;
        EXPECT_EQ(std::filesystem::exists(path("out.wav")), !row.refused_flag) << row.name;
    }
}

// After a render tvx-host names the samples the instance played without and exits with 3, the
// WAV written all the same; --allow-missing-samples makes them warnings. Key 2 makes the test
// plug-in miss a sample, key 3 makes it unable to say.
TEST_F(TvxHostFixture, MissingSamplesAreNamedAndFailTheRunUnlessAllowed)
{
    const std::string missing_line = "sample did not load: Test Organ.wav (oscillator 1)\n";
    const std::string failure_end =
        "tvx-host: the instance played without 1 sample; " + path("out.wav") +
        " holds what it played (--allow-missing-samples accepts this)\n";
    struct Row
    {
        const char*              name;
        std::vector<std::string> args;
        int                      code;
        std::string              err;
    };
    const Row rows[] = {
        {"AllLoaded", {"--note", "60,0,0.01,100,1"}, 0, ""},
        {"OneMissing", {"--note", "2,0,0.01,100,1"}, 3, "tvx-host: " + missing_line + failure_end},
        {"OneMissingConcurrent",
         {"--note", "2,0,0.01,100,1", "--mode", "concurrent"},
         3,
         "tvx-host: " + missing_line + failure_end},
        {"Allowed",
         {"--note", "2,0,0.01,100,1", "--allow-missing-samples"},
         0,
         "tvx-host: warning: " + missing_line},
        {"NameWithAControlSequence",
         {"--note", "4,0,0.01,100,1", "--allow-missing-samples"},
         0,
         "tvx-host: warning: sample did not load: Red?[31m.wav (oscillator 2)\n"},
        {"CannotSay",
         {"--note", "3,0,0.01,100,1"},
         0,
         "tvx-host: warning: the plug-in cannot say whether its samples loaded: it does not keep "
         "track of them\n"},
    };
    for (const Row& row : rows)
    {
        std::filesystem::remove(path("out.wav"));
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--length", "0.05", "--out", path("out.wav")});
        const RunResult r = run(args);
        EXPECT_EQ(r.code, row.code) << row.name << ": " << r.err;
        EXPECT_EQ(r.err, row.err) << row.name;
        EXPECT_NE(r.out.find("Rendered 2400 frames"), std::string::npos) << row.name;
        EXPECT_TRUE(std::filesystem::exists(path("out.wav"))) << row.name;
    }
    // Nothing is rendered without --out, so the option would do nothing.
    EXPECT_EQ(run({"--allow-missing-samples"}).code, 2);
    EXPECT_EQ(run({"--list", "--allow-missing-samples"}).code, 2);
}

// Options that the chosen mode never reads are refused with one line.
TEST_F(TvxHostFixture, OptionsThatWouldDoNothingAreRefused)
{
    const RunResult chunk = run({"--save-chunk", "TGAN=" + path("g.chk")});
    EXPECT_EQ(chunk.code, 2);
    EXPECT_EQ(chunk.err,
              "tvx-host: no --out given: nothing is rendered, so --save-chunk does nothing "
              "(tvx-host --help lists the options)\n");
    const RunResult empty = run({"--out", "", "--length", "0.01"});
    EXPECT_EQ(empty.code, 2);
    EXPECT_EQ(empty.err, "tvx-host: --out: empty path (tvx-host --help lists the options)\n");
    EXPECT_EQ(run({"--note", "60,0,0.1,100,1"}).code, 2);
    EXPECT_FALSE(std::filesystem::exists(path("g.chk")));
}

// What --out and --save-chunk name decides how they are written: a file is replaced whole, a
// link is written through, a device is written directly.
class TvxHostOutput : public TvxHostFixture
{
protected:
    bool is_kind(const std::string& name, mode_t kind) const
    {
        struct stat st
        {
        };
        return ::lstat(path(name).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
    }
    // Nothing a failed or finished run leaves behind: temporary files beside the outputs.
    std::vector<std::string> litter() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(_dir.get_path()))
        {
            if (e.path().filename().string().find(".tmp") != std::string::npos)
            {
                found.push_back(e.path().filename().string());
            }
        }
        return found;
    }
};

TEST_F(TvxHostOutput, SymlinksAreWrittenThroughAndStayLinks)
{
    tvx::test::write_file(path("target.wav"), "old");
    ASSERT_EQ(::symlink("target.wav", path("link.wav").c_str()), 0);  // to a file, relative
    ASSERT_EQ(::symlink(path("gain.chk").c_str(), path("chunk").c_str()), 0);  // to nothing yet
    const RunResult r = run({"--length", at_frame(480), "--out", path("link.wav"), "--save-chunk",
                             "TGAN=" + path("chunk")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(is_kind("link.wav", S_IFLNK));
    EXPECT_TRUE(is_kind("chunk", S_IFLNK));
    EXPECT_EQ(host::read_audio_file(path("target.wav")).nbr_frames, 480);
    EXPECT_EQ(tvx::test::read_file(path("gain.chk")).size(), 60u);
    EXPECT_TRUE(litter().empty());
}

TEST_F(TvxHostOutput, DevicesAreWrittenDirectlyAndKept)
{
    if (!tvx::test::make_device_node(path("null"), 1, 3) ||
        !tvx::test::make_device_node(path("full"), 1, 7))
    {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    const RunResult ok =
        run({"--length", "0.05", "--out", path("null"), "--save-chunk", "TGAN=" + path("null")});
    EXPECT_EQ(ok.code, 0) << ok.err;
    const RunResult full = run({"--length", "0.05", "--out", path("full")});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "tvx-host: cannot write " + path("full") + ": No space left on device\n");
    const RunResult chunk =
        run({"--length", "0.05", "--out", path("null"), "--save-chunk", "TGAN=" + path("full")});
    EXPECT_EQ(chunk.code, 1);
    EXPECT_EQ(chunk.err, "tvx-host: cannot write " + path("full") + ": No space left on device\n");
    EXPECT_TRUE(is_kind("null", S_IFCHR));
    EXPECT_TRUE(is_kind("full", S_IFCHR));
    EXPECT_TRUE(litter().empty());
}

TEST_F(TvxHostOutput, UnwritableDestinationsAreRefusedBeforeTheRender)
{
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    struct Row
    {
        std::vector<std::string> args;
        std::string              err;
    };
    const Row rows[] = {
        {{"--out", path("folder")}, "cannot write " + path("folder") + ": it is a folder"},
        {{"--out", path("no/x.wav")},
         "cannot write " + path("no/x.wav") + ": the folder " + path("no") + " does not exist"},
        {{"--out", path("x.wav"), "--save-chunk", "TGAN=" + path("folder")},
         "cannot write " + path("folder") + ": it is a folder"},
        // A folder that is there but takes no file: the system's reason.
        {{"--out", "/proc/x.wav"}, "cannot write /proc/x.wav: No such file or directory"},
    };
    for (const Row& row : rows)
    {
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--length", "3600"});  // an hour's render would time the test out
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tvx-host: " + row.err + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path("no")));
    EXPECT_FALSE(std::filesystem::exists(path("x.wav")));
    EXPECT_TRUE(litter().empty());
}

TEST_F(TvxHostOutput, FailedRunKeepsTheOldFileAndLeavesNothingBehind)
{
    tvx::test::write_file(path("out.wav"), "old bytes");
    tvx::test::write_file(path("gain.chk"), "old chunk");
    {
        // A full disk: the second of output (384 kB) does not fit.
        const tvx::test::FileSizeLimit limit(100000);
        const RunResult                r = run({"--length", "1", "--out", path("out.wav")});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tvx-host: cannot write " + path("out.wav") + ": File too large\n");
    }
    // The plug-in fails half-way.
    const RunResult r = run({"--note", "0,0.02,0.01,100,1", "--length", "0.05", "--out",
                             path("out.wav"), "--save-chunk", "TGAN=" + path("gain.chk")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("render failed at frame"), std::string::npos) << r.err;
    EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
    EXPECT_EQ(tvx::test::read_file(path("gain.chk")), "old chunk");
    EXPECT_TRUE(litter().empty());
}

// The render streams: its memory does not depend on its length (a whole 30 s render at 192 kHz
// would hold 66 MB of output and input).
// All outputs of a run are written before any takes an old file's place: a chunk that cannot be
// saved after the render leaves the old WAV as it was.
TEST_F(TvxHostOutput, OutputsArePutInPlaceOnlyWhenAllAreWritten)
{
    tvx::test::write_file(path("out.wav"), "old bytes");
    tvx::test::write_file(path("gain.chk"), "old chunk");
    const RunResult r = run({"--length", "0.01", "--out", path("out.wav"), "--save-chunk",
                             "TGAN=" + path("gain.chk"), "--save-chunk", "ZZZZ=" + path("z.chk")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("saving chunk 'ZZZZ'"), std::string::npos) << r.err;
    EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
    EXPECT_EQ(tvx::test::read_file(path("gain.chk")), "old chunk");
    EXPECT_FALSE(std::filesystem::exists(path("z.chk")));
    EXPECT_TRUE(litter().empty());
}

// SIGINT, SIGTERM or SIGHUP (the terminal closed) during a render: the temporary file goes, the
// old output stays, the program says so and exits with 128 + the signal.
TEST_F(TvxHostOutput, InterruptedRenderLeavesTheOldFileAndNothingElse)
{
    for (const auto& [sig, name] :
         {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}})
    {
        tvx::test::write_file(path("out.wav"), "old bytes");
        // An hour at 8 kHz: interrupted long before its end.
        const RunResult r = tvx::test::run_program_signalled(
            {TVX_HOST_EXE, TVX_TEST_SYNTH_BUNDLE, "--rate", "8000", "--length", "3600", "--out",
             path("out.wav")},
            _dir.get_path(), {"XDG_STATE_HOME=" + _state_dir}, sig,
            [this] { return !litter().empty(); });
        EXPECT_EQ(r.code, 128 + sig) << name;
        EXPECT_EQ(r.err, std::string("tvx-host: the render was interrupted by ") + name +
                             "; no output was written\n");
        EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
        EXPECT_TRUE(litter().empty()) << name;
    }
}

// Ctrl-C (SIGTERM, SIGHUP) while a file is still being read stops the run as it stops a render:
// the file comes through a FIFO whose writer sends a first part and then nothing, so the program
// can only end by taking the signal. The song is read before anything else, a chunk file once
// the plug-in is loaded.
TEST_F(TvxHostOutput, InterruptedWhileReadingAFileLeavesTheOldFile)
{
    struct Case
    {
        std::vector<std::string> args;
        int                      sig;
        const char*              name;
    };
    const std::string       song  = path("song.mid");
    const std::string       chunk = path("gain.chk");
    const std::vector<Case> cases = {
        {{"--midi", song}, SIGINT, "SIGINT"},
        {{"--midi", song}, SIGTERM, "SIGTERM"},
        {{"--midi", song}, SIGHUP, "SIGHUP"},
        {{"--load-chunk", "TGAN=" + chunk, "--length", "0.01"}, SIGINT, "SIGINT"},
    };
    for (const Case& c : cases)
    {
        const std::string&       fifo = c.args[0] == "--midi" ? song : chunk;
        std::vector<std::string> argv = {TVX_HOST_EXE, TVX_TEST_SYNTH_BUNDLE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.insert(argv.end(), {"--out", path("out.wav")});
        tvx::test::write_file(path("out.wav"), "old bytes");
        const RunResult r = tvx::test::run_stopped_while_reading(
            argv, _dir.get_path(), {"XDG_STATE_HOME=" + _state_dir}, c.sig, fifo);
        EXPECT_EQ(r.code, 128 + c.sig) << c.args[0] << ", " << c.name << ": " << r.err;
        EXPECT_EQ(r.err, std::string("tvx-host: the render was interrupted by ") + c.name +
                             "; no output was written\n")
            << c.args[0];
        // The song before anything is said; a chunk file after the listing.
        if (fifo == song) { EXPECT_EQ(r.out, ""); }
        EXPECT_EQ(r.out.find("Rendered"), std::string::npos) << r.out;
        EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
        EXPECT_TRUE(litter().empty()) << c.args[0] << ", " << c.name;
    }
}

// With the default tail the render's length is known only at its end, so the output is made
// then: a run killed before that (SIGKILL cannot be caught) leaves neither it nor the chunk files
// behind, and the old files stay.
TEST_F(TvxHostOutput, KilledRenderWithTheDefaultTailLeavesNoFile)
{
    tvx::test::write_file(path("out.wav"), "old bytes");
    // A note at 3000 s at 8 kHz: killed long before its end, once the spool is open.
    const RunResult r = tvx::test::run_program_signalled(
        {TVX_HOST_EXE, TVX_TEST_SYNTH_BUNDLE, "--rate", "8000", "--note", "60,3000,0.1,100,1",
         "--out", path("out.wav"), "--save-chunk", "TGAN=" + path("gain.chk")},
        _dir.get_path(), {"XDG_STATE_HOME=" + _state_dir}, SIGKILL,
        [](pid_t pid) { return tvx::test::holds_file_open(pid, "/.tvx-host-spool-"); });
    EXPECT_EQ(r.code, 128 + SIGKILL) << r.err;
    EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(path("gain.chk")));
    EXPECT_TRUE(litter().empty());
}

// The default tail spools the output beside it; a disk that fills names the folder, since the
// spool has no name of its own. The old file stays and nothing is left.
TEST_F(TvxHostOutput, SpoolThatCannotGrowNamesItsFolder)
{
    tvx::test::write_file(path("out.wav"), "old bytes");
    const tvx::test::FileSizeLimit limit(100000);  // less than the second of output
    const RunResult                r = run({"--note", "60,1,0.1,100,1", "--out", path("out.wav")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "tvx-host: cannot spool the output in " + _dir.get_path() + ": File too large\n");
    EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
    EXPECT_TRUE(litter().empty());
}

// Options that would override one another are refused with one line, before anything is made.
TEST_F(TvxHostOutput, OptionsThatOverrideOneAnotherAreRefused)
{
    struct Row
    {
        std::vector<std::string> args;
        std::string              reason;
    };
    const Row rows[] = {
        {{"--tail", "1", "--length", "2"},
         "--tail and --length both set the render's length: give one"},
        {{"--zone", "off", "--zone", "5"}, "--zone is given more than once: give it once"},
        {{"--block", "64", "--random-blocks", "3"},
         "--block and --random-blocks both set the block lengths: give one"},
        {{"--rate", "44100", "--rate", "48000"}, "--rate is given more than once: give it once"},
        {{"--out", path("other.wav")}, "--out is given more than once: give it once"},
    };
    for (const Row& row : rows)
    {
        std::vector<std::string> args = {"--out", path("out.wav")};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 2) << row.reason;
        EXPECT_EQ(r.err, "tvx-host: " + row.reason + " (tvx-host --help lists the options)\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.wav")));
    EXPECT_FALSE(std::filesystem::exists(path("other.wav")));
    EXPECT_TRUE(litter().empty());
}

// No command line makes an output replace an input or another output, whatever name leads to
// it: the run is refused with one line and every file stays as it was.
TEST_F(TvxHostOutput, OutputsThatWouldReplaceAnInputAreRefused)
{
    const std::vector<uint8_t> track = {0x00, 0x90, 69,   100,  0x60, 0x80,
                                        69,   0,    0x00, 0xFF, 0x2F, 0x00};
    const auto                 smf   = tvx::test::smf_bytes(0, 96, {track});
    const std::string          song(smf.begin(), smf.end());
    tvx::test::write_file(path("song.mid"), song);
    tvx::test::write_file(path("gain.chk"), "old chunk");
    tvx::test::write_file(path("old.wav"), "old bytes");
    ASSERT_EQ(::symlink("song.mid", path("link.mid").c_str()), 0);
    ASSERT_EQ(::link(path("song.mid").c_str(), path("hard.mid").c_str()), 0);
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    const std::string bundle_file = std::string(TVX_TEST_SYNTH_BUNDLE) + "/Contents/x.wav";
    struct Row
    {
        std::vector<std::string> args;
        std::string              clash;
    };
    const Row rows[] = {
        {{"--midi", path("song.mid"), "--out", path("song.mid")},
         "--out " + path("song.mid") + " would replace --midi " + path("song.mid")},
        {{"--midi", path("song.mid"), "--out", path("link.mid")},
         "--out " + path("link.mid") + " would replace --midi " + path("song.mid")},
        {{"--midi", path("hard.mid"), "--out", path("song.mid")},
         "--out " + path("song.mid") + " would replace --midi " + path("hard.mid")},
        {{"--midi", path("song.mid"), "--out", path("sub/../song.mid")},
         "--out " + path("sub/../song.mid") + " would replace --midi " + path("song.mid")},
        {{"--length", "0.01", "--out", path("new.wav"), "--save-chunk", "TGAN=" + path("new.wav")},
         "--save-chunk " + path("new.wav") + " would replace the output --out " + path("new.wav")},
        {{"--length", "0.01", "--out", path("old.wav"), "--save-chunk",
          "TGAN=" + path("sub/../old.wav")},
         "--save-chunk " + path("sub/../old.wav") + " would replace the output --out " +
             path("old.wav")},
        {{"--length", "0.01", "--load-chunk", "TGAN=" + path("gain.chk"), "--out", path("x.wav"),
          "--save-chunk", "TGAN=" + path("gain.chk")},
         "--save-chunk " + path("gain.chk") + " would replace --load-chunk " + path("gain.chk")},
        {{"--length", "0.01", "--in", path("old.wav"), "--out", path("old.wav")},
         "--out " + path("old.wav") + " would replace --in " + path("old.wav")},
        {{"--length", "0.01", "--bank", path("gain.chk"), "--out", path("gain.chk")},
         "--out " + path("gain.chk") + " would replace --bank " + path("gain.chk")},
        {{"--length", "0.01", "--out", bundle_file},
         "--out " + bundle_file + " would replace a file of the bundle " + TVX_TEST_SYNTH_BUNDLE},
    };
    for (const Row& row : rows)
    {
        const RunResult r = run(row.args);
        EXPECT_EQ(r.code, 2) << row.clash;
        EXPECT_EQ(r.err, "tvx-host: " + row.clash + " (tvx-host --help lists the options)\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tvx::test::read_file(path("song.mid")), song);
    EXPECT_EQ(tvx::test::read_file(path("gain.chk")), "old chunk");
    EXPECT_EQ(tvx::test::read_file(path("old.wav")), "old bytes");
    EXPECT_TRUE(is_kind("link.mid", S_IFLNK));
    EXPECT_FALSE(std::filesystem::exists(path("new.wav")));
    EXPECT_FALSE(std::filesystem::exists(path("x.wav")));
    EXPECT_FALSE(std::filesystem::exists(bundle_file));
    EXPECT_TRUE(litter().empty());
}

TEST_F(TvxHostOutput, MemoryDoesNotGrowWithTheLength)
{
    const RunResult brief = run({"--rate", "192000", "--length", "0.5", "--out", path("a.wav")});
    ASSERT_EQ(brief.code, 0) << brief.err;
    const RunResult longer = run({"--rate", "192000", "--length", "30", "--out", path("b.wav")});
    ASSERT_EQ(longer.code, 0) << longer.err;
    EXPECT_EQ(host::AudioReader(path("b.wav")).get_sample_rate(), 192000);
    EXPECT_EQ(std::filesystem::file_size(path("b.wav")), 58u + 192000u * 30u * 2u * 4u);
    EXPECT_LT(longer.max_rss_kb - brief.max_rss_kb, 16 * 1024)
        << brief.max_rss_kb << " kB, then " << longer.max_rss_kb << " kB";
}

// A song costs tens of bytes a message: a dense recording of 300000 messages (900 kB) takes a
// few MB more than a song of two, where a copy of each message in the packet a plug-in is given
// (264 bytes) would take hundreds.
TEST_F(TvxHostOutput, SongTakesTensOfBytesAMessage)
{
    constexpr size_t NBR_MSG = 300000;
    // From 20 s on, after the render's end: read and kept, never delivered.
    for (const auto& [name, nbr] :
         {std::pair{"brief.mid", size_t(2)}, std::pair{"dense.mid", NBR_MSG}})
    {
        const auto smf = tvx::test::running_status_song(nbr, 96 * 40, 1);
        tvx::test::write_file(path(name), std::string(smf.begin(), smf.end()));
    }
    const RunResult brief =
        run({"--midi", path("brief.mid"), "--length", "0.01", "--out", path("a.wav")});
    ASSERT_EQ(brief.code, 0) << brief.err;
    const RunResult dense =
        run({"--midi", path("dense.mid"), "--length", "0.01", "--out", path("b.wav")});
    ASSERT_EQ(dense.code, 0) << dense.err;
    EXPECT_LT(dense.max_rss_kb - brief.max_rss_kb, long(NBR_MSG * 48 / 1024))
        << brief.max_rss_kb << " kB, then " << dense.max_rss_kb << " kB";
}

// Concurrent mode: MIDI from its own thread, rendering on an audio thread, idle on the main
// thread. Under ThreadSanitizer the program itself is checked for races.
class TvxHostConcurrency : public TvxHostFixture
{
};

TEST_F(TvxHostConcurrency, ConcurrentModeRendersWhatOfflineRenders)
{
    const std::vector<std::string> args = {
        "--random-blocks",   "21:48",  "--note",    "60,0,0.2,100,1", "--note",
        "64,0.05,0.2,100,1", "--auto", "2,0.1,0.3", "--tempo",        "100",
        "--length",          "0.4"};
    std::vector<std::string> conc = args;
    conc.insert(conc.end(), {"--mode", "concurrent"});
    const std::vector<float> offline    = render("off.wav", args);
    const std::vector<float> concurrent = render("conc.wav", conc);
    ASSERT_FALSE(offline.empty());
    EXPECT_EQ(concurrent, offline);
    const std::string s = status(conc);
    EXPECT_NE(s.find("packets=4"), std::string::npos) << s;
    EXPECT_NE(s.find("tempo=100.000"), std::string::npos) << s;
}

}  // namespace

namespace
{

TEST(TestSynthBundle, ExportsOnlyTheEntry)
{
    const std::string so = host::PlugInModule::so_path_of(TVX_TEST_SYNTH_BUNDLE);
    void*             h  = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(h, RTAS_ENTRY_NAME), nullptr);
    // Library and plug-in symbols stay inside: the host cannot reach past the table.
    for (const char* name :
         {"_ZN13CProcessGroup18CreateProcessGroupEv", "_ZN13CProcessGroup15UseResourceFileEv",
          "_Z9p2cstrcpyPcPKh", "_ZN4rtas15get_entry_tableEjPKc"})
    {
        EXPECT_EQ(::dlsym(h, name), nullptr) << name;
    }
    ::dlclose(h);
}

}  // namespace
}  // namespace tvx_host_test
