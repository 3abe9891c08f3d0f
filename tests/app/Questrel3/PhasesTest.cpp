/*
 * Plays the installer's phases on a headless window and checks what the user would see and what is
 * left behind. Clicks are queued in the back end and handled by the window's run, while the
 * installation advances through explicit ticks of the headless window. The choice phases store
 * their answers as keys in the shared WindowBase, and InstallWindow passes those keys to its
 * script executer when it is built. The installation tests run small scripts, then look at the
 * page, the log, the alerts and the exit status. Resources and keys therefore have to be in place
 * before the phase that reads them is constructed.
 */
#include "Questrel3/InstallWindow.h"
#include "Questrel3/Startup.h"
#include "Questrel3/Platform.h"
#include "Questrel3/WindowBase.h"
#include "Questrel3/WindowPhases.h"

#include "InstallerKit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

using tvx::test::InstallerRig;
using Keys = std::map<std::string, std::string>;

// Gives each test a window of 400 x 300 on the headless back end, with the kit's resources and an
// open log. A test creates the phase it needs on that window as a local object, so the phase is
// destroyed before the window.
class PhaseFixture : public ::testing::Test
{
protected:
    PhaseFixture()
    {
        // The kit comes first because it supplies the log's name, which reopening the log needs.
        // The window is made last, on the back end that the rig has set.
        tvx::test::write_installer_kit(_rig);
        _rig.reopen_log();
        _window = std::make_unique<WindowBase>(400, 300);
    }
    // The window goes while the rig's back end is still set; the rig's own destructor then clears
    // it.
    ~PhaseFixture() override { _window.reset(); }
    void click(float x, float y)
    {
        // Queues the click at a position in the window; run then handles it, and the phase has
        // reacted by the time click returns.
        tvx::test::script_click(_rig.backend(), x, y);
        _window->run();
    }
    // Advances the window by exactly n ticks without waiting for real time, so tests can state
    // what is shown after each one.
    void tick(int n = 1)
    {
        for (int k = 0; k < n; ++k) { _rig.backend()._window_ptr->tick(); }
    }
    // Compares whole lines, without their leading tab, so part of a line does not match. The file
    // is read anew on each call and thus includes what was logged just before.
    bool logged(const std::string& line)
    {
        for (const auto& l : _rig.log_lines("installer.log"))
        {
            if (l == line) { return true; }
        }
        return false;
    }

    InstallerRig                _rig;
    std::unique_ptr<WindowBase> _window;
};

TEST_F(PhaseFixture, IntroMovesOnWhenClicked)
{
    IntroWindow intro(*_window);
    EXPECT_EQ(1, _window->get_nbr_controls());
    click(50, 25);
    EXPECT_EQ(0, _window->get_nbr_controls()) << "next served";
    EXPECT_TRUE(logged("IntroWindow::do_notify : next..."));
}

TEST_F(PhaseFixture, LicenceSliderScrollsTheAgreementAtEveryStep)
{
    LicenseWindow lic(*_window);
    installer::platform::Event e;
    e.kind = installer::platform::Event::MOUSE_DOWN;
    e.x    = 385;
    e.y    = 5;
    // Presses at the top of the slider without releasing, so the drags that follow move a slider
    // that is already held.
    _rig.backend().push_event(e);
    _window->run();
    for (int y : {55, 105, 205})
    {
        tvx::test::script_drag(_rig.backend(), 385, float(y));
        _window->run();
        // The slider's travel starts at y = 5 and is 200 pixels long: y = 55 gives 50 / 200 =
        // 0.25, 105 gives 0.5 and 205 gives 1.
        EXPECT_FLOAT_EQ(std::min(1.0f, float(y - 5) / 200.0f), lic.get_scroll_val()) << y;
    }
    // The dragged slider holds the mouse until it is released.
    e.kind = installer::platform::Event::MOUSE_UP;
    // Until this release the slider would keep the mouse, and the click on accept below would not
    // reach its button.
    e.y    = 205;
    _rig.backend().push_event(e);
    _window->run();
    click(310, 255);  // accept
    EXPECT_EQ(0, _window->get_nbr_controls());
}

TEST_F(PhaseFixture, LicenceAcceptedWithoutScrolling)
{
    LicenseWindow lic(*_window);
    click(310, 255);
    EXPECT_EQ(0, _window->get_nbr_controls());
    EXPECT_EQ(0.0f, lic.get_scroll_val());
}

