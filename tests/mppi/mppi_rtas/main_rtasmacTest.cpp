// The plug-in's entry in this process: no bundle holds a test program, so the bundle is found
// by the old method, through a link of the installed name to the built bundle.
#include "bundle/main_rtasmac.h"
#include "RtasTestRoots.h"
#include "SoundFileWriter.h"
#include "engine/CpuOpt.h"
#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "presets/samples/SampleLoader.h"
#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "support/FakeZenity.h"
#include "support/StandInOpener.h"
#include "sys/FileOp.h"
#include "sys/VarMac.h"
#include "sys/fnc.h"
#include "sys/linux/DialogRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tvx::test::first_missing_in_order;
using tvx::test::log_texts;
using StrList = std::vector<std::string>;

// The installed-name link has to be in place before CreateProcessGroup runs, because the path is
// looked up during start-up. SetUp runs after the members are built, so the plug-ins folder of
// _roots is there to take the link.
class EntryFixture : public ::testing::Test
{
protected:
    // symlink fails if the name is already taken, and a failed ASSERT here keeps the test body
    // from running against the wrong bundle.
    void SetUp() override { ASSERT_EQ(::symlink(TVX_BUNDLE_DIR, installed_path().c_str()), 0); }
    // View classes are registered by name for the whole process, not per group, so they are
    // cleared here and the next test starts without them.
    void TearDown() override { CCustomView::ClearViewProcs(); }

    std::string installed_path() const
    {
        return _roots.get_plugins() + "/TessaronVX_RtasMachO.dpm";
    }

    // Members go in reverse order, so the capture ends before the temporary folders are removed.
    tvx::test::RtasTestRoots _roots;
    tvx::test::LogCapture    _capture;
};

