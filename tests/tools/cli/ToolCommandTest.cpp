// The build's programs run as a user runs them: help on request, one clear line per failure,
// nothing left behind by a failed run, nothing made where a folder is missing.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
}

// Program 0 of the default bank through the plug-in (tvx-host, zone off) and through
// tvx-midirender: the same level.
TEST_F(ToolCommand, MidiRenderPlaysAtThePlugInsLevel)
{
    for (const char* sub : {"lib/Vantrel/TessaronVX", "config", "cache", "home", "plugins"})
    {
        fs::create_directories(path(sub));
    }
    fs::create_directory_symlink(TVX_LOCAL_SAMPLE_DIR, path("lib/Vantrel/TessaronVX/samples"));
    const ProgramResult host = tvx::test::run_program(
        {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--rate", "44100", "--bank",
         "default_preset_bank", "--program", "0", "--zone", "off", "--midi", TVX_PHRASE_MID,
         "--tail", "2", "--out", path("host.wav")},
        _dir.get_path(),
        {"TMPDIR=" + _tmp, "XDG_STATE_HOME=" + _tmp + "/state", "XDG_CONFIG_HOME=" + path("config"),
         "XDG_CACHE_HOME=" + path("cache"), "HOME=" + path("home"),
         "TVX_LOCAL_LIBRARY=" + path("lib"), "TVX_LOCAL_PLUGINS=" + path("plugins")});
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