TEST_F(PhaseFixture, DecliningShowsItsTextsAndEndsTheProcess)
{
    // The statement runs in a child process, where _exit_on_terminate turns the back end's
    // terminate into a real exit. Status 42 is reached only if the click returns instead of ending
    // the process.
    EXPECT_EXIT(
        {
            _rig.backend()._exit_on_terminate = true;
            LicenseWindow lic(*_window);
            click(360, 255);
            std::_Exit(42);
        },
        ::testing::ExitedWithCode(installer::STATUS_CANCELLED), "");
    // Changes the child made in memory, such as recorded alerts, are lost to this process. The log
    // is a file, so the alert's texts can be checked there.
    EXPECT_TRUE(logged("DialogFactory::DialogFactory : Declined Bye"));
}

TEST_F(PhaseFixture, FormatsAtOnceAllTrue)
{
    ChooseWindow c(*_window);
    click(310, 255);
    EXPECT_EQ((Keys{{"install_au", "true"}, {"install_rtas", "true"}, {"install_stal", "true"},
                    {"install_vst", "true"}}),
              _window->get_keys());
}

TEST_F(PhaseFixture, NoFormatShowsTheAlertThenOneFormat)
{
    ChooseWindow c(*_window);
    // All four formats start switched on, so one click on each switches them all off.
    for (float x : {15.f, 45.f, 75.f, 105.f}) { click(x, 15); }
    click(310, 255);
    // A refused choice must not leave any keys behind, not even false ones.
    EXPECT_TRUE(_window->get_keys().empty());
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("No format", _rig.backend()._alerts[0].message);
    EXPECT_EQ("Choose one", _rig.backend()._alerts[0].informative);
    EXPECT_GT(_window->get_nbr_controls(), 0) << "the phase goes on";
    click(45, 15);  // vst back on
    click(310, 255);
    EXPECT_EQ((Keys{{"install_au", "false"}, {"install_rtas", "false"}, {"install_stal", "false"},
                    {"install_vst", "true"}}),
              _window->get_keys());
}

TEST_F(PhaseFixture, SkinsAreRadioButtons)
{
    {
        SkinWindow s(*_window);
        click(45, 15);  // fs on, cs off
        // A click on the button that is already on passes the choice to the other one, so two
        // clicks on the same button lead back to the start.
        click(45, 15);  // fs off, cs on
        click(310, 255);
        EXPECT_EQ((Keys{{"install_cs", "true"}, {"install_fs", "false"}}), _window->get_keys());
    }
    // The block above has destroyed the first phase, and this one starts with cs on again. A
    // single click selects fs, and both keys are written anew over the values of the first round.
    SkinWindow s(*_window);
    click(45, 15);
    click(310, 255);
    EXPECT_EQ((Keys{{"install_cs", "false"}, {"install_fs", "true"}}), _window->get_keys());
}

// Replaces the clock with a value that the test sets, so that the wait animation can be checked at
// exact times. The function handed to the platform has no object to work on, which is why the time
// is static as well.
class InstallFixture : public PhaseFixture
{
protected:
    static double _now;
    static double now() { return _now; }
    InstallFixture()
    {
        // The static value outlives a test, so each one sets it back to 100 before any phase reads
        // the clock.
        _now = 100.0;
        installer::platform::set_time_source(&now);
    }
    // Takes the clock back so that later tests in this process do not read the frozen time.
    ~InstallFixture() override { installer::platform::set_time_source(nullptr); }
};
double InstallFixture::_now = 0;

TEST_F(InstallFixture, ScriptGetsTheResourcePathThenTheWindowsKeys)
{
    _rig.resource("script.txt", "a = 1\n");
    _window->set_initial_key_value("install_vst", "true");
    _window->set_initial_key_value("install_au", "false");
    InstallWindow inst(*_window);
    // No tick has run yet: the keys are already there once the constructor returns.
    const auto& keys = inst.use_script_executer().get_keys();
    EXPECT_EQ(_rig.resources(), keys.at("resource_path"));
    EXPECT_EQ("false", keys.at("install_au"));
    EXPECT_EQ("true", keys.at("install_vst"));

    // A window key of the same name is set after the resource path.
    _window->set_initial_key_value("resource_path", "mine");
    InstallWindow second(*_window);
    EXPECT_EQ("mine", second.use_script_executer().get_keys().at("resource_path"));
}

