#include "Privboot.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using privboot::ERR_AUTH_CANCELED;
using privboot::ERR_AUTH_DENIED;

// The system's folder listing, a bundle and authorization codes of the test's, and a start that
// only records (or the system's, through pkexec).
class FakePlatform : public privboot::SystemLaunchPlatform
{
public:
    FakePlatform() : SystemLaunchPlatform(true) {}
    int  create_authorization() override { return _create_err; }
    int  copy_admin_rights() override { return _rights_err; }
    bool get_bundle_path(std::string& path) override
    {
        path = _bundle;
        return !_bundle.empty();
    }
    int execute_privileged(const std::string& exe_path) override
    {
        _started.push_back(exe_path);
        if (_system_start_flag) { return SystemLaunchPlatform::execute_privileged(exe_path); }
        return _exec_err;
    }
    bool list_folder(const std::string& folder, std::vector<std::string>& path_arr) override
    {
        if (_throw_flag) { throw 1; }
        return SystemLaunchPlatform::list_folder(folder, path_arr);
    }

    std::string              _bundle;
    int                      _create_err = 0;
    int                      _rights_err = 0;
    int                      _exec_err   = 0;
    bool                     _throw_flag = false;
    bool                     _system_start_flag = false;
    std::vector<std::string> _started;
};

class PrivbootFixture : public ::testing::Test
{
protected:
    PrivbootFixture()
    {
        _platform._bundle = _dir.get_path() + "/privboot.app";
        std::filesystem::create_directories(resources());
    }
    std::string resources() const { return _platform._bundle + "/Contents/Resources"; }
    // An application bundle with its executable.
    std::string add_app(const std::string& name)
    {
        const std::string base = name.substr(0, name.size() - 4);
        const std::string dir  = resources() + "/" + name + "/Contents/Linux-x86_64";
        std::filesystem::create_directories(dir);
        tvx::test::write_file(dir + "/" + base, "#!/bin/sh\n");
        ::chmod((dir + "/" + base).c_str(), 0755);
        return resources() + "/" + name;
    }
    std::vector<std::string> run(int want_status = 0)
    {
        std::ostringstream err;
        EXPECT_EQ(want_status, privboot::run_privboot(_platform, err));
        std::vector<std::string> lines;
        std::istringstream       in(err.str());
        for (std::string l; std::getline(in, l);) { lines.push_back(l); }
        return lines;
    }

    tvx::test::TempDir _dir{"tvx_privboot"};
    FakePlatform       _platform;
};

const std::vector<std::string> HEAD = {"privboot: starting ...", "privboot: AuthorizationCreate ...",
                                       "privboot: AuthorizationCreate done"};

TEST_F(PrivbootFixture, StartsTheApplicationFound)
{
    const std::string app = add_app("installer.app");
    std::vector<std::string> want = HEAD;
    want.insert(want.end(), {"privboot: looking at " + app, "privboot: Match"});
    EXPECT_EQ(want, run());
    EXPECT_EQ(std::vector<std::string>{app + "/Contents/Linux-x86_64/installer"}, _platform._started);
}

TEST_F(PrivbootFixture, NoApplicationListsTheEntries)
{
    tvx::test::write_file(resources() + "/readme.txt", "x");
    add_app("other.APP");
    const std::vector<std::string> lines = run(1);
    EXPECT_EQ("privboot: No app found", lines.back());
    EXPECT_EQ(HEAD.size() + 3, lines.size());
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "privboot: looking at " + resources() + "/readme.txt"));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "privboot: looking at " + resources() + "/other.APP"));
    EXPECT_TRUE(_platform._started.empty());
}

TEST_F(PrivbootFixture, TwoApplicationsTheFirstInFolderOrderStarts)
{
    add_app("a.app");
    add_app("b.app");
    std::vector<std::string> order;
    ASSERT_TRUE(_platform.SystemLaunchPlatform::list_folder(resources(), order));
    ASSERT_EQ(2u, order.size());
    const std::string first = order[0].substr(order[0].size() - 5, 1);  // "a" or "b"
    run();
    EXPECT_EQ(std::vector<std::string>{order[0] + "/Contents/Linux-x86_64/" + first}, _platform._started);
}

