// The build's programs run as a user runs them: help on request, one clear line per failure,
// nothing left behind by a failed run, nothing made where a folder is missing.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "WavFile.h"
#include "dsprun/ProgramRender.h"
#include "tools/host/SmfBytes.h"
#include "tools/host/SongFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using tvx::test::ProgramResult;

struct Tool
{
    const char* name;
    const char* exe;
    bool        needs_args;  // run bare, it shows its usage and fails
};

const Tool TOOLS[] = {
    {"tvx-host", TVX_HOST_EXE, true},         {"tvx-defaultbank", TVX_DEFAULTBANK_EXE, true},
    {"tvx-audition", TVX_AUDITION_EXE, true}, {"tvx-samplegen", TVX_SAMPLEGEN_EXE, true},
    {"tvx-fontgen", TVX_FONTGEN_EXE, true},   {"tvx-msgboxpics", TVX_MSGBOXPICS_EXE, true},
    {"tvx-midirender", TVX_MIDIRENDER_EXE, true},
    {"tvx-editorpics", TVX_EDITORPICS_EXE, true},
    {"tvx-installerpics", TVX_INSTALLERPICS_EXE, true},
#ifdef TVX_REPLAY_EXE
    {"replay_utf8", TVX_REPLAY_EXE, true},
#endif
};

int nbr_lines(const std::string& txt) { return int(std::count(txt.begin(), txt.end(), '\n')); }

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) { names.push_back(e.path().filename()); }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs with a private temporary folder, so that scratch folders left behind would show.
class ToolCommand : public ::testing::Test
{
protected:
    void SetUp() override { fs::create_directory(_tmp); }

    std::string   path(const std::string& name) const { return _dir.get_path() + "/" + name; }
    ProgramResult run(const char* exe, std::vector<std::string> args)
    {
        args.insert(args.begin(), exe);
        return tvx::test::run_program(args, _dir.get_path(),
                                      {"TMPDIR=" + _tmp, "XDG_STATE_HOME=" + _tmp + "/state"});
    }
    // tvx-host with the product's bundle and the build's factory samples, everything it keeps in
    // folders of the test.
    ProgramResult run_host(std::vector<std::string> args)
    {
        for (const char* sub : {"lib/Vantrel/TessaronVX", "config", "cache", "home", "plugins"})
        {
            fs::create_directories(path(sub));
        }
        if (!fs::exists(path("lib/Vantrel/TessaronVX/samples")))
        {
            fs::create_directory_symlink(TVX_LOCAL_SAMPLE_DIR,
                                         path("lib/Vantrel/TessaronVX/samples"));
        }
        args.insert(args.begin(), {TVX_HOST_EXE, TVX_BUNDLE_DIR});
        return tvx::test::run_program(args, _dir.get_path(),
                                      {"TMPDIR=" + _tmp, "XDG_STATE_HOME=" + _tmp + "/state",
                                       "XDG_CONFIG_HOME=" + path("config"),
                                       "XDG_CACHE_HOME=" + path("cache"), "HOME=" + path("home"),
                                       "TVX_LOCAL_LIBRARY=" + path("lib"),
                                       "TVX_LOCAL_PLUGINS=" + path("plugins")});
    }
    // A failure: exit code 1, one line (the program's name first): exactly the line expected, or
    // its start when that ends with '*'; no scratch folder left.
    void expect_failure(const ProgramResult& r, const std::string& line) const
    {
        EXPECT_EQ(r.code, 1);
        if (!line.empty() && line.back() == '*')
        {
            EXPECT_EQ(r.err.rfind(line.substr(0, line.size() - 1), 0), 0u) << r.err;
        }
        else { EXPECT_EQ(r.err, line + "\n"); }
        EXPECT_EQ(nbr_lines(r.err), 1) << r.err;
        const auto left = entries(_tmp);
        EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"state"});
    }

    tvx::test::TempDir _dir{"tvx_tool_cli"};
    std::string        _tmp = _dir.get_path() + "/tmp";
};

TEST_F(ToolCommand, HelpGoesToStdoutAndSucceeds)
{
    for (const Tool& t : TOOLS)
    {
        const ProgramResult help = run(t.exe, {"--help"});
        EXPECT_EQ(help.code, 0) << t.name;
        EXPECT_EQ(
            help.out.rfind(std::string("usage: ") + (t.name[0] == 'r' ? "replay_" : t.name), 0), 0u)
            << t.name << ": " << help.out;
        EXPECT_EQ(help.err, "") << t.name;
        if (t.needs_args)
        {
            const ProgramResult bare = run(t.exe, {});
            EXPECT_EQ(bare.code, 2) << t.name;
            EXPECT_EQ(bare.out, "") << t.name;
            EXPECT_NE(bare.err.find("usage: "), std::string::npos) << t.name;
        }
    }
}