TEST_F(InstallFixture, TipsNextAndQuit)
{
    _rig.resource("script.txt", "a = 1\n");
    // Quit needs both an ended script and the last tip. With three tips two clicks on Next lead
    // there; with one tip or none Quit is there as soon as the script has ended.
    struct Row
    {
        const char* tips_0;
        bool        next_at_start;
        int         next_clicks_before_quit;
    };
    const Row rows[] = {{"0", false, 0}, {"1", true, 0}, {"3", true, 2}};
    for (const Row& r : rows)
    {
        _rig.resource("install.nbr_tips.txt", r.tips_0);
        InstallWindow inst(*_window);
        EXPECT_EQ(r.next_at_start, inst.is_next_shown()) << r.tips_0;
        tick(3);  // the line, the end, a report
        EXPECT_TRUE(inst.is_ended());
        for (int k = 0; k < r.next_clicks_before_quit; ++k)
        {
            EXPECT_FALSE(inst.is_quit_shown()) << r.tips_0 << " click " << k;
            click(310, 255);
        }
        EXPECT_TRUE(inst.is_quit_shown()) << r.tips_0;
        // With a single tip Next is still shown beside Quit after the end, and one click on it
        // takes it away.
        if (std::string(r.tips_0) == "1")
        {
            click(310, 255);
            EXPECT_FALSE(inst.is_next_shown());
        }
        // The rows share one window, so it is cleared before the next phase is built on it.
        _window->clear();
    }
}

TEST_F(InstallFixture, WaitAnimationFollowsTheClockAndEndsWithTheScript)
{
    // The script runs until the clock's rows are done (a fixed time could end it among them).
    tvx::test::TempDir go("tvx_installer_wait");
    _rig.resource("script.txt",
                  "while [ ! -e " + go.get_path() + "/go ]; do sleep 0.01; done\n");
    _rig.resource("install.nbr_tips.txt", "0");
    InstallWindow inst(*_window);
    EXPECT_EQ(0, inst.get_wait_frame_shown());
    struct Row
    {
        double t;
        int    frame;
    };
    // The rows fit three frames a second over four frames: 0.34 s gives frame 1, 1.34 s is step 4
    // and wraps to frame 0, and 2.0 s is step 6, hence frame 2. A clock that has gone back before
    // the start gives frame 0.
    const Row rows[] = {{0.0, 0}, {0.34, 1}, {0.67, 2}, {1.0, 3}, {1.34, 0}, {2.0, 2}, {-1.0, 0}};
    for (const Row& r : rows)
    {
        _now = 100.0 + r.t;
        tick();
        EXPECT_EQ(r.frame, inst.get_wait_frame_shown()) << r.t;
    }
    // The script's loop waits for this file, so creating it lets the script finish.
    tvx::test::write_file(go.get_path() + "/go", "");
    while (!inst.is_ended())
    {
        tick();
        // The script runs in real time, not on the test's clock; the short sleep gives it time to
        // finish between ticks.
        usleep(500);
    }
    // The window can lag one tick behind the script's end, so one more is needed before the
    // animation is gone, which -1 stands for.
    tick();
    EXPECT_EQ(-1, inst.get_wait_frame_shown());
}

TEST_F(InstallFixture, ProgressFollowsTheScriptOneTickLate)
{
    _rig.resource("script.txt", "a = 1\nb = 2\nc = 3\nd = 4\n");
    _rig.resource("install.nbr_tips.txt", "0");
    InstallWindow      inst(*_window);
    std::vector<float> shown;
    for (int k = 0; k < 7; ++k)
    {
        tick();
        shown.push_back(inst.get_progress_shown());
    }
    // With four lines, tick k counted from 0 shows (k - 1) / 4, at most 1: the first shows -0.25,
    // the second 0 and the sixth 1. Quarters are exact in a float, so comparing with == is sound
    // here.
    EXPECT_EQ((std::vector<float>{-0.25f, 0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f}), shown);
    EXPECT_TRUE(inst.is_quit_shown());
}

// The page says whether the installation is complete once the script has ended, and so does the
// log; only then.
TEST_F(InstallFixture, TheLastPageAndTheLogTellACompleteInstallation)
{
    // The sleep keeps the script going over several ticks, so that the loop below sees the first
    // page while the installation is still under way.
    _rig.resource("script.txt", "true\nsleep 0.05\n");
    _rig.resource("install.nbr_tips.txt", "0");
    InstallWindow inst(*_window);
    EXPECT_EQ(0, inst.get_page_shown());
    while (!inst.is_ended())
    {
        EXPECT_EQ(0, inst.get_page_shown());
        tick();
        usleep(500);
    }
    // Page 0 is shown while the script runs, page 1 after a complete installation and page 2 after
    // a failed one.
    EXPECT_EQ(1, inst.get_page_shown());
    EXPECT_TRUE(logged("Installation done"));
    EXPECT_TRUE(_rig.backend()._alerts.empty());
    EXPECT_EQ(0, _window->get_exit_status());
}