// Follows one start-up from entry to destruction. The log gives the order of the steps; the
// getters and the group's types then give the state those steps left behind.
TEST_F(EntryFixture, StartsUpAndProbesTheProductsDspPart)
{
    std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
    ASSERT_NE(group_uptr, nullptr);
    group_uptr->Initialize();

    const std::string e = "CProcessGroup::CreateProcessGroup ";
    const std::string g = "RtasMacProcessGroup::";
    const std::string c = "RtasMacProcessGroup::CreateEffectTypes ";
    // An empty result means that no listed record is missing or out of order. Initialize builds a
    // temporary dsp and bkg part, links them, asks the dsp which channel layouts it can do, adds
    // one type per layout, and deletes the parts before "end". The host part's ctor record comes
    // before the process's, and the dtor records come in reverse.
    EXPECT_EQ(first_missing_in_order(log_texts(_capture),
                                     {e + "begin",
                                      e + "set_resource_method",
                                      e + "CFBundleGetBundleWithIdentifier failed",
                                      "Bundle path search failed ! fallback to old method",
                                      e + "***shared presets activated***",
                                      "Plugin path = " + installed_path(),
                                      "Plugin dir = /Library",
                                      e + "extra_init_plugin",
                                      e + "new RtasMacProcessGroup",
                                      "rel_plugin_dir ret_val = Vantrel/TessaronVX",
                                      "is_midi_enabled true",
                                      g + "RtasMacProcessGroup begin",
                                      g + "RtasMacProcessGroup DefinePlugInNamesAndVersion...",
                                      g + "RtasMacProcessGroup DefineManufacturerNamesAndID...",
                                      g + "RtasMacProcessGroup pluginGestalt_IsCacheable...",
                                      g + "ctor end",
                                      g + "RtasMacProcessGroup end",
                                      g + "Initialize begin",
                                      c + "begin",
                                      c + "dummy dsp",
                                      "create_dsp begin",
                                      "create_dsp end",
                                      "HostDspRtasMac::ctor called",
                                      "RtasMacProcess::ctor called",
                                      c + "dummy bkg",
                                      "create_bkg begin",
                                      "PluginBkg defined",
                                      "create_bkg end",
                                      c + "linking...",
                                      c + "dsp init...",
                                      c + "can_stereo_to_stereo = 1",
                                      c + "can_mono_to_mono = 1",
                                      c + "can_mono_to_stereo = 1",
                                      c + "mono to mono...",
                                      c + "mono to stereo...",
                                      c + "stereo to stereo...",
                                      c + "adding mono to mono...",
                                      c + "adding mono to stereo...",
                                      c + "adding stereo to stereo...",
                                      c + "dsp restore...",
                                      c + "deleting...",
                                      "RtasMacProcess::dtor begin",
                                      "RtasMacProcess::dtor end",
                                      "HostDspRtasMac::dtor called",
                                      c + "end",
                                      g + "Initialize end"}),
              "");
    // The failed lookup by identifier is expected in a test program and has to be the first error.
    // Further errors are tolerated as long as none comes from the group.
    EXPECT_EQ(log_texts(_capture, "ERROR").front(), e + "CFBundleGetBundleWithIdentifier failed");
    for (const std::string& t : log_texts(_capture, "ERROR"))
    {
        EXPECT_EQ(t.find("RtasMacProcessGroup"), std::string::npos) << t;
    }
    // Start-up leaves both paths in this process-wide object. The plug-in path is the link inside
    // the temporary roots, while the folder stays "/Library".
    EXPECT_EQ(sys::VarMac::use_instance().get_plugin_path(), installed_path());
    EXPECT_EQ(sys::VarMac::use_instance().get_plugin_dir(), "/Library");

    // A borrowed view of the group for the getters below; group_uptr remains the owner and ends it
    // further down.
    auto* group_ptr = dynamic_cast<mppi::RtasMacProcessGroup*>(group_uptr.get());
    ASSERT_NE(group_ptr, nullptr);
    EXPECT_EQ(mppi::RtasMacProcessGroup::get_process_group_ptr(), group_ptr);
    EXPECT_EQ(mppi::RtasMacProcessGroup::get_rel_plugin_dir(), "Vantrel/TessaronVX");
    EXPECT_EQ(group_ptr->GetVersion(), 123);
    // Each name is closed by a newline, the last one included.
    EXPECT_EQ(group_ptr->GetManufacturerNames(), "Vantrel\nVntl\n");
    EXPECT_EQ(group_ptr->GetManufacturerID(), make_os_type("Vntl"));
    EXPECT_TRUE(group_ptr->HasGestalt(14));
    // The loop dereferences GetType(i) for 0 to 2, so a wrong count has to stop the test here.
    ASSERT_EQ(group_ptr->GetNumTypes(), 3);
    // Same order as the "adding" records above: mono to mono, mono to stereo, stereo to stereo.
    // The index of a type depends on that order.
    const OSType ids[3] = {make_os_type("mmRT"), make_os_type("msRT"), make_os_type("ssRT")};
    for (int i = 0; i < 3; ++i)
    {
        const CEffectType& t = *group_ptr->GetType(i);
        EXPECT_EQ(t.GetTypeID(), ids[i]);
        EXPECT_EQ(t.GetProductID(), make_os_type("TSRN"));
        EXPECT_EQ(t.GetCategory(), 0x800u);
        EXPECT_TRUE(t.HasGestalt(8));
        EXPECT_TRUE(t.HasGestalt(48));
    }
    // The view is made from its class name alone, which works only once start-up has registered
    // the class. The cast gives null both for a missing view and for one of another class.
    std::unique_ptr<CCustomView> view(CCustomView::CreateView("CBigOneControl"));
    EXPECT_NE(dynamic_cast<CBigOneControl*>(view.get()), nullptr);

    // The group is destroyed while the capture still listens, so its destructor's record can be
    // checked as the last INFO entry.
    group_uptr.reset();
    EXPECT_EQ(log_texts(_capture, "INFO").back(), g + "~RtasMacProcessGroup called");
}

// The log file is emptied at every start-up and begins with its own first record.
TEST_F(EntryFixture, LogFileIsEmptiedAtEveryStartUp)
{
    // Old text is planted before start-up; a log opened for appending would still contain it
    // afterwards.
    tvx::test::write_file(_roots.get_log_file(), "left from before\n");
    std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
    ASSERT_NE(group_uptr, nullptr);
    // Records still pending have to reach the file before it is read back.
    zel::util::LogMgr::use_instance().flush();
    const std::string content = tvx::test::read_file(_roots.get_log_file());
    EXPECT_EQ(content.find("left from before"), std::string::npos);
    // Should the file have no newline, find gives npos and substr returns the whole content, which
    // then shows up in the failure message.
    const std::string first_line = content.substr(0, content.find('\n'));
    EXPECT_NE(first_line.find("\tLog started"), std::string::npos) << first_line;
    EXPECT_NE(content.find("\tINFO\tPlugin dir = /Library\t"), std::string::npos);
}