// tvx-host and tvx-midirender: --help or -h anywhere on the line, before or after other options,
// wrong ones included, prints the usage and succeeds.
TEST_F(ToolCommand, HelpAnywhereOnTheLine)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--type", "msRT", "--help"},
        {"-h", "--type", "msRT"},
        {"--loud", "--help"},
        {"--in", "x.mid", "--help", "--out", "o.wav"},
        {"--out", "o.wav", "-h"},
    };
    for (const Tool& t : TOOLS)
    {
        const std::string name = t.name;
        if (name != "tvx-host" && name != "tvx-midirender") { continue; }
        for (std::vector<std::string> args : lines)
        {
            if (name == "tvx-host") { args.insert(args.begin(), TVX_BUNDLE_DIR); }
            const ProgramResult r = run(t.exe, args);
            EXPECT_EQ(r.code, 0) << name << " " << args.back();
            EXPECT_EQ(r.out.rfind("usage: " + name, 0), 0u) << name << ": " << r.out;
            EXPECT_EQ(r.err, "") << name;
        }
    }
    EXPECT_FALSE(fs::exists(path("o.wav")));
}

// A song whose note-off lies 0x0FFFFFFF ticks away (division 1, the slowest tempo): 44 bytes
// that would make a render of thousands of years. Both tools refuse it in one line, exit code 1,
// and write nothing; tvx-midirender before it starts the plug-in's DSP object.
TEST_F(ToolCommand, SongsOfMoreThanAnHourAreRefused)
{
    const std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00,
                                        0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80,
                                        0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    const std::vector<uint8_t> smf   = tvx::test::smf_bytes(0, 1, {track});
    ASSERT_EQ(smf.size(), 44u);
    tvx::test::write_file(path("long.mid"), std::string(smf.begin(), smf.end()));
    // A bundle that is not there: the refusal comes before anything looks for it.
    expect_failure(run(TVX_MIDIRENDER_EXE, {"--in", path("long.mid"), "--out", path("o.wav"),
                                            "--bundle", path("no.bundle")}),
                   "tvx-midirender: render of more than one hour refused");
    const ProgramResult host = run_host({"--type", "msRT", "--rate", "44100", "--midi",
                                         path("long.mid"), "--out", path("o.wav")});
    EXPECT_EQ(host.code, 1);
    EXPECT_EQ(host.err, "tvx-host: render of more than one hour refused\n");
    EXPECT_FALSE(fs::exists(path("o.wav")));
}

#ifdef TVX_REPLAY_EXE
TEST_F(ToolCommand, FuzzReplayRefusesAMissingInput)
{
    const ProgramResult missing = run(TVX_REPLAY_EXE, {TVX_REPLAY_CORPUS, path("gone")});
    expect_failure(missing, "no such file or folder: " + path("gone"));
    const ProgramResult optional =
        run(TVX_REPLAY_EXE, {TVX_REPLAY_CORPUS, "--optional", path("gone")});
    EXPECT_EQ(optional.code, 0) << optional.err;
}
#endif

