// The whole installation from the built bundle: the launcher starts the installer (directly, as
// root), which runs headless from a file of scripted clicks, installs into a temporary prefix and
// leaves its log. Without root the installer is started directly instead of through the launcher,
// which would ask pkexec for rights.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using tvx::test::read_file;
using tvx::test::write_file;

const std::string BOOT_DIR  = std::string(TVX_INSTALLER_DIR) + "/privboot.app";
const std::string APP_DIR   = BOOT_DIR + "/Contents/Resources/installer.app";
const std::string RSC_DIR   = APP_DIR + "/Contents/Resources";
const std::string INSTALLER = APP_DIR + "/Contents/Linux-x86_64/installer";
const std::string PRIVBOOT  = BOOT_DIR + "/Contents/Linux-x86_64/privboot";

// The centre of a control from its shipped control text "x y w h ...".
std::string centre_of(const std::string& control)
{
    std::istringstream in(read_file(RSC_DIR + "/" + control));
    int                x = 0, y = 0, w = 0, h = 0;
    in >> x >> y >> w >> h;
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

// Files below a folder, by relative path, with their bytes.
std::map<std::string, std::string> tree_of(const std::string& dir)
{
    std::map<std::string, std::string> m;
    if (!fs::is_directory(dir)) { return m; }
    for (const auto& e : fs::recursive_directory_iterator(dir))
    {
        if (e.is_regular_file())
        {
            m[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
        }
    }
    return m;
}

bool is_installer_running()
{
    const std::string exe = fs::canonical(INSTALLER).string();
    for (const auto& e : fs::directory_iterator("/proc"))
    {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) { continue; }
        char          buf[PATH_MAX + 1];
        const ssize_t len = ::readlink((e.path() / "exe").c_str(), buf, PATH_MAX);
        if (len > 0 && std::string(buf, size_t(len)) == exe) { return true; }
    }
    return false;
}

// The log with what changes from run to run named: the bundle path, the kernel's version, the
// commands' process ids.
std::string normalised(std::string log)
{
    for (size_t pos = 0; (pos = log.find(APP_DIR, pos)) != std::string::npos;)
    {
        log.replace(pos, APP_DIR.size(), "@BUNDLE@");
    }
    log = std::regex_replace(log, std::regex("System version    = 0x[0-9A-F]{8}"),
                             "System version    = 0x@SYSV@");
    return std::regex_replace(log, std::regex("Executer::exec\\[[0-9]+\\]"),
                              "Executer::exec[@PID@]");
}

TEST(InstallerEndToEnd, ClickedThroughInstallsThePlugInAndTheSamples)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const std::string  d = dir.get_path();
    fs::create_directories(d + "/logs");
    fs::create_directories(d + "/scratch");
    // Everything on, the default skin; the tips paged through; then a click on the quit
    // button's place at every tick, which quits once it shows.
    std::string events = "logs " + d + "/logs\npause_ms 2\n";
    events += "click " + centre_of("intro.back.txt") + "\n";
    events += "click " + centre_of("license.accept.txt") + "\n";
    events += "click " + centre_of("choose.next.txt") + "\n";
    events += "click " + centre_of("skin.next.txt") + "\n";
    events += "tick 3\n";
    const int nbr_tips = std::atoi(read_file(RSC_DIR + "/install.nbr_tips.txt").c_str());
    for (int k = 1; k < nbr_tips; ++k)
    {
        events += "click " + centre_of("install.next.txt") + "\n";
    }
    events += "repeat 20000\ntick\nclick " + centre_of("install.quit.txt") + "\nend\n";
    write_file(d + "/events.txt", events);
    const std::vector<std::string> env = {"TVX_INSTALLER_EVENTS=" + d + "/events.txt",
                                          "TVX_LOCAL_PLUGINS=" + d + "/prefix/lib/rtas",
                                          "TVX_LOCAL_LIBRARY=" + d + "/prefix/share"};

    const bool root_flag = ::geteuid() == 0;
    const auto r = tvx::test::run_program({root_flag ? PRIVBOOT : INSTALLER}, d + "/scratch", env);
    ASSERT_EQ(0, r.code) << r.err;
    const std::string log_path = d + "/logs/TessaronVX_Installer.log";
    if (root_flag)
    {
        EXPECT_EQ("privboot: starting ...\n"
                  "privboot: AuthorizationCreate ...\n"
                  "privboot: AuthorizationCreate done\n"
                  "privboot: looking at " +
                      APP_DIR +
                      "\n"
                      "privboot: Match\n",
                  r.err);
        // The installer runs on, detached: wait for its last line and its end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until &&
               (read_file(log_path).find("'Installation done'") == std::string::npos ||
                is_installer_running()))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(is_installer_running()) << read_file(log_path);
    }

    const std::string want = read_file(std::string(TVX_INSTALLER_GOLDEN_DIR) + "/e2e_log.txt");
    EXPECT_EQ(want, normalised(read_file(log_path)));

    const auto plugin  = tree_of(d + "/prefix/lib/rtas/TessaronVX.bundle");
    const auto samples = tree_of(d + "/prefix/share/Vantrel/TessaronVX/samples");
    EXPECT_FALSE(plugin.empty());
    EXPECT_FALSE(samples.empty());
    EXPECT_TRUE(plugin == tree_of(TVX_PLUGIN_BUNDLE_DIR))
        << "installed bundle differs from the build's";
    EXPECT_TRUE(samples == tree_of(TVX_LOCAL_SAMPLE_DIR))
        << "installed samples differ from the build's";
    EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"},
              [&]
              {
                  std::vector<std::string> v;
                  for (const auto& e : fs::directory_iterator(d + "/prefix/lib/rtas"))
                  {
                      v.push_back(e.path().filename());
                  }
                  return v;
              }());
}

// Without the variable the program runs on the display, never headless: with no display it
// refuses.
TEST(InstallerEndToEnd, WithoutAnEventScriptTheProgramNeedsADisplay)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const auto r = tvx::test::run_program({INSTALLER}, dir.get_path(),
                                          {"TVX_INSTALLER_EVENTS=", "DISPLAY="});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("installer: no display to show the installer on (DISPLAY is not set); nothing "
              "installed\n",
              r.err.substr(0, r.err.find('\n') + 1));
}

TEST(InstallerEndToEnd, ABadEventScriptIsReportedAndRunsNothing)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const std::string  d = dir.get_path();
    write_file(d + "/events.txt", "logs " + d + "\nclick 1\n");
    const auto r =
        tvx::test::run_program({INSTALLER}, d, {"TVX_INSTALLER_EVENTS=" + d + "/events.txt"});
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("installer: " + d + "/events.txt: line 2: click needs a point X Y\n", r.err);
    EXPECT_FALSE(fs::exists(d + "/TessaronVX_Installer.log"));
}

}  // namespace