TEST_F(PrivbootFixture, AuthorizationFailuresAreReportedAndTheLauncherGoesOn)
{
    add_app("installer.app");
    struct Row
    {
        int         create_err;
        int         rights_err;
        const char* line_0;
    };
    const Row rows[] = {
        {ERR_AUTH_CANCELED, 0, "Authorization failed !"},
        {ERR_AUTH_DENIED, 0, "Authorization failed !"},
        {-1, 0, "Authorization failed (other)!"},
        {0, ERR_AUTH_CANCELED, "Authorization failed (3)!"},
        {0, ERR_AUTH_DENIED, "Authorization failed (3)!"},
        {0, -2, "Authorization failed (4)!"},
    };
    for (const Row& r : rows)
    {
        _platform._create_err = r.create_err;
        _platform._rights_err = r.rights_err;
        _platform._started.clear();
        const auto lines = run();
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), r.line_0)) << r.line_0;
        EXPECT_EQ(1u, _platform._started.size()) << r.line_0;
    }
}

// Whatever keeps the application from running ends the launcher with 1.
TEST_F(PrivbootFixture, FailedStepsStartNothingAndEndWithOne)
{
    struct Row
    {
        const char* what_0;
        const char* line_0;
    };
    const Row rows[] = {
        {"no bundle", "privboot: CFBundleGetMainBundle failed"},
        {"no resources", "privboot: CFBundleCopyResourceURL failed"},
        {"no executable", "privboot: CFBundleCopyExecutableURL failed"},
        {"exec fails", "privboot: AuthorizationExecuteWithPrivileges failed"},
        {"exception", "privboot: Exception catched"},
        {"cancelled", "privboot: AuthorizationExecuteWithPrivileges failed"},
        {"denied", "privboot: AuthorizationExecuteWithPrivileges failed"},
    };
    for (const Row& r : rows)
    {
        tvx::test::TempDir dir("tvx_privboot_row");
        _platform._bundle = dir.get_path() + "/p.app";
        std::filesystem::create_directories(resources());
        _platform._started.clear();
        _platform._exec_err   = 0;
        _platform._throw_flag = false;
        const std::string what = r.what_0;
        if (what == "no bundle") { _platform._bundle.clear(); }
        else if (what == "no resources") { std::filesystem::remove_all(resources()); }
        else if (what == "no executable") { std::filesystem::create_directories(resources() + "/x.app"); }
        else
        {
            add_app("installer.app");
            if (what == "exec fails") { _platform._exec_err = privboot::ERR_START_FAILED; }
            else if (what == "cancelled") { _platform._exec_err = ERR_AUTH_CANCELED; }
            else if (what == "denied") { _platform._exec_err = ERR_AUTH_DENIED; }
            else { _platform._throw_flag = true; }
        }
        const auto lines = run(1);
        EXPECT_EQ(r.line_0, lines.back()) << what;
        // A refused start reports the refused rights before it.
        const bool refused = what == "cancelled" || what == "denied";
        EXPECT_EQ(refused ? 1 : 0,
                  std::count(lines.begin(), lines.end(), "Authorization failed (3)!"))
            << what;
        if (_platform._exec_err == 0) { EXPECT_TRUE(_platform._started.empty()) << what; }
    }
}

// Programs by absolute paths; the program's folder is an option's value and the program a "./"
// name, so no folder name reads as an assignment or an option.
TEST(PrivbootStart, PkexecGetsAnArgumentVectorWithTheDisplay)
{
    using privboot::SystemLaunchPlatform;
    ::setenv("DISPLAY", ":7", 1);
    ::setenv("XAUTHORITY", "/home/u/.Xauthority", 1);
    EXPECT_EQ(
        (std::vector<std::string>{"/usr/bin/pkexec", "/usr/bin/env",
                                  "--chdir=/b/a=b/-x/installer.app/Contents/Linux-x86_64", "--",
                                  "DISPLAY=:7", "XAUTHORITY=/home/u/.Xauthority", "./installer"}),
        SystemLaunchPlatform::make_argv("/b/a=b/-x/installer.app/Contents/Linux-x86_64/installer",
                                        true, "/usr/bin/pkexec"));
    EXPECT_EQ(std::vector<std::string>{"/x/installer"},
              SystemLaunchPlatform::make_argv("/x/installer", false, ""));
    ::unsetenv("XAUTHORITY");
    EXPECT_EQ((std::vector<std::string>{"/p/pkexec", "/usr/bin/env", "--chdir=/x", "--",
                                        "DISPLAY=:7", "./installer"}),
              SystemLaunchPlatform::make_argv("/x/installer", true, "/p/pkexec"));
    ::unsetenv("DISPLAY");
    // A program whose own name holds "=" cannot be started through env.
    EXPECT_EQ(std::vector<std::string>{},
              SystemLaunchPlatform::make_argv("/x/a=b", true, "/p/pkexec"));
}