// The first failed step ends the installation: no later step runs (new samples must not go in
// beside an old plug-in), and the log names and counts each line that would have run, statements
// too; a condition reads the keys as the skipped assignments would have left them.
TEST_F(InstallFixture, TheFirstFailedStepStopsTheInstallation)
{
    tvx::test::TempDir out("tvx_installer_steps");
    const std::string  o = out.get_path();
    _rig.resource("script.txt", "true\nfalse\nif (install_rtas == \"true\") {\ntouch " + o +
                                    "/a\n}\nif (install_rtas != \"true\") {\ntouch " + o +
                                    "/b\n}\nprint_log(\"later\")\ntouch " + o + "/c\n" +
                                    "mode = quick\nif (mode == quick) {\nwrite(" + o +
                                    "/w, mode)\n}\nif (mode != quick) {\ntouch " + o +
                                    "/d\n}\nappend(" + o + "/w, mode)\n" +
                                    "dialog_1(Done, All done, OK)\n");
    _rig.resource("install.nbr_tips.txt", "0");
    // Set before InstallWindow is built, because the script's conditions read the keys handed over
    // then.
    _window->set_initial_key_value("install_rtas", "true");
    InstallWindow inst(*_window);
    while (!inst.is_ended()) { tick(); usleep(500); }
    EXPECT_EQ(2, inst.get_page_shown());
    EXPECT_FALSE(logged("Installation done"));
    // print_log would have put its text in the log as a line of its own; naming the skipped
    // statement is a different line.
    EXPECT_FALSE(logged("'later'"));
    EXPECT_TRUE(logged("ScriptExecuter::tick : the step of line 2 failed with status 1; the "
                       "installation stops there"));
    EXPECT_TRUE(logged("ScriptExecuter::tick : not run: touch " + o + "/a"));
    EXPECT_FALSE(logged("ScriptExecuter::tick : not run: touch " + o + "/b")) << "its condition is false";
    EXPECT_TRUE(logged("ScriptExecuter::tick : not run: touch " + o + "/c"));
    for (const std::string& line : {std::string("print_log(\"later\")"), std::string("mode = quick"),
                                    "write(" + o + "/w, mode)", "append(" + o + "/w, mode)",
                                    std::string("dialog_1(Done, All done, OK)")})
    {
        EXPECT_TRUE(logged("ScriptExecuter::tick : not run: " + line)) << line;
    }
    // The skipped assignment still counts when conditions are judged: with mode as quick, the test
    // for != quick is false, so this touch is not reported.
    EXPECT_FALSE(logged("ScriptExecuter::tick : not run: touch " + o + "/d")) << "mode would be quick";
    EXPECT_FALSE(logged("ScriptExecuter::parse_assign_statement : found parse_assign_statement"));
    for (const char* name_0 : {"/a", "/b", "/c", "/d", "/w"})
    {
        EXPECT_FALSE(std::filesystem::exists(o + name_0)) << name_0;
    }
    EXPECT_TRUE(logged("Installation incomplete: 1 installation command failed"));
    EXPECT_TRUE(logged("Installation incomplete: 7 later steps not run"));
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    EXPECT_EQ("Installation incomplete !", _rig.backend()._alerts[0].message);
    EXPECT_EQ("1 installation command failed, so the 7 steps after it did not run. The log " +
                  _rig.logs() + "/installer.log tells which. Please send it to us.",
              _rig.backend()._alerts[0].informative);
    EXPECT_EQ(1, _window->get_exit_status());
    // More ticks after the end must not repeat the alert.
    tick(3);
    EXPECT_EQ(1u, _rig.backend()._alerts.size()) << "told once";
    // Quit hands the window's exit status on to terminate, so the process reports the failure to
    // whoever started it.
    click(360, 255);  // quit
    EXPECT_EQ(1, _rig.backend()._terminate_status);
}

// Without a log the alert names none.
TEST_F(InstallFixture, FailedCommandsWithoutALogNameNoLog)
{
    _rig.resource("script.txt", "false\n");
    _rig.resource("install.nbr_tips.txt", "0");
    // The fixture has already opened installer.log, so removing the name is not enough: the log
    // has to be reopened to end up without a file.
    std::filesystem::remove(_rig.resources() + "/log_name.txt");
    _rig.reopen_log();
    InstallWindow inst(*_window);
    while (!inst.is_ended())
    {
        tick();
        usleep(500);
    }
    ASSERT_EQ(1u, _rig.backend()._alerts.size());
    // The failed line was also the last one, so the text mentions no skipped steps, and without an
    // open log it names no path.
    EXPECT_EQ("1 installation command failed.", _rig.backend()._alerts[0].informative);
}

}  // namespace
