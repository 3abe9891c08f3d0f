// The installer's helper install_tree.sh as the bundle ships it: a merge or a replace that fails or
// is stopped halfway leaves the destination as it was, and a run clears what interrupted runs left.
// Tests run as root, to whom every folder is writable: a stand-in mv first on PATH refuses one
// rename, or stops the run by SIGTERM to its process group as the installer does when it ends.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace install_tree_test
{
namespace
{

namespace fs = std::filesystem;
using tvx::test::read_file;
using tvx::test::write_file;
using Tree = std::map<std::string, std::string>;

const std::string SCRIPT = std::string(TVX_INSTALLER_DIR) +
                           "/privboot.app/Contents/Resources/installer.app/Contents/Resources/"
                           "install_tree.sh";

// Every entry below a folder, dot names included: files with their bytes, folders as "/".
Tree tree_of(const std::string& dir)
{
    Tree m;
    for (const auto& e : fs::recursive_directory_iterator(dir))
    {
        const std::string rel = fs::relative(e.path(), dir).string();
        m[rel] = e.is_directory() ? "/" : read_file(e.path().string());
    }
    return m;
}

void plant(const std::string& root, const Tree& tree)
{
    for (const auto& [k, v] : tree)
    {
        fs::create_directories(fs::path(root + "/" + k).parent_path());
        write_file(root + "/" + k, v);
    }
}

class InstallTree : public ::testing::Test
{
protected:
    InstallTree()
    {
        fs::create_directories(bin());
        fs::create_directories(d() + "/dst");
    }
    std::string d() const { return _dir.get_path(); }
    std::string bin() const { return d() + "/bin"; }
    // A stand-in mv: the body runs first, with the arguments' text in $all, then the real mv.
    void stand_in_mv(const std::string& body)
    {
        write_file(bin() + "/mv", "#!/bin/sh\nall=\"$*\"\n" + body + "exec /bin/mv \"$@\"\n");
        ::chmod((bin() + "/mv").c_str(), 0755);
    }
    // The script in a session of its own, so that a stop reaches its whole process group.
    tvx::test::ProgramResult run(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/setsid", "-w", "/bin/sh", SCRIPT};
        argv.insert(argv.end(), args.begin(), args.end());
        const char* path_0 = std::getenv("PATH");
        return tvx::test::run_program(argv, d(),
                                      {"PATH=" + bin() + ":" + (path_0 != nullptr ? path_0 : "/usr/bin:/bin")});
    }

    tvx::test::TempDir _dir{"tvx_install_tree"};
};

// The script's own lines of its error output, without what the shell says of a killed command.
std::string said(const std::string& err)
{
    std::string out;
    for (size_t pos = 0; pos < err.size();)
    {
        const size_t      end  = std::min(err.find('\n', pos), err.size());
        const std::string line = err.substr(pos, end - pos);
        if (line.rfind("install_tree.sh: ", 0) == 0) { out += line + "\n"; }
        pos = end + 1;
    }
    return out;
}

const Tree OLD_SAMPLES = {{"a.wav", "old a"}, {"sub/b.wav", "old b"}, {"mine.wav", "the user's"}};
const Tree NEW_SAMPLES = {{"a.wav", "new a"}, {"sub/b.wav", "new b"}, {"new.wav", "new"},
                          {"newdir/c.wav", "new c"}};

// Entries go in in name order: a.wav is replaced, new.wav and newdir/ added before sub/b.wav.
// When its rename fails, or the run is stopped there, all of them go back out.
TEST_F(InstallTree, AMergeThatFailsHalfwayPutsEverythingBack)
{
    struct Row
    {
        const char* what_0;
        const char* mv_0;
        bool        done;
    };
    const Row rows[] = {
        {"every rename done", "", true},
        {"the rename of sub/b.wav refused",
         "case $all in *sub/b.wav*) echo 'mv: refused' >&2; exit 1;; esac\n", false},
        {"stopped at sub/b.wav", "case $all in *sub/b.wav*) kill -TERM 0; sleep 5;; esac\n", false},
    };
    for (const Row& r : rows)
    {
        fs::remove_all(d() + "/dst");
        plant(d() + "/src", NEW_SAMPLES);
        plant(d() + "/dst/samples", OLD_SAMPLES);
        const Tree before = tree_of(d() + "/dst");
        stand_in_mv(r.mv_0);
        const auto res = run({"merge", d() + "/src", d() + "/dst/samples"});
        EXPECT_EQ(r.done ? 0 : 1, res.code) << r.what_0 << ": " << res.err;
        if (r.done)
        {
            Tree merged = OLD_SAMPLES;
            for (const auto& [k, v] : NEW_SAMPLES) { merged[k] = v; }
            Tree want = {{"samples", "/"}, {"samples/sub", "/"}, {"samples/newdir", "/"}};
            for (const auto& [k, v] : merged) { want["samples/" + k] = v; }
            EXPECT_EQ(want, tree_of(d() + "/dst")) << r.what_0;
        }
        else
        {
            // No file replaced, none added, nothing left beside.
            EXPECT_EQ(before, tree_of(d() + "/dst")) << r.what_0;
        }
        if (r.mv_0[0] != '\0' && std::string(r.what_0).find("refused") != std::string::npos)
        {
            EXPECT_NE(std::string::npos,
                      res.err.find("install_tree.sh: putting the files of " + d() +
                                   "/src in place below " + d() +
                                   "/dst/samples failed; " + d() + "/dst/samples is left as it was"))
                << res.err;
        }
        if (std::string(r.what_0).find("stopped") != std::string::npos)
        {
            EXPECT_NE(std::string::npos,
                      res.err.find("install_tree.sh: stopped; " + d() + "/dst/samples is left as it was\n"))
                << res.err;
        }
    }
}

// A replace stopped at each of its renames: before the earlier bundle goes aside, between the
// renames, just after the new one went in (also where there was none). What was there is back in
// place, nothing is left beside it, and the script says only that.
TEST_F(InstallTree, AReplaceStoppedAtItsRenamesPutsTheEarlierBack)
{
    const Tree old_bundle = {{"Contents/Info.txt", "old"}, {"Contents/old_only.txt", "old"}};
    const char* const after_0 =
        "case $all in *.B.new.*/B\\ *) /bin/mv \"$@\"; kill -TERM 0; sleep 5;; esac\n";
    struct Row
    {
        const char* what_0;
        const char* mv_0;
        bool        earlier;  // a bundle there before
    };
    const Row rows[] = {
        {"before the move aside", "case $all in *.B.old.*) kill -TERM 0; sleep 5;; esac\n", true},
        {"between the renames", "case $all in *.B.new.*) kill -TERM 0; sleep 5;; esac\n", true},
        {"after the new one went in", after_0, true},
        {"after the new one went in, none there before", after_0, false},
    };
    for (const Row& r : rows)
    {
        fs::remove_all(d() + "/dst");
        fs::create_directories(d() + "/dst");
        plant(d() + "/src/B", {{"Contents/Info.txt", "new"}});
        if (r.earlier) { plant(d() + "/dst/B", old_bundle); }
        const Tree before = tree_of(d() + "/dst");
        stand_in_mv(r.mv_0);
        const auto res = run({"replace", d() + "/src/B", d() + "/dst", "B"});
        EXPECT_EQ(1, res.code) << r.what_0 << ": " << res.err;
        EXPECT_EQ(before, tree_of(d() + "/dst")) << r.what_0;
        EXPECT_EQ("install_tree.sh: stopped; " + d() + "/dst/B is left as it was\n", said(res.err))
            << r.what_0 << ": " << res.err;
    }
}

// A stop just after make_own's mktemp made a folder, before the run recorded it (the name
// printed or not yet): the folder goes with the rest.
TEST_F(InstallTree, AStopRightAfterAFolderIsMadeLeavesNoFolder)
{
    struct Row
    {
        const char* what_0;
        const char* mode_0;
        const char* kind_0;
        bool        told;  // the name printed before the stop
    };
    const Row rows[] = {
        {"replace, its new folder", "replace", ".new.", true},
        {"replace, its old folder", "replace", ".old.", true},
        {"merge, its new folder, name untold", "merge", ".new.", false},
        {"merge, its old folder", "merge", ".old.", true},
        {"replace, its old folder, name untold", "replace", ".old.", false},
    };
    for (const Row& r : rows)
    {
        fs::remove_all(d() + "/dst");
        fs::remove_all(d() + "/src");
        const bool replace = std::string(r.mode_0) == "replace";
        if (replace)
        {
            plant(d() + "/src/B", {{"Contents/Info.txt", "new"}});
            plant(d() + "/dst/B", {{"Contents/Info.txt", "old"}});
        }
        else
        {
            plant(d() + "/src", NEW_SAMPLES);
            plant(d() + "/dst/samples", OLD_SAMPLES);
        }
        const Tree before = tree_of(d() + "/dst");
        stand_in_mv("");
        // A slowed mktemp: the folder made, then the stop.
        write_file(bin() + "/mktemp",
                   std::string("#!/bin/sh\nd=$(/usr/bin/mktemp \"$@\") || exit 1\n") +
                       (r.told ? "echo \"$d\"\n" : "") + "case \"$*\" in *" + r.kind_0 +
                       "*) kill -TERM 0; sleep 5;; esac\n" + (r.told ? "" : "echo \"$d\"\n"));
        ::chmod((bin() + "/mktemp").c_str(), 0755);
        const auto res = replace ? run({"replace", d() + "/src/B", d() + "/dst", "B"})
                                 : run({"merge", d() + "/src", d() + "/dst/samples"});
        fs::remove(bin() + "/mktemp");
        EXPECT_EQ(1, res.code) << r.what_0 << ": " << res.err;
        EXPECT_EQ(before, tree_of(d() + "/dst")) << r.what_0;
        EXPECT_EQ("install_tree.sh: stopped; " + d() + (replace ? "/dst/B" : "/dst/samples") +
                      " is left as it was\n",
                  said(res.err))
            << r.what_0 << ": " << res.err;
    }
}

// Folders of the script's naming beside the destination that no run holds are an interrupted
// run's: the next run removes them. A locked one is a running installer's, and an .old folder
// while the destination is missing holds the only copy: both stay, as do names not of its making.
TEST_F(InstallTree, ARunClearsWhatInterruptedRunsLeft)
{
    plant(d() + "/src", NEW_SAMPLES);
    plant(d() + "/src/B", {{"Contents/Info.txt", "new"}});
    for (const char* name_0 :
         {".samples.new.abc123", ".samples.old.def456", ".samples.new.lck123", ".samples.new.toolong1",
          ".other.new.abc123", ".B.old.ghi789", "samples.new.abc123"})
    {
        plant(d() + "/dst/" + name_0, {{"x", "left"}});
    }
    // A merge killed midway: the file it replaced is only in its .old folder.
    plant(d() + "/dst/.samples.old.kep456", {{"old/sub/a.wav", "the user's"}});
    const int lock_fd = ::open((d() + "/dst/.samples.new.lck123").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock_fd, 0);
    ASSERT_EQ(0, ::flock(lock_fd, LOCK_EX | LOCK_NB));
    stand_in_mv("");
    EXPECT_EQ(0, run({"merge", d() + "/src", d() + "/dst/samples"}).code);
    // B is missing while its .old folder is there.
    const auto res = run({"replace", d() + "/src/B", d() + "/dst", "B"});
    EXPECT_EQ(0, res.code) << res.err;
    ::close(lock_fd);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d() + "/dst")) { names.push_back(e.path().filename()); }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{".B.old.ghi789", ".other.new.abc123", ".samples.new.lck123",
                                        ".samples.new.toolong1", ".samples.old.kep456", "B", "samples",
                                        "samples.new.abc123"}),
              names);
    EXPECT_EQ("the user's", read_file(d() + "/dst/.samples.old.kep456/old/sub/a.wav"));
    // With B in place, its stale .old folder goes at the next run.
    EXPECT_EQ(0, run({"replace", d() + "/src/B", d() + "/dst", "B"}).code);
    EXPECT_FALSE(fs::exists(d() + "/dst/.B.old.ghi789"));
}

}  // namespace
}  // namespace install_tree_test