TEST(PrivbootStart, PkexecIsLookedUpInAbsoluteFoldersOnly)
{
    tvx::test::TempDir dir("tvx_privboot_path");
    const std::string  d = dir.get_path();
    for (const char* sub_0 : {"/rel", "/abs", "/plain"})
    {
        std::filesystem::create_directories(d + sub_0);
    }
    for (const char* sub_0 : {"/rel", "/abs"})
    {
        tvx::test::write_file(d + sub_0 + "/pkexec", "#!/bin/sh\n");
        ::chmod((d + sub_0 + "/pkexec").c_str(), 0755);
    }
    tvx::test::write_file(d + "/plain/pkexec", "not a program");
    ::chmod((d + "/plain/pkexec").c_str(), 0644);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(d);
    using privboot::SystemLaunchPlatform;
    EXPECT_EQ(d + "/abs/pkexec",
              SystemLaunchPlatform::find_program("pkexec", "rel::.:" + d + "/plain:" + d + "/abs"));
    EXPECT_EQ("", SystemLaunchPlatform::find_program("pkexec", "rel:" + d + "/plain"));
    // One that cannot be run is named with the reason, unless a later folder holds one that can.
    std::string unrunnable = "x";
    int         err        = 0;
    EXPECT_EQ("", SystemLaunchPlatform::find_program("pkexec", "rel:" + d + "/plain", &unrunnable, &err));
    EXPECT_EQ(d + "/plain/pkexec", unrunnable);
    EXPECT_EQ(EACCES, err);
    EXPECT_EQ(d + "/abs/pkexec", SystemLaunchPlatform::find_program("pkexec", d + "/plain:" + d + "/abs",
                                                                    &unrunnable, &err));
    std::filesystem::current_path(cwd);
}