// The lines of a descriptor listing that lead into folder.
StrList lines_under(const std::string& listing, const std::string& folder)
{
    StrList            found;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
    {
        // rfind with position 0 tests the start of the line only. The added slash keeps a sibling
        // out: for folder "/tmp/a", the line "/tmp/a/x" matches but "/tmp/ab/x" does not.
        if (line.rfind(folder + "/", 0) == 0) { found.push_back(line); }
    }
    return found;
}

// Where each descriptor of this process leads.
std::string own_fds()
{
    std::string listing;
    // Walking the folder opens a descriptor of its own, so the listing also holds an entry for the
    // walk itself.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // With an error code, a link that cannot be read adds an empty line instead of throwing;
        // lines_under then ignores it.
        std::error_code ec;
        listing += std::filesystem::read_symlink(e.path(), ec).string() + "\n";
    }
    return listing;
}

// The programs the plug-in starts, the web page opener and the file dialog, hold none of the
// files it keeps open: its log and a sample file being loaded.
TEST_F(EntryFixture, StartedProgramsHoldNoneOfItsFiles)
{
    std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
    ASSERT_NE(group_uptr, nullptr);
    group_uptr->Initialize();
    // The links under /proc show resolved paths. Without the canonical form, a temporary folder
    // reached through a link would match no line, and the checks on the started programs would
    // pass for nothing.
    const std::string roots = std::filesystem::canonical(_roots.get_path()).string();
    const std::string wav   = _roots.get_library() + "/held.wav";
    // The loader needs a real sound file to open; its 64 frames matter only as content.
    ASSERT_TRUE(tvx::test::write_sound_file(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                            std::vector<float>(64, 0.25f)));
    // Declared at test scope so that the sample file stays open while both programs are started
    // below.
    SampleLoader loader;
    loader.set_info(sys::FileOp::conv_path_sys_to_port(wav).c_str(), 0);
    ASSERT_TRUE(loader.is_opened_correctly());
    // This process holds both: the listing below would see them if they were passed on.
    const StrList held = lines_under(own_fds(), roots);
    // Exactly one descriptor leads to the log, and below one to the sample. An ASSERT is used
    // because the later empty lists mean something only if this process really holds the files.
    ASSERT_EQ(std::count(held.begin(), held.end(),
                         std::filesystem::canonical(_roots.get_log_file()).string()),
              1)
        << ::testing::PrintToString(held);
    ASSERT_EQ(std::count(held.begin(), held.end(), std::filesystem::canonical(wav).string()), 1)
        << ::testing::PrintToString(held);

    std::string opener_fds;
    {
        tvx::test::StandInOpener opener;
        ASSERT_EQ(sys::open_url("https://www.vantrel.example/"), 0);
        ASSERT_EQ(opener.wait_url(), "https://www.vantrel.example/");
        opener_fds = opener.read_fds();
    }
    std::string dialog_fds;
    {
        // The script stands in for the dialog: $$ is its own process id, so the loop writes the
        // target of each descriptor it was started with to a file next to the script. It then
        // exits with 1, the value that run has to return below.
        tvx::test::FakeZenity zenity(
            "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$0.fds\"\nexit 1\n");
        std::string out;
        EXPECT_EQ(sys::DialogRunnerZenity().run({"zenity", "--file-selection"}, out), 1);
        // $0 is the script's own path, so "$0.fds" becomes zenity.fds in its folder.
        dialog_fds = tvx::test::read_file(zenity.get_dir() + "/zenity.fds");
    }
    // Each listing holds the standard descriptors at least.
    for (const std::string* fds : {&opener_fds, &dialog_fds})
    {
        // An empty listing would pass the next check without proving anything. Three lines stand
        // for standard input, output and error.
        EXPECT_GE(std::count(fds->begin(), fds->end(), '\n'), 3) << *fds;
        EXPECT_EQ(lines_under(*fds, roots), StrList{}) << *fds;
    }
}

// One way of making the log file impossible to open, set up on disk before start-up.
struct LogDirCase
{
    const char* name;
    bool        make_logs;
    bool        file_is_folder;  // the log file's name already taken by a folder
    // Takes away write permission on the Logs folder, so no file can be created in it.
    bool        read_only;
};

// Not built on EntryFixture: the folders depend on the parameter, so each case makes its own roots
// in the test body.
class EntryWithoutLogFile : public ::testing::TestWithParam<LogDirCase>
{
};

