// The installer program itself, run from a bundle: on no display, and on a private Xvfb server
// with XTest playing the user.

// Before the X headers, whose macros clash with names in it.
#include <gtest/gtest.h>

#include "InstallerKit.h"
#include "Questrel3/Startup.h"
#include "support/FakeZenity.h"
#include "support/RunProgram.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using tvx::test::InstallerRig;

// A bundle holding the built program and the kit's resources. Logs go to a folder of the test,
// also as root, whose own log folder is the system's.
class ProgramFixture : public ::testing::Test
{
protected:
    ProgramFixture()
    {
        tvx::test::write_installer_kit(_rig);
        _rig.resource("log_name.txt", "installer.log");
        std::filesystem::create_directories(_state.get_path() + "/log");
        std::filesystem::create_directories(tmp());
        const std::string dir = _rig.bundle() + "/Contents/Linux-x86_64";
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(TVX_INSTALLER_PATH, dir + "/Questrel3");
        ::chmod((dir + "/Questrel3").c_str(), 0755);
    }
    std::string program() const { return _rig.bundle() + "/Contents/Linux-x86_64/Questrel3"; }
    // The commands' private folders are made here.
    std::string tmp() const { return _state.get_path() + "/tmp"; }
    std::vector<std::string> env(const std::string& display) const
    {
        return {"DISPLAY=" + display, "XDG_STATE_HOME=" + _state.get_path(),
                "HOME=" + _state.get_path(), "TVX_INSTALLER_LOGS=" + _state.get_path() + "/log",
                "TMPDIR=" + tmp(), "TVX_INSTALLER_EVENTS="};
    }
    // The log's lines, or nothing when the run kept none.
    std::vector<std::string> log() const
    {
        const std::string txt = tvx::test::read_file(_state.get_path() + "/log/installer.log");
        if (txt.empty()) { return {}; }
        std::vector<std::string> v;
        size_t                   pos = 0;
        while ((pos = txt.find("\n\t", pos)) != std::string::npos)
        {
            const size_t end = txt.find('\n', pos + 2);
            v.push_back(txt.substr(pos + 2, end - pos - 2));
            pos = end;
        }
        return v;
    }
    bool logged(const std::string& line) const
    {
        const auto l = log();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    InstallerRig       _rig;
    tvx::test::TempDir _state{"tvx_installer_state"};
    tvx::test::TempDir _scratch{"tvx_installer_scratch"};
};

TEST_F(ProgramFixture, WithoutADisplayNothingIsInstalled)
{
    _rig.resource("activate.intro_window.txt", "true");
    const std::pair<std::string, std::string> row_arr[] = {
        {"", "no display to show the installer on (DISPLAY is not set)"},
        {":tvx-no-such-display", "cannot open the display ':tvx-no-such-display'"},
    };
    for (const auto& [display, why] : row_arr)
    {
        const tvx::test::ProgramResult r =
            tvx::test::run_program({program()}, _scratch.get_path(), env(display));
        EXPECT_EQ(installer::STATUS_FAILED, r.code) << display;
        EXPECT_EQ("installer: The installer could not start: " + why +
                      ". Nothing has been installed. A log has been created: " +
                      _state.get_path() + "/log/installer.log. Please send it to us.\n",
                  r.err);
        EXPECT_TRUE(logged("WindowBase::WindowBase : CreateNewWindow failed with err = -1"));
        EXPECT_FALSE(logged("Building IntroWindow..."));
    }
}

// --help tells the statuses a script can tell the endings by, and runs nothing.
TEST_F(ProgramFixture, HelpListsTheExitStatuses)
{
    _rig.resource("activate.intro_window.txt", "true");
    const tvx::test::ProgramResult r =
        tvx::test::run_program({program(), "--help"}, _scratch.get_path(), env(""));
    EXPECT_EQ(0, r.code);
    for (const char* line_0 : {"  0  installed", "  1  stopped by an error, or an installation step failed",
                               "  3  stopped by the user: the licence declined, the folder choice cancelled"})
    {
        EXPECT_NE(std::string::npos, r.out.find(line_0)) << r.out;
    }
    EXPECT_TRUE(log().empty()) << "nothing ran";
}

// Scripted events that run out while a phase waits for the user end the program as a closed
// window would: no later phase, no end of the log, status 3, and a line saying so.
TEST_F(ProgramFixture, EventsThatRunOutEndTheRunAsAClosedWindow)
{
    for (const char* phase_0 : {"intro", "license", "install"})
    {
        _rig.resource(std::string("activate.") + phase_0 + "_window.txt", "true");
    }
    _rig.resource("script.txt", "touch " + _scratch.get_path() + "/installed\n");
    const std::string events = _scratch.get_path() + "/events.txt";
    tvx::test::write_file(events, "click 50 25\ntick 5\n");  // the intro only
    std::vector<std::string> e       = env("");
    e.back()                         = "TVX_INSTALLER_EVENTS=" + events;
    const tvx::test::ProgramResult r = tvx::test::run_program({program()}, _scratch.get_path(), e);
    EXPECT_EQ(3, r.code) << r.err;
    EXPECT_TRUE(logged("End IntroWindow."));
    EXPECT_TRUE(logged("Running LicenseWindow..."));
    EXPECT_TRUE(
        logged("HeadlessBackend : the scripted events ran out; the window is closed, nothing more "
               "is done"));
    EXPECT_FALSE(logged("End LicenseWindow."));
    EXPECT_FALSE(logged("Building InstallWindow..."));
    EXPECT_FALSE(logged("Ending Log..."));
    EXPECT_FALSE(std::filesystem::exists(_scratch.get_path() + "/installed"));
}

// The ways a run stops short, and the status each ends with: an error in the script, the user's
// cancelled folder choice, the user's declined licence. Clicks: the intro's button, then the
// licence's accept (300 250 50 20) or decline (350 250 50 20) button.
struct StopRow
{
    const char* what_0;
    const char* script_0;
    bool        decline_flag;
    int         want;
};
const StopRow STOP_ROWS[] = {
    {"script error", "write(/nonexistent-tvx-folder/f, k)\n", false, installer::STATUS_FAILED},
    {"cancelled choice", "choose_folder(dest, Where)\n", false, installer::STATUS_CANCELLED},
    {"declined licence", "print_log(never)\n", true, installer::STATUS_CANCELLED},
};

TEST_F(ProgramFixture, ErrorsAndTheUsersStopsEndWithTheirStatuses)
{
    for (const char* phase_0 : {"intro", "license", "install"})
    {
        _rig.resource(std::string("activate.") + phase_0 + "_window.txt", "true");
    }
    for (const StopRow& row : STOP_ROWS)
    {
        _rig.resource("script.txt", row.script_0);
        const std::string events = _scratch.get_path() + "/events.txt";
        tvx::test::write_file(events, std::string("click 50 25\n") +
                                          (row.decline_flag ? "click 375 260\n" : "click 325 260\n") +
                                          "folder_cancel\ntick 10\n");
        std::vector<std::string> e       = env("");
        e.back()                         = "TVX_INSTALLER_EVENTS=" + events;
        const tvx::test::ProgramResult r = tvx::test::run_program({program()}, _scratch.get_path(), e);
        EXPECT_EQ(row.want, r.code) << row.what_0 << ": " << r.err;
        EXPECT_FALSE(logged("HeadlessBackend : the scripted events ran out; the window is closed, "
                            "nothing more is done"))
            << row.what_0;
    }
}

// The installer ends while an installation command runs: its scripted events run out (the window
// closed), or it is stopped by SIGTERM. The command is stopped with it, after its own undoing, and
// nothing of it runs on; its private folder is gone.
TEST_F(ProgramFixture, EndingWhileACommandRunsStopsItAndLeavesNothing)
{
    _rig.resource("activate.install_window.txt", "true");
    const std::string s = _scratch.get_path();
    // Ready once sleep runs: a SIGTERM that reaches the forked shell before its exec is taken by
    // the trap it inherited and lost, and the command would wait out the installer's patience.
    // What it notes is its process group, the command's as a whole.
    _rig.resource("script.txt", "trap 'touch " + s + "/undone; exit 1' TERM; sleep 30 & " +
                                    "until grep -qx sleep /proc/$!/comm; do :; done; " +
                                    "read -r _ _ _ _ g _ < /proc/$$/stat; echo $g > " + s +
                                    "/pid; wait\n");
    for (const bool signal_flag : {false, true})
    {
        std::filesystem::remove(s + "/pid");
        std::filesystem::remove(s + "/undone");
        const std::string events = s + "/events.txt";
        tvx::test::write_file(events, signal_flag ? "pause_ms 10\nrepeat 3000\ntick\nend\n"
                                                  : "pause_ms 20\ntick 25\n");
        std::vector<std::string> e = env("");
        e.back()                   = "TVX_INSTALLER_EVENTS=" + events;
        const auto r = signal_flag ? tvx::test::run_program_signalled(
                                         {program()}, s, e, SIGTERM,
                                         [&] { return !tvx::test::read_file(s + "/pid").empty(); })
                                   : tvx::test::run_program({program()}, s, e);
        EXPECT_EQ(signal_flag ? 128 + SIGTERM : installer::STATUS_CANCELLED, r.code) << r.err;
        const int pid = std::atoi(tvx::test::read_file(s + "/pid").c_str());
        ASSERT_GT(pid, 0) << signal_flag;
        EXPECT_EQ(-1, ::kill(-pid, 0)) << signal_flag << ": the command runs on";
        EXPECT_TRUE(std::filesystem::exists(s + "/undone")) << signal_flag;
        EXPECT_TRUE(std::filesystem::is_empty(tmp())) << signal_flag;
        if (!signal_flag)
        {
            EXPECT_TRUE(logged("Executer::stop : command for pid=" + std::to_string(pid) + " stopped"));
        }
    }
}

// Stopped by a signal, the installer says so on standard error and in its log: with the step
// that ran, what that step said of its undoing; or that no step was running.
TEST_F(ProgramFixture, ASignalIsToldWithWhatTheStepPutBack)
{
    const std::string s = _scratch.get_path();
    struct Row
    {
        int         sig;
        const char* name_0;
        bool        step_flag;  // stopped while a step runs, or at the intro
    };
    const Row rows[] = {
        {SIGTERM, "SIGTERM", true}, {SIGINT, "SIGINT", true}, {SIGHUP, "SIGHUP", true},
        {SIGTERM, "SIGTERM", false},
    };
    // Ready once its trap and its sleep are there (the mark is written, then renamed). A group,
    // so that the whole line's error output is the step's: only what its trap says, on a copy of
    // the error output, since the shell may or may not report its killed sleep ("Terminated").
    _rig.resource("script.txt", std::string("{ exec 3>&2 2>/dev/null; ") +
                                    "trap 'echo \"put back: all of it\" >&3; exit 1' TERM; " +
                                    "sleep 30 & " +
                                    "until grep -qx sleep /proc/$!/comm; do :; done; echo 1 > " + s +
                                    "/ready.tmp; mv " + s + "/ready.tmp " + s +
                                    "/ready; wait; }\n");
    for (const Row& r : rows)
    {
        std::filesystem::remove(s + "/ready");
        _rig.resource("activate.intro_window.txt", r.step_flag ? "false" : "true");
        _rig.resource("activate.install_window.txt", r.step_flag ? "true" : "false");
        const std::string events = s + "/events.txt";
        tvx::test::write_file(events, "pause_ms 10\nrepeat 3000\ntick\nend\n");
        std::vector<std::string> e = env("");
        e.back()                   = "TVX_INSTALLER_EVENTS=" + events;
        const std::string log_path = _state.get_path() + "/log/installer.log";
        const auto        res      = tvx::test::run_program_signalled(
            {program()}, s, e, r.sig,
            [&]
            {
                return r.step_flag ? std::filesystem::exists(s + "/ready")
                                   : tvx::test::read_file(log_path).find("\tRunning IntroWindow...\n") !=
                                         std::string::npos;
            });
        EXPECT_EQ(128 + r.sig, res.code) << r.name_0;
        const std::string head = std::string("interrupted by ") + r.name_0;
        if (r.step_flag)
        {
            EXPECT_EQ("installer: " + head + "; stopping the installation step that runs\n"
                          "put back: all of it\n"
                          "installer: the step has been stopped; the installation is not complete\n",
                      res.err)
                << r.name_0;
            EXPECT_TRUE(logged("Executer::on_ending_signal : " + head +
                               "; stopping the installation step that runs"))
                << r.name_0;
            EXPECT_TRUE(logged("Executer::on_ending_signal : stderr = 'put back: all of it'")) << r.name_0;
            EXPECT_TRUE(logged("Executer::on_ending_signal : the step has been stopped; the "
                               "installation is not complete"))
                << r.name_0;
        }
        else
        {
            EXPECT_EQ("installer: " + head + "; no installation step was running\n", res.err);
            EXPECT_TRUE(logged("Executer::on_ending_signal : " + head +
                               "; no installation step was running"));
        }
        EXPECT_TRUE(std::filesystem::is_empty(tmp())) << r.name_0;
    }
}

// Stopped by a signal between two installation steps, the installer says that the installation
// is not complete, with the steps done and those not run, as after a failed step. The script's
// write into a pipe nobody reads holds it between its steps until the signal.
TEST_F(ProgramFixture, ASignalBetweenTwoStepsTellsWhatWasNotInstalled)
{
    _rig.resource("activate.install_window.txt", "true");
    const std::string s = _scratch.get_path();
    ASSERT_EQ(0, ::mkfifo((s + "/pipe").c_str(), 0600));
    const std::string first  = "touch " + s + "/one";
    const std::string write  = "write(\"" + s + "/pipe\", resource_path)";
    const std::string second = "touch " + s + "/two";
    _rig.resource("script.txt", "print_log(\"first step\")\n" + first +
                                    "\nprint_log(\"second step\")\n" + write + "\n" + second +
                                    "\n");
    const std::string events = s + "/events.txt";
    tvx::test::write_file(events, "pause_ms 2\nrepeat 3000\ntick\nend\n");
    std::vector<std::string> e = env("");
    e.back()                   = "TVX_INSTALLER_EVENTS=" + events;
    const std::string log_path = _state.get_path() + "/log/installer.log";
    const auto        res      = tvx::test::run_program_signalled(
                    {program()}, s, e, SIGTERM,
                    [&]
                    {
            return tvx::test::read_file(log_path).find(
                                   "\tScriptExecuter::parse_write_file : value :") != std::string::npos;
        });
    EXPECT_EQ(128 + SIGTERM, res.code);
    const std::string summary =
        "the installation is not complete: 1 installation command done, 2 later steps not run";
    EXPECT_EQ("installer: interrupted by SIGTERM between two installation steps\n"
              "installer: " +
                  summary + "; the log " + log_path + " tells which\n",
              res.err);
    const std::string who = "Executer::on_ending_signal : ";
    for (const std::string& line :
         {who + "interrupted by SIGTERM between two installation steps", who + "done: " + first,
          who + "not run: " + write, who + "not run: " + second, who + summary})
    {
        EXPECT_TRUE(logged(line)) << line;
    }
    EXPECT_TRUE(std::filesystem::exists(s + "/one"));
    EXPECT_FALSE(std::filesystem::exists(s + "/two"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

// Without a log the cause of an error is on standard error, since the alert holds only the
// general texts.
TEST_F(ProgramFixture, WithoutALogTheCauseOfAnErrorIsOnStandardError)
{
    _rig.resource("activate.install_window.txt", "true");
    _rig.resource("script.txt", "write(/nonexistent-tvx-folder/f, k)\n");
    const std::string s = _scratch.get_path();
    tvx::test::write_file(s + "/events.txt", "tick 10\n");
    // The Logs folder cannot be made: a file holds its name.
    tvx::test::write_file(s + "/not-a-folder", "");
    std::vector<std::string> e = env("");
    e.back()                   = "TVX_INSTALLER_EVENTS=" + s + "/events.txt";
    const std::vector<std::string> with_log = e;
    for (std::string& v : e)
    {
        if (v.rfind("TVX_INSTALLER_LOGS=", 0) == 0) { v = "TVX_INSTALLER_LOGS=" + s + "/not-a-folder/logs"; }
    }
    const tvx::test::ProgramResult r = tvx::test::run_program({program()}, s, e);
    EXPECT_EQ(installer::STATUS_FAILED, r.code);
    EXPECT_EQ("installer: stopped by an error: ScriptExecuter::parse_write_file : fopen failed for "
              "path '/nonexistent-tvx-folder/f'. No log could be written.\n",
              r.err);
    // With a log the cause is there, and not repeated on standard error.
    const tvx::test::ProgramResult logged_run = tvx::test::run_program({program()}, s, with_log);
    EXPECT_EQ(installer::STATUS_FAILED, logged_run.code);
    EXPECT_EQ("", logged_run.err);
    EXPECT_TRUE(logged("ScriptExecuter::parse_write_file : fopen failed for path "
                       "'/nonexistent-tvx-folder/f'"));
}

// Runs the program on a private Xvfb server, clicks at the window points in turn once its window
// is shown, and waits for the window to go and the program to end: its wait status, or -1.
class DisplayFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        if (!tvx::test::XvfbServer::is_available())
        {
            const char* ci_0 = std::getenv("CI");
            if (ci_0 != nullptr && std::string(ci_0) == "true")
            {
                FAIL() << "Xvfb is not installed";
            }
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        _rig.resource("activate.intro_window.txt", "true");
        _rig.resource("activate.license_window.txt", "true");
    }

    int run_with_clicks(const std::vector<std::pair<int, int>>& click_arr)
    {
        tvx::test::XvfbServer server("640x480x24");
        if (!server.is_running()) { return -1; }
        Display* peer = XOpenDisplay(server.get_display().c_str());
        if (peer == nullptr) { return -1; }
        // Told of every top-level window that comes and goes.
        XSelectInput(peer, DefaultRootWindow(peer), SubstructureNotifyMask);
        XTestFakeMotionEvent(peer, -1, 0, 0, CurrentTime);
        XSync(peer, False);

        std::vector<std::string> env_arr = env(server.get_display());
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("XDG_STATE_HOME=", 0) != 0 &&
                v.rfind("HOME=", 0) != 0 && v.rfind("TVX_INSTALLER_", 0) != 0)
            {
                env_arr.push_back(v);
            }
        }
        std::vector<char*> env_ptr_arr;
        for (std::string& v : env_arr) { env_ptr_arr.push_back(v.data()); }
        env_ptr_arr.push_back(nullptr);
        std::string prog   = program();
        char*       argv[] = {prog.data(), nullptr};
        pid_t       pid    = 0;
        if (::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, env_ptr_arr.data()) != 0)
        {
            XCloseDisplay(peer);
            return -1;
        }
        const int pid_fd = int(::syscall(SYS_pidfd_open, pid, 0));

        // Waits for an event of the peer's, at most 30 s in all.
        const auto deadline   = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto next_event = [&](XEvent& xev)
        {
            while (XPending(peer) == 0)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) { return false; }
                pollfd pfd{ConnectionNumber(peer), POLLIN, 0};
                ::poll(&pfd, 1, int(left.count()));
            }
            XNextEvent(peer, &xev);
            return true;
        };
        XEvent xev = {};
        Window win = 0;
        while (win == 0 && next_event(xev))
        {
            if (xev.type == MapNotify) { win = xev.xmap.window; }
        }
        EXPECT_NE(0u, win) << "the installer's window was not shown";
        if (win != 0)
        {
            XWindowAttributes attr = {};
            XGetWindowAttributes(peer, win, &attr);
            EXPECT_EQ(400, attr.width);
            EXPECT_EQ(300, attr.height);
            EXPECT_EQ(120, attr.x);
            EXPECT_EQ(90, attr.y);
            for (const auto& [x, y] : click_arr)
            {
                XTestFakeMotionEvent(peer, -1, attr.x + x, attr.y + y, CurrentTime);
                XTestFakeButtonEvent(peer, 1, True, CurrentTime);
                XTestFakeButtonEvent(peer, 1, False, CurrentTime);
            }
            XSync(peer, False);
            bool gone = false;
            while (!gone && next_event(xev))
            {
                gone = (xev.type == DestroyNotify && xev.xdestroywindow.window == win);
            }
            EXPECT_TRUE(gone) << "the run did not end";
        }
        // The program ends once its window is gone.
        if (pid_fd >= 0)
        {
            pollfd pfd{pid_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 30000) != 1) { ::kill(pid, SIGKILL); }
            ::close(pid_fd);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        XCloseDisplay(peer);
        return status;
    }
};