// A private PATH holding a stand-in pkexec (or none), and an application whose program records
// how it was started and then waits for the test's word before it ends.
class PkexecFixture : public ::testing::Test
{
protected:
    PkexecFixture()
    {
        const char* path_0 = std::getenv("PATH");
        _old_path          = path_0 != nullptr ? path_0 : "";
        std::filesystem::create_directories(bin());
        ::setenv("PATH", (bin() + ":/usr/bin:/bin").c_str(), 1);
        ::setenv("DISPLAY", ":42", 1);
        ::setenv("XAUTHORITY", "/x/auth", 1);
    }
    ~PkexecFixture() override
    {
        ::setenv("PATH", _old_path.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("XAUTHORITY");
    }
    std::string bin() const { return _dir.get_path() + "/bin"; }
    std::string mark(const char* name_0) const { return _dir.get_path() + "/" + name_0; }
    void        stand_in(const std::string& body, mode_t mode = 0755)
    {
        // Its arguments, each ended by a line break, then whatever the row does. A mark is
        // written beside its place and renamed there: whoever sees it sees the whole text.
        tvx::test::write_file(bin() + "/pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                     mark("args.part") + "'\nmv '" +
                                                     mark("args.part") + "' '" + mark("args") +
                                                     "'\n" + body);
        ::chmod((bin() + "/pkexec").c_str(), mode);
    }
    // The program of an application below folder: it notes where it runs and what it was given.
    std::string add_program(const std::string& folder)
    {
        const std::string dir =
            _dir.get_path() + "/" + folder + "/installer.app/Contents/Linux-x86_64";
        std::filesystem::create_directories(dir);
        tvx::test::write_file(
            dir + "/installer",
            "#!/bin/sh\n"
            "printf '%s|%s|%s|%s\\n' \"$PWD\" \"$DISPLAY\" \"$XAUTHORITY\" \"$#\" > '" +
                mark("ran.part") + "'\nmv '" + mark("ran.part") + "' '" + mark("ran") +
                "'\n"
                "while [ ! -e '" +
                mark("go") +
                "' ]; do sleep 0.02; done\n"
                "touch '" +
                mark("done") + "'\n");
        ::chmod((dir + "/installer").c_str(), 0755);
        return dir + "/installer";
    }
    bool wait_for(const std::string& path)
    {
        // A bound for a stuck program only: a loaded machine may take seconds to start a shell.
        for (int k = 0; k < 3000 && !std::filesystem::exists(path); ++k) { ::usleep(10000); }
        return std::filesystem::exists(path);
    }

    tvx::test::TempDir _dir{"tvx_privboot_pkexec"};
    std::string        _old_path;
};

// pkexec missing or not runnable, the dialog dismissed, the rights refused: nothing runs and
// the start says why.
TEST_F(PkexecFixture, AFailedStartIsReported)
{
    struct Row
    {
        const char* what_0;
        const char* body_0;  // nullptr: no pkexec on the PATH
        mode_t      mode;
        int         want;
        const char* problem_0;  // how the reason begins
    };
    const Row rows[] = {
        {"no pkexec", nullptr, 0755, privboot::ERR_NO_PKEXEC,
         "pkexec, which asks for the administrator's password, is not in the folders of PATH ("},
        {"not a program", "", 0, privboot::ERR_START_FAILED, ""},
        {"dismissed", "exit 126\n", 0755, ERR_AUTH_CANCELED, ""},
        {"not authorized", "exit 127\n", 0755, ERR_AUTH_DENIED, ""},
        {"killed", "kill -9 $$\n", 0755, privboot::ERR_START_FAILED, "pkexec ended by signal 9"},
    };
    const std::string exe = add_program("app");
    for (const Row& r : rows)
    {
        std::filesystem::remove(bin() + "/pkexec");
        std::filesystem::remove(mark("args"));
        if (r.body_0 != nullptr && r.mode == 0)
        {
            // Executable, but no program the system can run: the exec itself fails.
            tvx::test::write_file(bin() + "/pkexec", std::string("\x7f"
                                                                 "ELF garbage",
                                                                 12));
            ::chmod((bin() + "/pkexec").c_str(), 0755);
        }
        else if (r.body_0 != nullptr) { stand_in(r.body_0, r.mode); }
        privboot::SystemLaunchPlatform p(true);
        EXPECT_EQ(r.want, p.execute_privileged(exe)) << r.what_0;
        EXPECT_EQ(0u, p.get_start_problem().find(r.problem_0)) << r.what_0 << ": " << p.get_start_problem();
        EXPECT_FALSE(std::filesystem::exists(mark("ran"))) << r.what_0;
    }
}

// pkexec granted the rights and ran env, which could not run the program (not executable, or
// not a program for this system): env's 126 or 127 is not a refused authorization.
TEST_F(PkexecFixture, AProgramThatCannotRunIsNotARefusal)
{
    stand_in("exec \"$@\"\n");
    const std::string exe = add_program("app");
    struct Row
    {
        const char* what_0;
        std::string content;
        mode_t      mode;
        const char* ended_0;  // the last program pkexec's process ran, and its status
    };
    const Row rows[] = {
        {"not executable", "#!/bin/sh\n", 0644, "env ended with 126"},
        // env's exec falls back to the shell, which finds no command in it.
        {"no program for this system", std::string("\x7f" "ELF garbage", 12), 0755,
         "sh ended with 127"},
    };
    for (const Row& r : rows)
    {
        tvx::test::write_file(exe, r.content);
        ::chmod(exe.c_str(), r.mode);
        privboot::SystemLaunchPlatform p(true);
        EXPECT_EQ(privboot::ERR_PROGRAM_NOT_RUN, p.execute_privileged(exe)) << r.what_0;
        EXPECT_EQ("the rights were granted, but " + exe + " could not be run (" +
                      r.ended_0 + ")",
                  p.get_start_problem())
            << r.what_0;
    }
}

// Under folders named "a=b" and "-x" the program itself starts, from its own folder, with the
// display handed over; the launcher returns while it runs.
TEST_F(PkexecFixture, TheProgramStartsWhateverItsFoldersAreNamed)
{
    stand_in("exec \"$@\"\n");
    for (const char* folder_0 : {"a=b", "-x", "a=b/-x"})
    {
        for (const char* name_0 : {"ran", "go", "done"}) { std::filesystem::remove(mark(name_0)); }
        const std::string              exe = add_program(folder_0);
        privboot::SystemLaunchPlatform p(true);
        EXPECT_EQ(0, p.execute_privileged(exe)) << folder_0;
        ASSERT_TRUE(wait_for(mark("ran"))) << folder_0;
        EXPECT_FALSE(std::filesystem::exists(mark("done"))) << "waited for the program";
        const std::string folder = exe.substr(0, exe.find_last_of('/'));
        EXPECT_EQ(folder + "|:42|/x/auth|0\n", tvx::test::read_file(mark("ran"))) << folder_0;
        EXPECT_EQ("/usr/bin/env\n--chdir=" + folder +
                      "\n--\nDISPLAY=:42\nXAUTHORITY=/x/auth\n./installer\n",
                  tvx::test::read_file(mark("args")));
        tvx::test::write_file(mark("go"), "");
        EXPECT_TRUE(wait_for(mark("done"))) << folder_0;
    }
}

// The whole launcher: a refused authorization is the request's message; a missing pkexec and a
// program that pkexec's env could not run are named, and are no refusal. Each ends with 1.
TEST_F(PkexecFixture, TheLauncherSaysWhyTheStartFailed)
{
    FakePlatform platform;
    platform._system_start_flag = true;
    platform._bundle            = _dir.get_path() + "/privboot.app";
    const std::string app       = platform._bundle + "/Contents/Resources/installer.app";
    const std::string exe       = app + "/Contents/Linux-x86_64/installer";
    std::filesystem::create_directories(app + "/Contents/Linux-x86_64");
    struct Row
    {
        const char*              what_0;
        const char*              pkexec_0;  // nullptr: none on the PATH
        mode_t                   exe_mode;
        std::vector<std::string> tail;
        mode_t                   pkexec_mode = 0755;
    };
    const Row rows[] = {
        {"refused", "exit 126\n", 0755, {"Authorization failed (3)!"}},
        {"no pkexec", nullptr, 0755,
         {"privboot: pkexec, which asks for the administrator's password, is not in the folders of "
          "PATH (" + bin() + ":/usr/bin:/bin); it comes with polkit (Debian package pkexec)"}},
        {"not executable", "exec \"$@\"\n", 0644,
         {"privboot: the rights were granted, but " + exe + " could not be run (env ended with 126)"}},
        // Installed, but not for this user to run: not sent to install it.
        {"pkexec not executable", "exec \"$@\"\n", 0755,
         {"privboot: pkexec, which asks for the administrator's password, is there (" + bin() +
          "/pkexec) but cannot be run: Permission denied"},
         0644},
    };
    for (const Row& r : rows)
    {
        tvx::test::write_file(exe, "#!/bin/sh\n");
        ::chmod(exe.c_str(), r.exe_mode);
        std::filesystem::remove(bin() + "/pkexec");
        // The system's own pkexec must not be found either.
        ::setenv("PATH", (r.pkexec_0 != nullptr && r.pkexec_mode == 0755 ? bin() + ":/usr/bin:/bin"
                                                                          : bin())
                             .c_str(),
                 1);
        if (r.pkexec_0 != nullptr) { stand_in(r.pkexec_0, r.pkexec_mode); }
        std::vector<std::string> want = HEAD;
        want.insert(want.end(), {"privboot: looking at " + app, "privboot: Match"});
        if (r.pkexec_0 == nullptr)
        {
            want.push_back("privboot: pkexec, which asks for the administrator's password, is not "
                           "in the folders of PATH (" + bin() + "); it comes with polkit (Debian "
                           "package pkexec)");
        }
        else { want.insert(want.end(), r.tail.begin(), r.tail.end()); }
        want.push_back("privboot: AuthorizationExecuteWithPrivileges failed");
        std::ostringstream err;
        EXPECT_EQ(1, privboot::run_privboot(platform, err)) << r.what_0;
        std::vector<std::string> lines;
        std::istringstream       in(err.str());
        for (std::string l; std::getline(in, l);) { lines.push_back(l); }
        EXPECT_EQ(want, lines) << r.what_0;
    }
}

// As root the start runs the program itself, detached: the launcher returns at once, or reports
// a program that cannot be run.
TEST(PrivbootStart, RootStartsTheProgramDirectlyWithoutWaiting)
{
    tvx::test::TempDir dir("tvx_privboot_start");
    const std::string  exe  = dir.get_path() + "/prog";
    const std::string  mark = dir.get_path() + "/ran";
    const std::string  go   = dir.get_path() + "/go";
    // The program ends only once the test says so (or after 30 s): a launcher that waited for
    // it would return after its mark, not before.
    tvx::test::write_file(exe, "#!/bin/sh\nk=0\nwhile [ ! -e '" + go +
                                   "' ] && [ $k -lt 1500 ]; do sleep 0.02; k=$((k+1)); done\n"
                                   "touch '" + mark + "'\n");
    ::chmod(exe.c_str(), 0755);
    privboot::SystemLaunchPlatform p(false);
    EXPECT_EQ(0, p.execute_privileged(exe));
    EXPECT_FALSE(std::filesystem::exists(mark)) << "waited for the program";
    tvx::test::write_file(go, "");
    for (int k = 0; k < 3000 && !std::filesystem::exists(mark); ++k) { ::usleep(10000); }
    EXPECT_TRUE(std::filesystem::exists(mark));
    tvx::test::write_file(exe, std::string("\x7f"
                                           "ELF garbage",
                                           12));
    EXPECT_EQ(privboot::ERR_PROGRAM_NOT_RUN, p.execute_privileged(exe));
    EXPECT_EQ(exe + " could not be run: Exec format error", p.get_start_problem());
    EXPECT_EQ(privboot::ERR_PROGRAM_NOT_RUN, p.execute_privileged(dir.get_path() + "/none"));
}

}  // namespace
