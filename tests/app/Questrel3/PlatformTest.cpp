/*
 * Checks the installer's platform layer: bundle and log folders, system values, the clock, and the
 * headless backend's scripted answers. Overrides set through the platform functions belong to the
 * whole process, so each test that sets one clears it with an empty string or nullptr before it
 * ends. Environment variables go through a scoped helper that puts the old state back.
 */
#include "Questrel3/HeadlessBackend.h"
#include "Questrel3/Platform.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

namespace platform = installer::platform;

// Sets or clears an environment variable for one scope.
class Env
{
public:
    Env(const char* name_0, const char* val_0) : _name(name_0)
    {
        // The old value is copied before setenv, which may change the storage getenv points to.
        // _had tells a variable that was unset from one set to an empty string, so the destructor
        // can restore either.
        if (const char* old_0 = std::getenv(name_0)) { _old = old_0, _had = true; }
        if (val_0 != nullptr) { ::setenv(name_0, val_0, 1); }
        else { ::unsetenv(name_0); }
    }
    ~Env()
    {
        if (_had) { ::setenv(_name.c_str(), _old.c_str(), 1); }
        else { ::unsetenv(_name.c_str()); }
    }

private:
    std::string _name;
    std::string _old;
    bool        _had = false;
};

TEST(InstallerPlatform, BundleIsTheAppFolderAboveTheExecutable)
{
    // The test program is in no bundle: its own folder.
    const std::string bundle = platform::get_bundle_path();
    ASSERT_FALSE(bundle.empty());
    EXPECT_NE('/', bundle.back());
    EXPECT_EQ(bundle + "/Contents/Resources", platform::get_resource_folder());
    platform::set_bundle_path("/opt/x/Questrel3.app");
    EXPECT_EQ("/opt/x/Questrel3.app/Contents/Resources", platform::get_resource_folder());
    // An empty path ends the override, and the executable's own folder comes back.
    platform::set_bundle_path("");
    EXPECT_EQ(bundle, platform::get_bundle_path());
}

TEST(InstallerPlatform, LogsFolderFollowsTheEnvironmentAbsoluteRootsOnly)
{
    // Cleared first, because a folder named by this variable would win over the paths tested
    // below.
    Env  forced("TVX_INSTALLER_LOGS", nullptr);
    bool make_flag = true;
    if (::geteuid() == 0)
    {
        // As root the log lives in a root-owned folder, whatever the environment says.
        Env state("XDG_STATE_HOME", "/tmp/elsewhere");
        EXPECT_EQ("/var/log/", platform::get_user_logs_folder(&make_flag));
        EXPECT_FALSE(make_flag) << "the system's folder is never made";
        return;
    }
    struct Row
    {
        const char* state_0;
        const char* home_0;
        const char* want_0;
    };
    // An absolute XDG_STATE_HOME gets log/ added, with no double slash for "/s/"; a relative or
    // unset one gives way to HOME. When HOME is relative too, the answer is empty and make_flag
    // must come back false.
    const Row rows[] = {
        {"/s", "/h", "/s/log/"},
        {"/s/", "/h", "/s/log/"},
        {"relative", "/h", "/h/.local/state/log/"},
        {nullptr, "/h", "/h/.local/state/log/"},
        {nullptr, "rel", ""},
    };
    for (const Row& r : rows)
    {
        Env state("XDG_STATE_HOME", r.state_0);
        Env home("HOME", r.home_0);
        EXPECT_EQ(r.want_0, platform::get_user_logs_folder(&make_flag));
        EXPECT_EQ(std::string(r.want_0) != "", make_flag) << r.want_0;
    }
}

// A run that must keep its log elsewhere names the folder, as root too; only an absolute one
// counts. Such a folder is made when missing, one set by a test or event script is not.
TEST(InstallerPlatform, LogsFolderNamedByTheEnvironment)
{
    Env  state("XDG_STATE_HOME", "/s");
    bool make_flag = false;
    {
        Env forced("TVX_INSTALLER_LOGS", "/run/x/");
        EXPECT_EQ("/run/x/", platform::get_user_logs_folder(&make_flag));
        EXPECT_TRUE(make_flag);
        // The folder set from code wins over the variable, which is still set here, and turns
        // make_flag off.
        platform::set_user_logs_folder("/tmp/logs");
        EXPECT_EQ("/tmp/logs/", platform::get_user_logs_folder(&make_flag));
        EXPECT_FALSE(make_flag);
        platform::set_user_logs_folder("");
    }
    // A relative folder is ignored, so root falls back to /var/log/ and other users to
    // XDG_STATE_HOME.
    Env forced("TVX_INSTALLER_LOGS", "relative");
    EXPECT_EQ(::geteuid() == 0 ? "/var/log/" : "/s/log/", platform::get_user_logs_folder());
}

TEST(InstallerPlatform, LogsFolderOverrideEndsInASlash)
{
    platform::set_user_logs_folder("/tmp/logs");
    EXPECT_EQ("/tmp/logs/", platform::get_user_logs_folder());
    platform::set_user_logs_folder("");
}

TEST(InstallerPlatform, SystemValues)
{
    EXPECT_EQ(0u, platform::get_system_value(0x71746D69));  // 'qtim'
    EXPECT_EQ(0u, platform::get_system_value(12));
    EXPECT_EQ(1u, platform::get_system_value(14));
    EXPECT_EQ(62u, platform::get_system_value(0x63707574));  // 'cput'
    EXPECT_NE(0u, platform::get_system_value(0x73797376));   // 'sysv': the kernel release
}

// manual_clock takes no arguments, so the time it answers is kept outside it.
double g_now = 0;
double manual_clock() { return g_now; }

TEST(InstallerPlatform, ClockCanBeReplaced)
{
    const double t0 = platform::get_time();
    EXPECT_GE(platform::get_time(), t0);
    platform::set_time_source(&manual_clock);
    g_now = 12.5;
    EXPECT_EQ(12.5, platform::get_time());
    // nullptr brings the real clock back; otherwise later tests would see time stand still at
    // 12.5.
    platform::set_time_source(nullptr);
    EXPECT_GE(platform::get_time(), t0);
}

TEST(InstallerPlatform, HeadlessAnswersFromItsScriptOrTheDefault)
{
    tvx::test::InstallerRig rig;
    platform::Backend&      b = platform::use_backend();
    EXPECT_EQ(&rig.backend(), &b);
    rig.backend().push_alert_answer(3);
    rig.backend().push_alert_answer(3);  // only two buttons: the default
    EXPECT_EQ(3, b.show_alert(platform::AlertKind::CAUTION, "m", "i", {"A", "B", "C"}));
    EXPECT_EQ(1, b.show_alert(platform::AlertKind::CAUTION, "m", "i", {"A", "B"}));
    EXPECT_EQ(1, b.show_alert(platform::AlertKind::NOTE, "m", "i", {"A", "B"}));  // none left

    std::string path = "unchanged";
    rig.backend().push_folder_answer(std::string("/chosen"));
    rig.backend().push_folder_answer(std::nullopt);
    EXPECT_TRUE(b.choose_folder("Where?", path));
    EXPECT_EQ("/chosen", path);
    EXPECT_FALSE(b.choose_folder("Where?", path));
    EXPECT_FALSE(b.choose_folder("Where?", path));  // none left: cancel
    // A cancel leaves path alone, so it still holds the first answer.
    EXPECT_EQ("/chosen", path);
    b.bring_to_front();
    EXPECT_EQ(1, rig.backend()._nbr_front);
}

}  // namespace