// The intro's button (kit: 0 0 100 50), then the licence's accept button (300 250 50 20).
TEST_F(DisplayFixture, ClicksWalkThePhasesToTheEnd)
{
    const int status = run_with_clicks({{50, 25}, {325, 260}});
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(logged("End IntroWindow."));
    EXPECT_TRUE(logged("End LicenseWindow."));
    EXPECT_TRUE(logged("Ending Log..."));
}

// Declining the licence (350 250 50 20) shows its alert and ends the process from the window's
// event, without the start-up sequence's end.
TEST_F(DisplayFixture, DecliningTheLicenceAlertsAndTerminates)
{
    tvx::test::FakeZenity zenity("exit 0\n");
    const int             status = run_with_clicks({{50, 25}, {375, 260}});
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(installer::STATUS_CANCELLED, WEXITSTATUS(status));
    const std::vector<std::vector<std::string>> want = {
        {"--error", "--no-markup", "--text=Declined\n\nBye", "--ok-label=OK"}};
    EXPECT_EQ(want, zenity.get_runs());
    EXPECT_TRUE(logged("End IntroWindow."));
    EXPECT_FALSE(logged("End LicenseWindow."));
    EXPECT_FALSE(logged("Ending Log..."));
}

// The same stops on a display: the alerts run zenity, which answers as a closed dialog (a
// cancelled folder choice, then the alerts' only button).
TEST_F(DisplayFixture, ErrorsAndTheUsersStopsEndWithTheirStatuses)
{
    _rig.resource("activate.install_window.txt", "true");
    for (const StopRow& row : STOP_ROWS)
    {
        _rig.resource("script.txt", row.script_0);
        tvx::test::FakeZenity zenity("exit 1\n");
        const int status = run_with_clicks({{50, 25}, {row.decline_flag ? 375 : 325, 260}});
        EXPECT_TRUE(WIFEXITED(status)) << row.what_0;
        EXPECT_EQ(row.want, WEXITSTATUS(status)) << row.what_0;
        EXPECT_FALSE(zenity.get_runs().empty()) << row.what_0 << ": the user was told";
    }
}