// Without a writable log file the start-up goes on, and so does logging.
TEST_P(EntryWithoutLogFile, StillReturnsAGroupAndKeepsLogging)
{
    const LogDirCase& c = GetParam();
    // Root can write into a folder of mode 0500, so the log would open after all and the case
    // would test nothing.
    if (c.read_only && ::geteuid() == 0) { GTEST_SKIP() << "permissions do not bind root"; }
    // The first flag makes the Logs folder, the second the plug-ins folder.
    tvx::test::RtasTestRoots roots({c.make_logs, true});
    tvx::test::LogCapture    capture;
    // A folder already holds the log's exact name, so opening that name for writing fails.
    if (c.file_is_folder) { ASSERT_EQ(::mkdir(roots.get_log_file().c_str(), 0700), 0); }
    // Mode 0500 still lets the folder be entered and listed; only creating files in it is refused.
    if (c.read_only) { ASSERT_EQ(::chmod(roots.get_logs().c_str(), 0500), 0); }

    std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
    EXPECT_NE(group_uptr, nullptr);
    // An empty name means that no log file is open. The capture still receives the records, which
    // shows that logging does not depend on the file.
    EXPECT_EQ(zel::util::LogMgr::use_instance().get_filename(), "");
    EXPECT_EQ(capture.count("INFO", "CProcessGroup::CreateProcessGroup begin"), 1);
    EXPECT_EQ(capture.count("INFO", "Plugin dir = /Library"), 1);
    struct stat st
    {
    };
    // Two outcomes satisfy this: with the name taken, stat succeeds but finds a folder; with the
    // read-only folder, stat fails because nothing was created.
    EXPECT_EQ(::stat(roots.get_log_file().c_str(), &st) == 0 && S_ISREG(st.st_mode), false);
    // Write permission is given back before roots goes out of scope.
    if (c.read_only) { ::chmod(roots.get_logs().c_str(), 0700); }
}

