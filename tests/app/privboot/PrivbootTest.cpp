#include "Privboot.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using privboot::ERR_AUTH_CANCELED;
using privboot::ERR_AUTH_DENIED;

// The system's folder listing, a bundle and authorization codes of the test's, and a start that
// only records.
class FakePlatform : public privboot::SystemLaunchPlatform
{
public:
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
    std::vector<std::string> run()
    {
        std::ostringstream err;
        EXPECT_EQ(0, privboot::run_privboot(_platform, err));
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
    const std::vector<std::string> lines = run();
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

TEST_F(PrivbootFixture, FailedStepsStartNothingAndStillEndWithZero)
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
            if (what == "exec fails") { _platform._exec_err = -1; }
            else { _platform._throw_flag = true; }
        }
        const auto lines = run();
        EXPECT_EQ(r.line_0, lines.back()) << what;
        if (what != "exec fails") { EXPECT_TRUE(_platform._started.empty()) << what; }
    }
}

TEST(PrivbootStart, PkexecGetsAnArgumentVectorWithTheDisplay)
{
    ::setenv("DISPLAY", ":7", 1);
    ::setenv("XAUTHORITY", "/home/u/.Xauthority", 1);
    EXPECT_EQ((std::vector<std::string>{"pkexec", "env", "DISPLAY=:7", "XAUTHORITY=/home/u/.Xauthority",
                                        "/b/installer.app/Contents/Linux-x86_64/installer"}),
              privboot::SystemLaunchPlatform::make_argv("/b/installer.app/Contents/Linux-x86_64/installer", false));
    EXPECT_EQ(std::vector<std::string>{"/x/installer"},
              privboot::SystemLaunchPlatform::make_argv("/x/installer", true));
    ::unsetenv("XAUTHORITY");
    EXPECT_EQ((std::vector<std::string>{"pkexec", "env", "DISPLAY=:7", "/x/installer"}),
              privboot::SystemLaunchPlatform::make_argv("/x/installer", false));
    ::unsetenv("DISPLAY");
}

// As root the start runs the program itself, detached: the launcher returns at once.
TEST(PrivbootStart, RootStartsTheProgramDirectlyWithoutWaiting)
{
    if (::geteuid() != 0) { GTEST_SKIP() << "needs root"; }
    tvx::test::TempDir dir("tvx_privboot_start");
    const std::string  exe  = dir.get_path() + "/prog";
    const std::string  mark = dir.get_path() + "/ran";
    tvx::test::write_file(exe, "#!/bin/sh\nsleep 0.2\ntouch '" + mark + "'\n");
    ::chmod(exe.c_str(), 0755);
    privboot::SystemLaunchPlatform p;
    EXPECT_EQ(0, p.execute_privileged(exe));
    EXPECT_FALSE(std::filesystem::exists(mark)) << "did not wait";
    for (int k = 0; k < 300 && !std::filesystem::exists(mark); ++k) { ::usleep(10000); }
    EXPECT_TRUE(std::filesystem::exists(mark));
}

}  // namespace