// Copied out of its bundle, or in a bundle folder without ".app", the program finds no resources:
// on a display it says why on its standard error and in an alert, and ends with 1.
TEST_F(DisplayFixture, OutsideItsBundleItSaysWhy)
{
    tvx::test::XvfbServer server("640x480x24");
    ASSERT_TRUE(server.is_running());
    const std::string plain = _scratch.get_path() + "/plain";
    const std::string renamed = _scratch.get_path() + "/Questrel3.bundle/Contents/Linux-x86_64";
    for (const std::string& dir : {plain, renamed})
    {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(TVX_INSTALLER_PATH, dir + "/Questrel3");
        ::chmod((dir + "/Questrel3").c_str(), 0755);
        tvx::test::FakeZenity          zenity("exit 0\n");
        const tvx::test::ProgramResult r = tvx::test::run_program(
            {dir + "/Questrel3"}, _scratch.get_path(), env(server.get_display()));
        EXPECT_EQ(installer::STATUS_FAILED, r.code) << dir;
        EXPECT_NE(std::string::npos,
                  r.err.find("installer: The installer could not start: ResourceManager::"))
            << r.err;
        EXPECT_NE(std::string::npos,
                  r.err.find("Its resources are not in " + dir + "/Contents/Resources: the program "
                             "must stay in its bundle"))
            << r.err;
        EXPECT_NE(std::string::npos, r.err.find("No log could be written.")) << r.err;
        const auto runs = zenity.get_runs();
        ASSERT_EQ(1u, runs.size()) << dir;
        EXPECT_EQ("--text=The installer could not start !\n\n" + r.err.substr(11, r.err.size() - 12),
                  runs[0][2]);
    }
}

}  // namespace