TEST_F(ToolCommand, AuditionStopsWithOneLineAndLeavesNothing)
{
    fs::create_directory(path("out"));
    fs::create_directory(path("empty"));
    tvx::test::write_file(path("file"), "x");
    const std::string src = TVX_BANK_SRC_DIR;
    const std::string spl = TVX_LOCAL_SAMPLE_DIR;
    struct Row
    {
        std::vector<std::string> args;
        std::string              line;
    };
    const Row rows[] = {
        {{path("none.bundle"), src, spl, path("out")},
         "bundle " + path("none.bundle") + ": No such file or directory"},
        {{TVX_BUNDLE_DIR, path("none"), spl, path("out")},
         "cannot read \"" + path("none") + "/static_presets.txt\": No such file or directory"},
        {{TVX_BUNDLE_DIR, src, path("none"), path("out")},
         "factory sample folder " + path("none") + " does not exist"},
        {{TVX_BUNDLE_DIR, src, spl, path("none")},
         "output folder " + path("none") + " does not exist"},
        {{TVX_BUNDLE_DIR, src, spl, path("file")},
         "output folder " + path("file") + " is not a folder"},
        // The first program's sample is not in an empty folder.
        {{TVX_BUNDLE_DIR, src, path("empty"), path("out")}, "static_presets 00 \"*"},
    };
    for (const Row& row : rows)
    {
        const ProgramResult r = run(TVX_AUDITION_EXE, row.args);
        expect_failure(r, "tvx-audition: " + row.line);
        if (row.line.back() == '*')
        {
            EXPECT_NE(r.err.find("\" not found in " + path("empty") + "\n"), std::string::npos)
                << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(path("none")));
    EXPECT_TRUE(entries(path("out")).empty());
}

TEST_F(ToolCommand, AuditionRemovesAFileItCouldNotWrite)
{
    fs::create_directory(path("out"));
    const tvx::test::FileSizeLimit limit(200000);  // less than one program's file
    const ProgramResult            r = run(
                   TVX_AUDITION_EXE, {TVX_BUNDLE_DIR, TVX_BANK_SRC_DIR, TVX_LOCAL_SAMPLE_DIR, path("out")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("tvx-audition: cannot write " + path("out") + "/static_presets_00_", 0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(".wav: File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(nbr_lines(r.err), 1);
    EXPECT_TRUE(entries(path("out")).empty());
}

// Asked to, it plays every program without the samples it cannot find, with one warning each.
TEST_F(ToolCommand, AuditionWarnsOfMissingSamplesWhenAskedTo)
{
    fs::create_directory(path("out"));
    fs::create_directory(path("empty"));
    const ProgramResult r = run(TVX_AUDITION_EXE, {"--warn-missing-samples", TVX_BUNDLE_DIR,
                                                   TVX_BANK_SRC_DIR, path("empty"), path("out")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.rfind("tvx-audition: warning: static_presets 00 \"", 0), 0u) << r.err;
    // Every line a warning about one program.
    EXPECT_GT(nbr_lines(r.err), 1);
    size_t pos = 0;
    for (size_t nl = r.err.find('\n'); nl != std::string::npos; nl = r.err.find('\n', pos = nl + 1))
    {
        const std::string line = r.err.substr(pos, nl - pos);
        EXPECT_EQ(line.rfind("tvx-audition: warning: ", 0), 0u) << line;
        EXPECT_NE(line.find(" not found in " + path("empty")), std::string::npos) << line;
    }
    EXPECT_EQ(entries(path("out")).size(), 25u);  // every program and the Malvarin walk
}

// A wrong bundle or samples folder stops tvx-midirender with one line naming what is missing;
// asked to, it plays without the samples.
TEST_F(ToolCommand, MidiRenderNamesWhatIsMissing)
{
    fs::create_directory(path("empty"));
    const std::vector<std::string> phrase{"--in", TVX_PHRASE_MID, "--out", path("out.wav")};
    auto with = [&](std::vector<std::string> more)
    {
        more.insert(more.begin(), phrase.begin(), phrase.end());
        return run(TVX_MIDIRENDER_EXE, more);
    };
    expect_failure(with({"--bundle", path("gone")}),
                   "tvx-midirender: bundle " + path("gone") + ": No such file or directory");
    expect_failure(with({"--samples", path("empty")}),
                   "tvx-midirender: Square Chorus.wav, PWM Sweep.wav not found in " +
                       path("empty") + " (--allow-missing-samples plays without)");
    EXPECT_FALSE(fs::exists(path("out.wav")));
    const ProgramResult allowed = with({"--samples", path("empty"), "--allow-missing-samples"});
    EXPECT_EQ(allowed.code, 0) << allowed.err;
    EXPECT_EQ(allowed.err, "tvx-midirender: warning: Square Chorus.wav, PWM Sweep.wav not found in " +
                               path("empty") + "\n");
    EXPECT_TRUE(fs::exists(path("out.wav")));

    // A sample that is there but cut after its header is damaged, not missing.
    fs::create_directory(path("cut"));
    const std::string whole =
        tvx::test::read_file(std::string(TVX_LOCAL_SAMPLE_DIR) + "/Square Chorus.wav");
    tvx::test::write_file(path("cut/Square Chorus.wav"), whole.substr(0, 100));
    expect_failure(with({"--samples", path("cut")}),
                   "tvx-midirender: PWM Sweep.wav not found in " + path("cut") +
                       "; Square Chorus.wav in " + path("cut") +
                       " is damaged (--allow-missing-samples plays without)");
    // A folder given as the song: the reason, not a bare "cannot read".
    fs::create_directory(path("song.mid"));
    expect_failure(run(TVX_MIDIRENDER_EXE, {"--in", path("song.mid"), "--out", path("o.wav")}),
                   "tvx-midirender: cannot read " + path("song.mid") + ": it is a folder");
}

// An unknown --bank name gets the bundle's factory banks listed, in the one line of a wrong option.
TEST_F(ToolCommand, HostListsTheFactoryBanksForAnUnknownBankName)
{
    const ProgramResult r = run_host(
        {"--type", "msRT", "--bank", "static_preset", "--length", "0.1", "--out", path("out.wav")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "tvx-host: --bank: 'static_preset' is not a factory bank of the bundle "
                     "(default_preset_bank, static_presets) nor a bank file's path (tvx-host "
                     "--help lists the options)\n");
    EXPECT_FALSE(fs::exists(path("out.wav")));
}

// Program 0 of the default bank through the plug-in (tvx-host, zone off) and through
// tvx-midirender: the same level.
TEST_F(ToolCommand, MidiRenderPlaysAtThePlugInsLevel)
{
    const ProgramResult host = run_host(
        {"--type", "msRT", "--rate", "44100", "--bank", "default_preset_bank", "--program", "0",
         "--zone", "off", "--midi", TVX_PHRASE_MID, "--tail", "2", "--out", path("host.wav")});
    ASSERT_EQ(host.code, 0) << host.err;
    const ProgramResult tool = run(TVX_MIDIRENDER_EXE, {"--in", TVX_PHRASE_MID, "--out",
                                                        path("tool.wav"), "--program", "0",
                                                        "--tail", "2"});
    ASSERT_EQ(tool.code, 0) << tool.err;
    const auto level_db = [](const host::AudioData& d)
    {
        double sum = 0;
        for (const auto& chn : d.chn_arr)
        {
            for (float x : chn) { sum += double(x) * x; }
        }
        return 10 * std::log10(sum / double(d.nbr_frames * int64_t(d.chn_arr.size())));
    };
    const host::AudioData a = host::read_audio_file(path("host.wav"));
    const host::AudioData b = host::read_audio_file(path("tool.wav"));
    EXPECT_EQ(a.nbr_frames, b.nbr_frames);
    EXPECT_GT(level_db(a), -40.0);
    EXPECT_NEAR(level_db(a), level_db(b), 0.5);
}

// A song at 100 BPM with the sustain pedal and a full pitch bend, rendered by tvx-host through the
// plug-in and by tvx-midirender: the same notes, the same lengths (the pedal holds the first note
// to 1.5 s, the release lasts one beat at the song's tempo) and the same pitches, each render
// ending once its sound has died away. CPU: about 1.5 s for the three renders.
std::vector<uint8_t> vlq(uint32_t v)
{
    std::vector<uint8_t> b{uint8_t(v & 0x7F)};
    while ((v >>= 7) != 0) { b.insert(b.begin(), uint8_t(0x80 | (v & 0x7F))); }
    return b;
}

// 96 ticks per quarter; times in seconds at the song's tempo.
std::vector<uint8_t> pedal_and_bend_song(double bpm)
{
    const uint32_t us = uint32_t(std::lround(60e6 / bpm));
    struct Ev
    {
        double               t;
        std::vector<uint8_t> b;
    };
    const Ev evs[] = {
        {0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}},
        {0, {0xB0, 64, 127}},       // pedal down
        {0, {0x90, 69, 100}},       // A4
        {0.3, {0x80, 69, 0}},       // released, held by the pedal
        {1.5, {0xB0, 64, 0}},       // pedal up
        {3.0, {0xE0, 0x7F, 0x7F}},  // full bend up
        {3.0, {0x90, 69, 100}},
        {4.5, {0x80, 69, 0}},
        {4.6, {0xE0, 0x00, 0x40}},
        {4.6, {0xFF, 0x2F, 0x00}},
    };
    std::vector<uint8_t> track;
    uint32_t             last = 0;
    for (const Ev& e : evs)
    {
        const uint32_t tick  = uint32_t(std::lround(e.t * bpm / 60 * 96));
        const auto     delta = vlq(tick - last);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), e.b.begin(), e.b.end());
        last = tick;
    }
    return tvx::test::smf_bytes(0, 96, {track});
}

struct SongFigures
{
    double on_1         = -1;  // first sound
    double end_1        = -1;  // the first note died away, after the pedal came up
    double on_2         = -1;
    double end_2        = -1;
    double freq_1       = 0;
    double freq_2       = 0;
    double length_s     = 0;
    double last_peak_db = 0;  // the last 0.1 s
};

// A stereo file's frames interleaved, as ProgramRender measures them.
std::vector<float> interleave(const host::AudioData& d)
{
    std::vector<float> inter;
    for (int64_t i = 0; i < d.nbr_frames; ++i)
    {
        inter.push_back(d.chn_arr[0][size_t(i)]);
        inter.push_back(d.chn_arr[1][size_t(i)]);
    }
    return inter;
}

SongFigures measure_song(const host::AudioData& d)
{
    using dsprun::ProgramRender;
    const std::vector<float>  inter = interleave(d);
    constexpr double          WIN  = 0.01;
    const std::vector<double> env  = ProgramRender::envelope_db(inter, WIN);
    const auto                find = [&](double from_s, bool loud)
    {
        for (size_t i = size_t(from_s / WIN); i < env.size(); ++i)
        {
            if ((env[i] > -60) == loud) { return double(i) * WIN; }
        }
        return -1.0;
    };
    SongFigures f;
    f.on_1        = find(0, true);
    f.end_1       = find(1.5, false);
    f.on_2        = find(2.9, true);
    f.end_2       = find(4.5, false);
    const long fs = long(ProgramRender::FS);
    f.freq_1      = ProgramRender::estimate_freq(inter, long(0.5 * fs), fs / 2, 300, 700);
    f.freq_2      = ProgramRender::estimate_freq(inter, long(3.5 * fs), fs / 2, 300, 700);
    f.length_s    = double(d.nbr_frames) / fs;
    float peak    = 0;
    for (const auto& chn : d.chn_arr)
    {
        for (size_t i = chn.size() - size_t(fs / 10); i < chn.size(); ++i)
        {
            peak = std::max(peak, std::fabs(chn[i]));
        }
    }
    f.last_peak_db = 20 * std::log10(double(peak) + 1e-30);
    return f;
}

TEST_F(ToolCommand, MidiRenderAndTheHostPlayASongAlike)
{
    for (const double bpm : {100.0, 120.0})
    {
        const auto smf = pedal_and_bend_song(bpm);
        tvx::test::write_file(path(std::to_string(int(bpm)) + ".mid"),
                              std::string(smf.begin(), smf.end()));
    }
    const ProgramResult host =
        run_host({"--type", "msRT", "--rate", "44100", "--bank", "default_preset_bank", "--program",
                  "0", "--zone", "off", "--midi", path("100.mid"), "--out", path("host.wav")});
    ASSERT_EQ(host.code, 0) << host.err;
    for (const char* bpm : {"100", "120"})
    {
        const ProgramResult tool =
            run(TVX_MIDIRENDER_EXE, {"--in", path(std::string(bpm) + ".mid"), "--out",
                                     path(std::string("tool") + bpm + ".wav"), "--program", "0"});
        ASSERT_EQ(tool.code, 0) << tool.err;
    }
    const SongFigures h    = measure_song(host::read_audio_file(path("host.wav")));
    const SongFigures t    = measure_song(host::read_audio_file(path("tool100.wav")));
    const SongFigures fast = measure_song(host::read_audio_file(path("tool120.wav")));
    for (const SongFigures* f : {&h, &t})
    {
        const char* who = (f == &h) ? "tvx-host" : "tvx-midirender";
        EXPECT_NEAR(f->on_1, 0.0, 0.05) << who;
        EXPECT_GT(f->end_1, 1.6) << who;  // held by the pedal, not stopped at 0.3 s
        EXPECT_NEAR(f->on_2, 3.0, 0.05) << who;
        EXPECT_NEAR(f->freq_1, 440.0, 2.0) << who;
        EXPECT_NEAR(f->freq_2, 493.88, 2.5) << who;  // two semitones up
        // The tail goes on until the sound has died away, then stops.
        EXPECT_GT(f->length_s, f->end_2) << who;
        EXPECT_LT(f->length_s, f->end_2 + 1.0) << who;
        EXPECT_LT(f->last_peak_db, -90.0) << who;
    }
    EXPECT_NEAR(h.end_1, t.end_1, 0.03);
    EXPECT_NEAR(h.end_2, t.end_2, 0.03);
    EXPECT_NEAR(h.length_s, t.length_s, 0.03);
    EXPECT_NEAR(h.freq_2 / h.freq_1, t.freq_2 / t.freq_1, 0.002);
    // The release is tempo-synced: one beat is 0.6 s at 100 BPM, 0.5 s at 120.
    EXPECT_NEAR((t.end_1 - 1.5) / (fast.end_1 - 1.5), 1.2, 0.08)
        << t.end_1 << " against " << fast.end_1;
}

// A musician's song, 96 ticks per quarter: a pedalled chord at its very first tick, velocities
// from 1 to 127, fourteen notes held by the pedal, a tempo change, two lines on two channels at
// once and a pitch bend.
std::vector<uint8_t> musician_song()
{
    struct Ev
    {
        uint32_t             tick;
        std::vector<uint8_t> b;
    };
    std::vector<Ev> evs;
    const auto      tempo = [&](uint32_t t, double bpm)
    {
        const uint32_t us = uint32_t(std::lround(60e6 / bpm));
        evs.push_back({t, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
    };
    const auto note = [&](uint32_t t, uint32_t len, int key, int velo, int chn)
    {
        evs.push_back({t, {uint8_t(0x90 | chn), uint8_t(key), uint8_t(velo)}});
        evs.push_back({t + len, {uint8_t(0x80 | chn), uint8_t(key), 0}});
    };
    tempo(0, 100);
    evs.push_back({0, {0xB0, 64, 127}});
    for (const int key : {36, 40, 43, 48}) { note(0, 96, key, 100, 0); }
    evs.push_back({96, {0xB0, 64, 0}});
    for (int i = 0; i < 8; ++i) { note(uint32_t(i * 48), 40, 60 + 2 * i, 1 + 18 * i, 0); }
    uint32_t t = 8 * 48;
    evs.push_back({t, {0xB0, 64, 127}});
    for (int i = 0; i < 14; ++i) { note(t + uint32_t(i * 12), 10, 48 + 3 * i, 127 - 6 * i, 0); }
    evs.push_back({t + 4 * 96, {0xB0, 64, 0}});
    t += 4 * 96 + 48;
    tempo(t, 140);
    const int low[]  = {0, 3, 5, 7, 10, 12};
    const int high[] = {0, 2, 4, 5, 7, 9};
    for (int i = 0; i < 6; ++i)
    {
        note(t + uint32_t(i * 96), 90, 40 + low[i], 30 + 15 * i, 0);
        note(t + uint32_t(i * 96 + 24), 60, 33 + high[i], 100 - 10 * i, 1);
    }
    t += 6 * 96;
    evs.push_back({t, {0xE0, 0x00, 0x60}});
    note(t, 96, 52, 110, 0);
    note(t + 12, 96, 59, 90, 1);
    evs.push_back({t + 192, {0xE0, 0x00, 0x40}});
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    uint32_t             last = 0;
    for (const Ev& e : evs)
    {
        const auto delta = vlq(e.tick - last);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), e.b.begin(), e.b.end());
        last = e.tick;
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return tvx::test::smf_bytes(0, 96, {track});
}

// Each program plays with its own polyphony, as through the plug-in, from the song's first tick:
// the musician's song through tvx-host (same blocks) and tvx-midirender, with two mono programs
// and ones of polyphony 10 and 12, comes out alike in every 50 ms window that is not silent. The
// first chord, at tick 0, is where a polyphony or voice mode taken after the first notes showed.
// --polyphony 32 still overrides, and is heard where the program has fewer voices than the
// pedalled notes. CPU: about 1 s for the twelve renders.
TEST_F(ToolCommand, MidiRenderPlaysEachProgramWithItsOwnPolyphony)
{
    const auto smf = musician_song();
    tvx::test::write_file(path("song.mid"), std::string(smf.begin(), smf.end()));
    struct Row
    {
        const char* prog;
        const char* name;
        int         polyphony;
    };
    const Row        rows[]   = {{"8", "Deep Sub Bass", 1},
                                 {"7", "Sync Lead", 1},
                                 {"3", "Tine Keys", 10},
                                 {"4", "Harp Pluck", 12}};
    constexpr double WIN_S    = 0.05;
    constexpr double FLOOR_DB = -60;
    // The largest difference over the windows where either render is above the floor.
    const auto largest_gap = [](const std::vector<double>& a, const std::vector<double>& b)
    {
        double gap = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        {
            if (std::max(a[i], b[i]) > FLOOR_DB) { gap = std::max(gap, std::fabs(a[i] - b[i])); }
        }
        return gap;
    };
    for (const Row& row : rows)
    {
        const std::string   host_wav = path(std::string("host") + row.prog + ".wav");
        const ProgramResult host =
            run_host({"--type", "msRT", "--rate", "44100", "--block", "256", "--bank",
                      "static_presets", "--program", row.prog, "--zone", "off", "--midi",
                      path("song.mid"), "--out", host_wav});
        ASSERT_EQ(host.code, 0) << host.err;
        const auto tool = [&](std::vector<std::string> more, const std::string& wav)
        {
            std::vector<std::string> args = {"--bank", "static_presets", "--program", row.prog,
                                             "--in",   path("song.mid"), "--out",     wav};
            args.insert(args.end(), more.begin(), more.end());
            return run(TVX_MIDIRENDER_EXE, args);
        };
        const ProgramResult own = tool({}, path("own.wav"));
        ASSERT_EQ(own.code, 0) << own.err;
        EXPECT_NE(own.out.find(std::string("program: static_presets ") + row.prog + " \"" +
                               row.name + "\"\npolyphony: " + std::to_string(row.polyphony) + "\n"),
                  std::string::npos)
            << own.out;
        const ProgramResult all = tool({"--polyphony", "32"}, path("all.wav"));
        ASSERT_EQ(all.code, 0) << all.err;
        EXPECT_NE(all.out.find("polyphony: 32 (--polyphony)\n"), std::string::npos) << all.out;

        const host::AudioData h = host::read_audio_file(host_wav);
        const host::AudioData o = host::read_audio_file(path("own.wav"));
        EXPECT_EQ(h.nbr_frames, o.nbr_frames) << row.name;
        using dsprun::ProgramRender;
        const std::vector<double> h_env = ProgramRender::envelope_db(interleave(h), WIN_S);
        const std::vector<double> o_env = ProgramRender::envelope_db(interleave(o), WIN_S);
        const std::vector<double> a_env =
            ProgramRender::envelope_db(interleave(host::read_audio_file(path("all.wav"))), WIN_S);
        EXPECT_GT(*std::max_element(h_env.begin(), h_env.end()), -30.0) << row.name;
        EXPECT_LT(largest_gap(h_env, o_env), 1.0) << row.name;
        // 32 voices: a mono program plays both lines, the one of 10 keeps every pedalled note.
        if (row.polyphony <= 10) { EXPECT_GT(largest_gap(h_env, a_env), 3.0) << row.name; }
    }
}

// Wrong options get their reason in one line; an output that would replace an input is refused.
TEST_F(ToolCommand, MidiRenderRefusesWithTheReason)
{
    tvx::test::write_file(path("in.mid"), "not even a MIDI file");
    ASSERT_EQ(::symlink("in.mid", path("link.mid").c_str()), 0);
    const std::string in = path("in.mid");
    struct Row
    {
        std::vector<std::string> args;
        std::string              reason;
    };
    const Row rows[] = {
        {{"--in", in, "--out", path("o.wav"), "--program", "12"},
         "--program: '12' is not a whole number from 0 to 11"},
        {{"--in", in, "--out", path("o.wav"), "--tail", "-1"},
         "--tail: '-1' is not a number of seconds from 0 to 600"},
        {{"--in", in, "--out", path("o.wav"), "--bank", "mine"},
         "--bank: 'mine' is neither default_preset_bank nor static_presets"},
        {{"--in", in, "--out", path("o.wav"), "--loud"}, "unknown option --loud"},
        {{"--in", in, "--out", path("o.wav"), "--tail", "1", "--tail", "2"},
         "--tail is given more than once: give it once"},
        {{"--program", "3", "--in", in, "--out", path("o.wav"), "--program", "3"},
         "--program is given more than once: give it once"},
        {{"--in", in, "--out"}, "--out needs a value"},
        {{"--in", in}, "no --out given: the WAV file to write"},
        {{"--in", in, "--out", in}, "--out " + in + " would replace --in " + in},
        {{"--in", in, "--out", path("link.mid")},
         "--out " + path("link.mid") + " would replace --in " + in},
        {{"--in", in, "--out", path("o.wav"), "--samples", _dir.get_path()},
         "--out " + path("o.wav") + " would replace a file of --samples " + _dir.get_path()},
    };
    for (const Row& row : rows)
    {
        const ProgramResult r = run(TVX_MIDIRENDER_EXE, row.args);
        EXPECT_EQ(r.code, 2) << row.reason;
        EXPECT_EQ(r.err,
                  "tvx-midirender: " + row.reason + " (tvx-midirender --help lists the options)\n");
    }
    EXPECT_EQ(tvx::test::read_file(in), "not even a MIDI file");
    EXPECT_FALSE(fs::exists(path("o.wav")));
}

// SIGTERM or SIGHUP (the terminal closed) stops a render: the old output stays, nothing is left;
// while the render runs no file lies beside the output (a SIGKILL would leave it there).
TEST_F(ToolCommand, MidiRenderInterruptedLeavesTheOldFile)
{
    // One note held for a minute (24000 ticks at 120 BPM): stopped long before its end.
    const std::vector<uint8_t> track = {0x00, 0x90, 69, 100,  0x81, 0xBB, 0x40,
                                        0x80, 69,   0,  0x00, 0xFF, 0x2F, 0x00};
    const auto                 smf   = tvx::test::smf_bytes(0, 200, {track});
    tvx::test::write_file(path("long.mid"), std::string(smf.begin(), smf.end()));
    for (const auto& [sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}})
    {
        tvx::test::write_file(path("out.wav"), "old bytes");
        const auto litter = [&]
        {
            std::vector<std::string> found;
            for (const std::string& name : entries(_dir.get_path()))
            {
                if (name.find(".tmp") != std::string::npos) { found.push_back(name); }
            }
            return found;
        };
        // The program says what it plays as the render starts.
        std::vector<std::string> during;
        const ProgramResult      r = tvx::test::run_program_signalled(
                 {TVX_MIDIRENDER_EXE, "--in", path("long.mid"), "--out", path("out.wav")},
                 _dir.get_path(), {"TMPDIR=" + _tmp, "XDG_STATE_HOME=" + _tmp + "/state"}, sig,
                 [&]
                 {
                if (tvx::test::read_file(path(".run_stdout")).find("polyphony: ") ==
                    std::string::npos)
                {
                    return false;
                }
                during = litter();
                return true;
            });
        EXPECT_TRUE(during.empty()) << name << ": " << during.front();
        EXPECT_EQ(r.code, 128 + sig) << name;
        EXPECT_EQ(r.err, std::string("tvx-midirender: the render was interrupted by ") + name +
                             "; no output was written\n");
        EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
        EXPECT_TRUE(litter().empty()) << name;
        EXPECT_TRUE(entries(_tmp).empty()) << name;  // nor a scratch folder
    }
}

// Ctrl-C (SIGTERM, SIGHUP) while the song is still being read stops the run as it stops a
// render: the song comes through a FIFO whose writer sends a first part and then nothing, so the
// program can only end by taking the signal. Nothing is written and no scratch folder is left.
TEST_F(ToolCommand, MidiRenderInterruptedWhileReadingTheSong)
{
    for (const auto& [sig, name] :
         {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}})
    {
        tvx::test::write_file(path("out.wav"), "old bytes");
        const ProgramResult r = tvx::test::run_stopped_while_reading(
            {TVX_MIDIRENDER_EXE, "--in", path("song.mid"), "--out", path("out.wav")},
            _dir.get_path(), {"TMPDIR=" + _tmp, "XDG_STATE_HOME=" + _tmp + "/state"}, sig,
            path("song.mid"));
        EXPECT_EQ(r.code, 128 + sig) << name << ": " << r.err;
        EXPECT_EQ(r.err, std::string("tvx-midirender: the render was interrupted by ") + name +
                             "; no output was written\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tvx::test::read_file(path("out.wav")), "old bytes");
        const auto left = entries(_tmp);
        EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"state"}) << name;
    }
}

// A song costs tens of bytes a message: a dense recording of 300000 messages (900 kB) takes a
// few MB more than a song of two, where a copy of each message in the packet a plug-in is given
// (264 bytes) would take hundreds. Note offs only, so nothing is rendered: the run reads the
// song, starts the DSP object and loads the program as it does for any song.
TEST_F(ToolCommand, MidiRenderSongTakesTensOfBytesAMessage)
{
    constexpr size_t NBR_MSG = 300000;
    for (const auto& [name, nbr] :
         {std::pair{"brief.mid", size_t(2)}, std::pair{"dense.mid", NBR_MSG}})
    {
        const auto smf = tvx::test::running_status_song(nbr, 0, 1, true);
        tvx::test::write_file(path(name), std::string(smf.begin(), smf.end()));
    }
    const ProgramResult brief =
        run(TVX_MIDIRENDER_EXE, {"--in", path("brief.mid"), "--out", path("a.wav")});
    ASSERT_EQ(brief.code, 0) << brief.err;
    const ProgramResult dense =
        run(TVX_MIDIRENDER_EXE, {"--in", path("dense.mid"), "--out", path("b.wav")});
    ASSERT_EQ(dense.code, 0) << dense.err;
    EXPECT_NE(dense.out.find("audio s: 0.000\n"), std::string::npos) << dense.out;
    EXPECT_LT(dense.max_rss_kb - brief.max_rss_kb, long(NBR_MSG * 48 / 1024))
        << brief.max_rss_kb << " kB, then " << dense.max_rss_kb << " kB";
}

// A failed run of the bank generator leaves the bundle's banks as they were.
class DefaultBankCommand : public ToolCommand
{
protected:
    void SetUp() override
    {
        ToolCommand::SetUp();
        fs::create_directories(_vtpb);
        for (const char* name_0 : {"static_presets", "default_preset_bank"})
        {
            const std::string file = std::string(name_0) + ".vtpb";
            fs::copy_file(std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + file,
                          _vtpb + "/" + file);
            _old.push_back(tvx::test::read_file(_vtpb + "/" + file));
        }
        fs::create_directory(path("src"));
        for (const char* name_0 : {"static_presets", "default_preset_bank"})
        {
            fs::copy_file(std::string(TVX_BANK_SRC_DIR) + "/" + name_0 + ".txt",
                          path("src/") + name_0 + ".txt");
        }
    }
    void expect_banks_unchanged() const
    {
        EXPECT_EQ(entries(_vtpb),
                  (std::vector<std::string>{"default_preset_bank.vtpb", "static_presets.vtpb"}));
        EXPECT_EQ(tvx::test::read_file(_vtpb + "/static_presets.vtpb"), _old[0]);
        EXPECT_EQ(tvx::test::read_file(_vtpb + "/default_preset_bank.vtpb"), _old[1]);
    }

    const std::string        _bundle = path("TessaronVX.bundle");
    const std::string        _vtpb   = _bundle + "/Contents/Resources/vtpb";
    std::vector<std::string> _old;
};

TEST_F(DefaultBankCommand, FailedRunsLeaveTheBanksAsTheyWere)
{
    fs::create_directory(path("empty"));
    // The second bank's last program holds a value its parameter does not read.
    tvx::test::write_file(path("src/default_preset_bank.txt"),
                          tvx::test::read_file(path("src/default_preset_bank.txt")) +
                              "\nOsc 1 Master Transp Fine = banana\n");
    const std::string spl = TVX_LOCAL_SAMPLE_DIR;
    struct Row
    {
        std::vector<std::string> args;
        std::string              line;
    };
    const Row rows[] = {
        {{_bundle, path("none"), spl}, "bank source folder " + path("none") + " does not exist"},
        {{_bundle, TVX_BANK_SRC_DIR, path("none")},
         "factory sample folder " + path("none") + " does not exist"},
        {{_bundle, TVX_BANK_SRC_DIR, path("empty")}, "bank \"static_presets\", program *"},
        {{_bundle, path("src"), spl}, "bank \"default_preset_bank\", program *"},
    };
    for (const Row& row : rows)
    {
        expect_failure(run(TVX_DEFAULTBANK_EXE, row.args), "tvx-defaultbank: " + row.line);
        expect_banks_unchanged();
    }
}

// --bank writes one bank from one source into a folder of its own; a failure makes nothing.
TEST_F(DefaultBankCommand, BankModeWritesOneBankFromOneSource)
{
    const std::string   spl = TVX_LOCAL_SAMPLE_DIR;
    const std::string   src = std::string(TVX_BANK_SRC_DIR) + "/engine_bench.txt";
    const ProgramResult ok  = run(TVX_DEFAULTBANK_EXE, {"--bank", src, path("banks"), spl});
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(entries(path("banks")), std::vector<std::string>{"engine_bench.vtpb"});
    EXPECT_NE(tvx::test::read_file(path("banks/engine_bench.vtpb")).find("Engine Bench"),
              std::string::npos);

    tvx::test::write_file(path("src/bad.txt"), tvx::test::read_file(src) + "B3 Dly = loud\n");
    expect_failure(run(TVX_DEFAULTBANK_EXE, {"--bank", path("src/bad.txt"), path("new"), spl}),
                   "tvx-defaultbank: bank \"bad\", program *");
    EXPECT_FALSE(fs::exists(path("new")));
    expect_failure(run(TVX_DEFAULTBANK_EXE, {"--bank", src, path("no/banks"), spl}),
                   "tvx-defaultbank: the folder " + path("no") + " of output folder " +
                       path("no/banks") + " does not exist");
    EXPECT_FALSE(fs::exists(path("no")));
}

TEST_F(DefaultBankCommand, WrongBundlePathsMakeNothing)
{
    tvx::test::write_file(path("file.bundle"), "x");
    const std::string spl = TVX_LOCAL_SAMPLE_DIR;
    expect_failure(run(TVX_DEFAULTBANK_EXE, {path("file.bundle"), TVX_BANK_SRC_DIR, spl}),
                   "tvx-defaultbank: bundle " + path("file.bundle") + " is not a folder");
    expect_failure(run(TVX_DEFAULTBANK_EXE, {path("no/TessaronVX.bundle"), TVX_BANK_SRC_DIR, spl}),
                   "tvx-defaultbank: the folder " + path("no") + " of bundle " +
                       path("no/TessaronVX.bundle") + " does not exist");
    EXPECT_FALSE(fs::exists(path("no")));
    // A bank that cannot be replaced is found before the other one is.
    const std::string blocked = path("blocked.bundle/Contents/Resources/vtpb");
    fs::create_directories(blocked + "/default_preset_bank.vtpb");
    tvx::test::write_file(blocked + "/static_presets.vtpb", "old");
    expect_failure(run(TVX_DEFAULTBANK_EXE, {path("blocked.bundle"), TVX_BANK_SRC_DIR, spl}),
                   "tvx-defaultbank: cannot replace " + blocked +
                       "/default_preset_bank.vtpb: it is not a file");
    EXPECT_EQ(tvx::test::read_file(blocked + "/static_presets.vtpb"), "old");
    EXPECT_EQ(entries(blocked),
              (std::vector<std::string>{"default_preset_bank.vtpb", "static_presets.vtpb"}));
    // A new bundle whose programs fail is not made at all.
    fs::create_directory(path("empty"));
    const ProgramResult r =
        run(TVX_DEFAULTBANK_EXE, {path("new.bundle"), TVX_BANK_SRC_DIR, path("empty")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(path("new.bundle")));
    expect_banks_unchanged();
}

}  // namespace