// The case name becomes the suffix of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EntryWithoutLogFile,
                         ::testing::Values(LogDirCase{"LogFileNameTaken", true, true, false},
                                           LogDirCase{"LogsFolderReadOnly", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing Logs folder, and the state folder above it, are made for the user alone and get
// the log file.
TEST(EntryLogFolder, MissingFoldersAreMadePrivateAndHoldTheLog)
{
    // The first pass lacks only the usual Logs folder. The second points the state folder at a
    // path whose parents are missing too, so several levels have to be made.
    for (const bool state_missing : {false, true})
    {
        tvx::test::RtasTestRoots roots({false, true});
        const std::string        state = roots.get_path() + "/state/new/deeper";
        // Set after roots is built and before start-up, so this is the value that start-up reads.
        if (state_missing) { ::setenv("XDG_STATE_HOME", state.c_str(), 1); }
        const std::string logs = state_missing ? state + "/log" : roots.get_logs();
        std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
        EXPECT_NE(group_uptr, nullptr);
        zel::util::LogMgr::use_instance().flush();
        const std::string file = logs + "/Vantrel TessaronVX RTAS.log.txt";
        EXPECT_EQ(zel::util::LogMgr::use_instance().get_filename(), file);
        // In the second pass the upper folder state/new is checked as well, since a parent made on
        // the way must be as private as the last folder.
        std::vector<std::string> made = {logs};
        if (state_missing) { made.push_back(roots.get_path() + "/state/new"); }
        for (const std::string& dir : made)
        {
            struct stat st
            {
            };
            ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
            // The mask drops the file type bits: a private folder has mode 040700, and 040700 &
            // 0777 leaves 0700.
            EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
        }
        EXPECT_NE(tvx::test::read_file(file).find("CProcessGroup::CreateProcessGroup begin"),
                  std::string::npos);
        group_uptr.reset();
    }
}

// Without the plug-ins folder there is no installed place to name: the error is logged, both
// paths stay empty but for the shared folder, and the group is made all the same.
TEST(EntryWithoutPluginsFolder, LogsTheLookupAndStillReturnsAGroup)
{
    // The Logs folder exists but the plug-ins folder does not, so no link to the bundle can be
    // placed either.
    tvx::test::RtasTestRoots                roots({true, false});
    tvx::test::LogCapture                   capture;
    std::unique_ptr<CProcessGroupInterface> group_uptr(CProcessGroup::CreateProcessGroup());
    EXPECT_NE(group_uptr, nullptr);
    // The path record is still written, with nothing after the equals sign, and the folder record
    // follows it.
    EXPECT_EQ(first_missing_in_order(
                  log_texts(capture),
                  {"Bundle path search failed ! fallback to old method",
                   "CProcessGroup::CreateProcessGroup FindFolder failed with error -43",
                   "Plugin path = ", "Plugin dir = /Library"}),
              "");
    EXPECT_EQ(capture.count("ERROR",
                            "CProcessGroup::CreateProcessGroup FindFolder failed with error -43"),
              1);
    EXPECT_EQ(sys::VarMac::use_instance().get_plugin_path(), "");
}

// Fails with a standard exception, whose text has to appear in the log. As the constructor never
// completes, there is no object to destroy.
class ThrowsStd
{
public:
    ThrowsStd() { throw std::runtime_error("no room for it"); }
    virtual ~ThrowsStd() = default;
};

// Throws an int, which a handler for std::exception does not take; only a catch-all does.
class ThrowsOther
{
public:
    ThrowsOther() { throw 42; }
    virtual ~ThrowsOther() = default;
};

// The exception must not leave build_part: the caller gets null, and the end record is written all
// the same. A null middle text adds no record, as the first call shows.
TEST(EntryFactories, PartWhoseConstructorThrowsGivesNullBetweenItsRecords)
{
    tvx::test::LogCapture capture;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((mppi::build_part<ThrowsStd, ThrowsStd>("x begin", nullptr, "x end")), nullptr);
    EXPECT_EQ((mppi::build_part<ThrowsOther, ThrowsOther>("y begin", "y more", "y end")), nullptr);
    // The exception's record falls after the begin and middle records and before the end record.
    EXPECT_EQ(log_texts(capture), (StrList{"x begin", "*** std::exception no room for it", "x end",
                                           "y begin", "y more", "*** unknown exception", "y end"}));
    EXPECT_EQ(log_texts(capture, "ERROR"),
              (StrList{"*** std::exception no room for it", "*** unknown exception"}));
}

// The factories hand over raw pointers that the caller owns. They are called here without a
// process group, so none of them may rely on one.
TEST(EntryFactories, EachFactoryBuildsItsPartBetweenItsRecords)
{
    tvx::test::RtasTestRoots            roots;
    tvx::test::LogCapture               capture;
    std::unique_ptr<mppi::BkgInterface> bkg(mppi::create_bkg());
    EXPECT_NE(bkg, nullptr);
    std::unique_ptr<mppi::DspInterface> dsp(mppi::create_dsp());
    EXPECT_NE(dsp, nullptr);
    std::unique_ptr<mppi::GuiInterface> gui(mppi::create_gui());
    EXPECT_NE(gui, nullptr);
    EXPECT_EQ(first_missing_in_order(log_texts(capture, "INFO"),
                                     {"create_bkg begin", "PluginBkg defined", "create_bkg end",
                                      "create_dsp begin", "create_dsp end", "create_gui begin",
                                      "create_gui end"}),
              "");
    EXPECT_TRUE(log_texts(capture, "ERROR").empty());
}

// The hook may have run already in an earlier test of this process, so the first call here only
// makes sure that the table is ready. The second must leave it ready and keep the chosen
// functions.
TEST(EntryFactories, SecondStartUpHookChangesNothing)
{
    mppi::extra_init_plugin();
    ASSERT_TRUE(CpuOpt::use_instance().is_ready());
    // These are static function pointers, so comparing them before and after shows whether the
    // hook chose again.
    const auto copy_ptr = CpuOpt::copy_1_1;
    const auto mix_ptr  = CpuOpt::mix_2_2;
    mppi::extra_init_plugin();
    EXPECT_TRUE(CpuOpt::use_instance().is_ready());
    EXPECT_EQ(CpuOpt::copy_1_1, copy_ptr);
    EXPECT_EQ(CpuOpt::mix_2_2, mix_ptr);
}

// The log is compared before bundle_identifier is called, so the exact list covers the first two
// helpers only: one record each, in call order.
TEST(EntryFactories, IdentityHelpers)
{
    tvx::test::LogCapture capture;
    EXPECT_EQ(mppi::rel_plugin_dir(), "Vantrel/TessaronVX");
    EXPECT_TRUE(mppi::is_midi_enabled());
    EXPECT_EQ(log_texts(capture),
              (StrList{"rel_plugin_dir ret_val = Vantrel/TessaronVX", "is_midi_enabled true"}));
    EXPECT_EQ(mppi::bundle_identifier(), "com.vantrel.TessaronVX.Macho.dpm");
}

}  // namespace
