/*
 * Starts the whole installer through run_installer() on a prepared set of resources and checks its
 * status, its log and the alerts it showed. The fixture writes a standard kit; a test then
 * switches phases on, removes or replaces single resources and queues clicks and ticks before the
 * call that plays them. Runs that end by quitting take place in a child process, so only files and
 * the exit status come back from those.
 */
#include "Questrel3/Startup.h"

#include "InstallerKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using tvx::test::InstallerRig;
using tvx::test::read_file;

class StartupFixture : public ::testing::Test
{
protected:
    StartupFixture()
    {
        tvx::test::write_installer_kit(_rig);
        _rig.reopen_log();
    }
    std::vector<std::string> lines() { return _rig.log_lines("installer.log"); }
    bool                     logged(const std::string& line)
    {
        const auto l = lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    // Searched in the raw file because log_lines() leaves the banner out: NoActivePhase compares
    // the full list, which ends with "Ending Log...", and still finds the banner here.
    bool has_end_banner() { return read_file(_rig.logs() + "/installer.log").find("/**** EOF ") != std::string::npos; }
    // The text is written as given, line breaks included, since a phase runs only when its text is
    // exactly "true".
    void activate(const char* phase_0, const std::string& txt)
    {
        _rig.resource(std::string("activate.") + phase_0 + "_window.txt", txt);
    }

    InstallerRig       _rig;
    tvx::test::TempDir _target{"tvx_install_target"};
};

const std::vector<std::string> WINDOW_LINES = {
    "WindowBase::WindowBase : creating window...",
    "WindowBase::WindowBase : repositioning window...",
    "WindowBase::WindowBase : creating root control...",
    "WindowBase::WindowBase : setting root control frame...",
    "WindowBase::WindowBase : embedding root control...",
    "WindowBase::WindowBase : installing control event handlers...",
    "WindowBase::WindowBase : installing window event handlers...",
    "WindowBase::WindowBase : installing timer handlers...",
    "WindowBase::WindowBase : showing root control...",
};

// Neither "true" with a line break nor "TRUE" switches a phase on. The window is still built, and
// comparing the full log rules out a "Building" line between its setup and "Done.".
TEST_F(StartupFixture, NoActivePhase)
{
    activate("intro", "true\n");  // a line break makes it differ
    activate("skin", "TRUE");
    EXPECT_EQ(0, run_installer());
    std::vector<std::string> want = {"Starting Log...", "Creating main window...",
                                     "ResourceManager::get_window_size : window size w=400 h=300"};
    want.insert(want.end(), WINDOW_LINES.begin(), WINDOW_LINES.end());
    want.insert(want.end(), {"Done.", "Ending Log..."});
    EXPECT_EQ(want, lines());
    EXPECT_TRUE(has_end_banner());
}

// The activation files are read as the phases come up, not all at the start: the intro runs and is
// ended by its click before the missing licence file becomes a fatal error. The phases behind it
// are not built.
TEST_F(StartupFixture, MissingActivationFileShowsTheUnexpectedError)
{
    activate("intro", "true");
    std::remove((_rig.resources() + "/activate.license_window.txt").c_str());
    tvx::test::script_click(_rig.backend(), 50, 25);
    EXPECT_EQ(installer::STATUS_FAILED, run_installer());
    EXPECT_TRUE(logged("End IntroWindow."));
    EXPECT_TRUE(logged("catch (FatalException & fe)"));
    EXPECT_TRUE(logged("Unexpected"));
    const std::string explanation =
        "Send the log A log has been created: " + _rig.logs() + "/installer.log. Please send it to us.";
    EXPECT_TRUE(logged(explanation));
    EXPECT_FALSE(logged("Building ChooseWindow..."));
    EXPECT_EQ("Ending Log...", lines().back());
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("Unexpected", _rig.backend()._alerts[0].message);
    EXPECT_EQ(explanation, _rig.backend()._alerts[0].informative);
}

// The missing intro.back.txt strikes while the phase is being built, hence a "Building" line with
// no "Running" or "End" line after it. The log is closed all the same, with its last line and the
// banner.
TEST_F(StartupFixture, FailingPhaseLogsNoEndLine)
{
    activate("intro", "true");
    activate("choose", "true");
    std::remove((_rig.resources() + "/intro.back.txt").c_str());
    EXPECT_EQ(installer::STATUS_FAILED, run_installer());
    EXPECT_TRUE(logged("Building IntroWindow..."));
    EXPECT_FALSE(logged("Running IntroWindow..."));
    EXPECT_FALSE(logged("End IntroWindow."));
    EXPECT_FALSE(logged("Building ChooseWindow..."));
    EXPECT_EQ("Ending Log...", lines().back());
    EXPECT_TRUE(has_end_banner());
}

TEST_F(StartupFixture, OtherExceptionsShowTheFixedTexts)
{
    struct Row
    {
        int         kind;
        const char* line_0;
    };
    for (const Row& r : {Row{1, "catch (std::exception & except)"}, Row{2, "catch (...)"}})
    {
        // A rig of its own gives each row a new log and an empty alert list, so the count of one
        // alert holds for the second row too.
        InstallerRig rig;
        tvx::test::write_installer_kit(rig);
        rig.reopen_log();
        rig.backend()._throw_on_front = r.kind;
        EXPECT_EQ(installer::STATUS_FAILED, run_installer());
        const auto l = rig.log_lines("installer.log");
        EXPECT_NE(l.end(), std::find(l.begin(), l.end(), r.line_0));
        if (r.kind == 1) { EXPECT_NE(l.end(), std::find(l.begin(), l.end(), "bring to front failed")); }
        ASSERT_EQ(1u, rig.backend()._alerts.size());
        EXPECT_EQ("Unexpected error !", rig.backend()._alerts[0].message);
        EXPECT_EQ("A log has been created: " + rig.logs() + "/installer.log. Please send it to us.",
                  rig.backend()._alerts[0].informative);
    }
}

// A phase that fails while its controls tick: the timer is stopped and the controls are gone
// before the alert, which shows the failure's own texts.
TEST_F(StartupFixture, CancelledInstallationStopsThePhaseBeforeTheAlert)
{
    activate("install", "true");
    _rig.resource("script.txt", "choose_folder(dest, Where)\n");
    _rig.backend().push_folder_answer(std::nullopt);
    // The script advances on timer ticks, so the folder prompt would not be reached without them.
    _rig.backend().push_ticks(5);
    // The user's stop, told apart from an error.
    EXPECT_EQ(installer::STATUS_CANCELLED, run_installer());
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("Installation cancelled !", _rig.backend()._alerts[0].message);
    // The backend notes the timer's state with each alert. A timer still running at that moment
    // could tick the failed phase while the alert waits for its answer.
    EXPECT_FALSE(_rig.backend()._alerts[0].timer_running);
    EXPECT_FALSE(logged("End InstallWindow."));
    EXPECT_TRUE(has_end_banner());
}

TEST_F(StartupFixture, MissingWindowSizeRunsNoPhase)
{
    std::remove((_rig.resources() + "/window.txt").c_str());
    activate("intro", "true");
    EXPECT_EQ(installer::STATUS_FAILED, run_installer());
    EXPECT_FALSE(logged("Building IntroWindow..."));
    // Nothing ran, and the user is told why.
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("The installer could not start !", _rig.backend()._alerts[0].message);
    EXPECT_EQ(0u, _rig.backend()._alerts[0].informative.find(
                      "The installer could not start: ResourceManager::get_text : "
                      "CFBundleCopyResourceURL for window.txt failed. "
                      "Nothing has been installed. A log has been created: "));
}

// A script error (a write that fails) ends with the error status, the alert naming the log.
TEST_F(StartupFixture, AScriptErrorEndsWithTheErrorStatus)
{
    activate("install", "true");
    _rig.resource("script.txt", "write(" + _target.get_path() + "/no/such/folder/f, k)\n");
    _rig.backend().push_ticks(5);
    EXPECT_EQ(installer::STATUS_FAILED, run_installer());
    EXPECT_TRUE(logged("catch (FatalException & fe)"));
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("Unexpected", _rig.backend()._alerts[0].message);
}

// The whole run, clicked through at the controls' rectangles, in a child process since quitting
// ends the process.
TEST_F(StartupFixture, WholeRunInstallsAccordingToTheKeys)
{
    for (const char* phase_0 : {"intro", "license", "choose", "skin", "install"}) { activate(phase_0, "true"); }
    const std::string t = _target.get_path();
    // The files show how the clicks ended up as keys: each write stores a key's value with a zero
    // byte behind it, the block runs only if install_fs is "true", and the last line passes the
    // quoted resource path through a real command.
    _rig.resource("script.txt", "write(" + t + "/au, install_au)\n"
                                "write(" + t + "/cs, install_cs)\n"
                                "if (install_fs == true) {\n"
                                "echo fs > " + t + "/fs\n"
                                "}\n"
                                "printf %s $resource_path | tee " + t + "/rp\n");
    auto& b = _rig.backend();
    tvx::test::script_click(b, 50, 25);    // intro
    tvx::test::script_click(b, 310, 255);  // accept the licence
    tvx::test::script_click(b, 310, 255);  // formats: all
    tvx::test::script_click(b, 45, 15);    // fs on
    tvx::test::script_click(b, 45, 15);    // cs back on
    tvx::test::script_click(b, 310, 255);  // skin
    // Gives the shell command time to end: 400 ticks of 1 millisecond make at least 0.4 seconds
    // before the first tip is clicked.
    b._tick_sleep_us = 1000;
    b.push_ticks(400);
    tvx::test::script_click(b, 310, 255);  // tip 1
    tvx::test::script_click(b, 310, 255);  // tip 2
    tvx::test::script_click(b, 360, 255);  // quit
    // Terminating really exits the child here. Status 3 would mean that run_installer() had
    // returned instead of ending the process at the quit click. Changes the child makes in memory
    // are lost to the test, so the checks below read files.
    EXPECT_EXIT(
        {
            b._exit_on_terminate = true;
            run_installer();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    for (const char* phase_0 : {"IntroWindow", "LicenseWindow", "ChooseWindow", "SkinWindow"})
    {
        EXPECT_TRUE(logged(std::string("End ") + phase_0 + ".")) << phase_0;
    }
    EXPECT_TRUE(logged("Running InstallWindow..."));
    // The process ends inside the last phase, so neither this line nor the closing banner gets
    // written.
    EXPECT_FALSE(logged("End InstallWindow."));
    EXPECT_FALSE(has_end_banner());
    EXPECT_EQ(std::string("true\0", 5), read_file(t + "/au"));
    EXPECT_EQ(std::string("true\0", 5), read_file(t + "/cs"));
    EXPECT_FALSE(std::filesystem::exists(t + "/fs"));
    EXPECT_EQ(_rig.resources(), read_file(t + "/rp"));
}

// With no tips to click through, the quit click can follow the ticks directly. The failed command
// is counted in the closing text and makes the exit status 1, although the user's click ends the
// process and no exception does.
TEST_F(StartupFixture, FailedCommandEndsWithAFailureStatus)
{
    activate("install", "true");
    _rig.resource("install.nbr_tips.txt", "0");
    _rig.resource("script.txt", "false\n");
    auto& b          = _rig.backend();
    b._tick_sleep_us = 1000;
    b.push_ticks(200);
    tvx::test::script_click(b, 360, 255);  // quit
    EXPECT_EXIT(
        {
            b._exit_on_terminate = true;
            run_installer();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(
        logged("DialogFactory::DialogFactory : Installation incomplete ! 1 installation command "
               "failed. The log " +
               _rig.logs() + "/installer.log tells which. Please send it to us."));
    EXPECT_FALSE(logged("Installation done"));
}

}  // namespace
