#include "Questrel3/Executer.h"
#include "Questrel3/LogManager.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::InstallerRig;
using tvx::test::read_file;

class ExecuterFixture : public ::testing::Test
{
protected:
    ExecuterFixture()
    {
        _rig.resource("log_name.txt", "x.log");
        _rig.reopen_log();
    }
    // Polls until the command ended; its status.
    int wait(Executer& ex)
    {
        int status = -1;
        for (int k = 0; k < 5000; ++k)
        {
            if (ex.is_finished(status)) { return status; }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "command did not end";
        return status;
    }
    std::vector<std::string> log_lines() { return _rig.log_lines("x.log"); }
    std::string pid_txt(const Executer& ex) { return std::to_string(int(ex.get_pid())); }

    InstallerRig     _rig;
    tvx::test::TempDir _work{"tvx_exec"};
};

TEST_F(ExecuterFixture, QuietCommandLeavesOnlyItsExecLine)
{
    Executer ex(_work.get_path());
    int      status = 5;
    EXPECT_TRUE(ex.is_finished(status));
    EXPECT_EQ(0, status);
    ex.exec("true");
    const std::string exec_line = "Executer::exec[" + pid_txt(ex) + "]: true";
    EXPECT_EQ(0, wait(ex));
    EXPECT_EQ(std::vector<std::string>{exec_line}, log_lines());
    EXPECT_EQ(0, ex.get_nbr_failed());
}

TEST_F(ExecuterFixture, StatusOutputAndErrorReachTheLog)
{
    Executer ex(_work.get_path());
    ex.exec("exit 1");
    const std::string pid = pid_txt(ex);
    EXPECT_EQ(1, wait(ex));
    EXPECT_EQ(1, ex.get_nbr_failed());
    ex.exec("echo hi");
    EXPECT_EQ(0, wait(ex));
    ex.exec("echo a; echo b >&2");
    EXPECT_EQ(0, wait(ex));
    const std::vector<std::string> lines = log_lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("Executer::is_finished : command for pid=" + pid + " ended with status=1", lines[1]);
    EXPECT_EQ("Executer::is_finished : stdout = 'hi\n'", lines[3]);
    // Only the last command of the list is redirected: "a" goes to the installer's own output,
    // and the appended "1>" takes over b's ">&2".
    EXPECT_EQ("Executer::is_finished : stdout = 'b\n'", lines[5]);
    EXPECT_EQ(6u, lines.size());
}

TEST_F(ExecuterFixture, TrailingCommentSwallowsTheRedirections)
{
    Executer ex(_work.get_path());
    ex.exec("echo swallowed >/dev/null # comment");
    EXPECT_EQ(0, wait(ex));
    EXPECT_EQ(1u, log_lines().size());
    EXPECT_EQ("", read_file(ex.get_out_path()));
}

TEST_F(ExecuterFixture, StatusIsMinusOneWhileRunning)
{
    // The command ends once the test has looked, however slowly the machine runs.
    tvx::test::TempDir go("tvx_exec_go");
    Executer           ex(_work.get_path());
    ex.exec("while [ ! -e " + go.get_path() + "/go ]; do sleep 0.01; done");
    int status = 0;
    EXPECT_FALSE(ex.is_finished(status));
    EXPECT_EQ(-1, status);
    tvx::test::write_file(go.get_path() + "/go", "");
    EXPECT_EQ(0, wait(ex));
}

pid_t failing_fork() { return -1; }

TEST_F(ExecuterFixture, FailedLaunchEndsAtTheNextPoll)
{
    Executer::set_fork_function(&failing_fork);
    Executer ex(_work.get_path());
    ex.exec("true");
    Executer::set_fork_function(nullptr);
    int status = 0;
    EXPECT_TRUE(ex.is_finished(status));
    EXPECT_EQ(Executer::STATUS_NOT_STARTED, status);
    EXPECT_EQ(1, ex.get_nbr_failed());
    const std::vector<std::string> lines = log_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("Executer::exec : unable to launch process", lines[0]);
    EXPECT_EQ("Executer::exec[-1]: true", lines[1]);
    EXPECT_TRUE(ex.is_finished(status));
    EXPECT_EQ(0, status);
}

// A fork whose child runs on only once its parent has gone: as if the installer died right after
// forking, before its supervising process began the step.
pid_t orphaning_fork()
{
    const pid_t mid = ::fork();
    if (mid != 0) { return mid; }
    const pid_t self = ::getpid();
    if (::fork() != 0) { ::_exit(0); }
    while (::getppid() == self) { ::usleep(1000); }
    return 0;
}

// The installer gone before the step began: the step is not run, the log says so and the private
// folder goes, since nobody else is left to remove it.
TEST_F(ExecuterFixture, ASupervisorOrphanedBeforeTheStepRunsNothingAndLeavesNothing)
{
    Executer::set_fork_function(&orphaning_fork);
    Executer          ex(_work.get_path());
    const std::string marker = _work.get_path() + "/ran";
    // Returns once the supervising process has ended: the report pipe is closed.
    ex.exec("touch " + marker);
    Executer::set_fork_function(nullptr);
    const std::string dir = ex.get_work_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_FALSE(std::filesystem::exists(marker));
    const std::vector<std::string> lines = log_lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "Executer::supervise : the installer has ended before the "
                                     "installation step began; it was not run"));
    wait(ex);
}

TEST_F(ExecuterFixture, PrivateFolderWithFixedNamesGoneOnceTheOutputIsLogged)
{
    Executer ex(_work.get_path());
    ex.exec("sleep 0.2; echo x");
    const std::string dir = ex.get_work_dir();
    EXPECT_EQ(_work.get_path(), std::filesystem::path(dir).parent_path().string());
    struct stat st{};
    ASSERT_EQ(0, ::stat(dir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    EXPECT_EQ(dir + "/Executer_execute.out", ex.get_out_path());
    EXPECT_EQ(dir + "/Executer_execute.err", ex.get_err_path());
    EXPECT_EQ(0, wait(ex));
    EXPECT_FALSE(std::filesystem::exists(dir));
    const std::vector<std::string> lines = log_lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Executer::is_finished : stdout = 'x\n'"));
    // The process may end right after (the installer's quit button): nothing is left behind.
    ex.exec("echo y");
    const std::string dir2 = ex.get_work_dir();
    EXPECT_EQ(0, wait(ex));
    EXPECT_FALSE(std::filesystem::exists(dir2));
    EXPECT_EQ("Executer::is_finished : stdout = 'y\n'", log_lines().back());
    EXPECT_TRUE(std::filesystem::is_empty(_work.get_path()));
}

TEST_F(ExecuterFixture, ReadFileOfEmptyAndMissingFiles)
{
    const std::string empty = _work.get_path() + "/empty";
    tvx::test::write_file(empty, "");
    std::string content;
    Executer::read_file(content, empty);
    EXPECT_EQ("", content);
    EXPECT_TRUE(log_lines().empty());
    Executer::read_file(content, _work.get_path() + "/missing");
    EXPECT_EQ("", content);
    EXPECT_EQ(std::vector<std::string>{"Executer::read_file : fopen '" + _work.get_path() +
                                       "/missing' failed"},
              log_lines());
    Executer::write_file("abc", empty);
    Executer::read_file(content, empty);
    EXPECT_EQ("abc", content);
}

// A command still running when its Executer goes is stopped: SIGTERM to its whole process group,
// whose trap gets the time to undo its work (as install_tree.sh does); nothing of it runs on, and
// its folder goes.
TEST_F(ExecuterFixture, UnfinishedCommandIsStoppedAtTheEnd)
{
    const std::string w = _work.get_path();
    std::string       dir;
    pid_t             pid = 0;
    {
        Executer ex(w);
        // Its pid once the trap and the long child are there: once sleep runs, since a SIGTERM that
        // reaches the forked shell before its exec is taken by the trap it inherited and lost.
        ex.exec("trap 'sleep 0.2; touch " + w + "/undone; exit 1' TERM; sleep 30 & " +
                "until grep -qx sleep /proc/$!/comm; do :; done; echo $$ > " + w + "/pid; wait");
        pid = ex.get_pid();
        dir = ex.get_work_dir();
        for (int k = 0; k < 500 && tvx::test::read_file(w + "/pid").empty(); ++k) { ::usleep(10000); }
        ASSERT_FALSE(tvx::test::read_file(w + "/pid").empty());
    }
    EXPECT_TRUE(std::filesystem::exists(w + "/undone")) << "waited for its own undoing";
    EXPECT_EQ(-1, ::kill(-pid, 0)) << "a member of its group runs on";
    EXPECT_FALSE(std::filesystem::exists(dir));
    const std::vector<std::string> lines = log_lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Executer::dtor : command not finished, stopping it"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "Executer::stop : command for pid=" + std::to_string(pid) + " stopped"));
}

// Folders of killed runs go at the next run's first command: only this naming, only unlocked
// ones (a live run locks its own), and only with nothing but the two output files inside.
TEST_F(ExecuterFixture, FoldersOfKilledRunsAreRemoved)
{
    const std::string w = _work.get_path();
    for (const char* name_0 : {"Executer.abc123", "Executer.lck123", "Executer.more12", "Executer.toolong",
                               "Other.abc123"})
    {
        std::filesystem::create_directories(w + "/" + name_0);
        tvx::test::write_file(w + "/" + name_0 + "/" + Executer::OUT_NAME_0, "");
        tvx::test::write_file(w + "/" + name_0 + "/" + Executer::ERR_NAME_0, "");
    }
    tvx::test::write_file(w + "/Executer.more12/other", "");
    const int lock_fd = ::open((w + "/Executer.lck123").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(0, ::flock(lock_fd, LOCK_EX | LOCK_NB));
    {
        Executer ex(w);
        ex.exec("true");
        EXPECT_EQ(0, wait(ex));
    }
    ::close(lock_fd);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(w)) { names.push_back(e.path().filename()); }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Executer.lck123", "Executer.more12", "Executer.toolong",
                                        "Other.abc123"}),
              names);
}

// A line the shell would cut at a zero byte, dropping what follows and its redirections, is
// refused; a line too long for the system says why the shell did not start. Both count as failed.
TEST_F(ExecuterFixture, LinesTheShellCannotTakeAreRefusedWithTheReason)
{
    const std::string mark = _work.get_path() + "/ran";
    struct Row
    {
        const char* what_0;
        std::string cmd;
        std::string line;  // the log line expected, up to its end or the command
    };
    const Row rows[] = {
        {"zero byte", std::string("true\0; touch ", 13) + mark,
         "Executer::exec : the command holds a zero byte, not run: true"},
        {"too long", "touch " + mark + " # " + std::string(300000, 'x'),
         "Executer::exec : /bin/sh could not be started for the command ("},
    };
    for (const Row& r : rows)
    {
        _rig.reopen_log();
        Executer ex(_work.get_path());
        ex.exec(r.cmd);
        EXPECT_EQ(Executer::STATUS_NOT_STARTED, wait(ex)) << r.what_0;
        EXPECT_EQ(1, ex.get_nbr_failed()) << r.what_0;
        EXPECT_FALSE(std::filesystem::exists(mark)) << r.what_0;
        const std::vector<std::string> lines = log_lines();
        ASSERT_FALSE(lines.empty()) << r.what_0;
        EXPECT_EQ(r.line, lines[0].substr(0, r.line.size())) << r.what_0;
        if (std::string(r.what_0) == "too long")
        {
            EXPECT_NE(std::string::npos, lines[0].find("bytes): Argument list too long"))
                << lines[0].substr(0, 120);
        }
    }
}

}  // namespace

namespace
{

// Waits for a file another process writes (written, then renamed); its text.
std::string await_file(const std::string& path)
{
    for (int k = 0; k < 3000 && !std::filesystem::exists(path); ++k) { ::usleep(10000); }
    return read_file(path);
}

// The state letter of a process in /proc/PID/stat.
char state_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(int(pid)) + "/stat");
    const size_t      pos  = stat.rfind(") ");
    return pos == std::string::npos ? '?' : stat[pos + 2];
}

// Polls until the command ended, however long the machine takes to reap the killed; its status.
int await_end(Executer& ex)
{
    int status = -1;
    for (int k = 0; k < 6000 && !ex.is_finished(status); ++k) { ::usleep(10000); }
    return status;
}

pid_t parent_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(int(pid)) + "/stat");
    const size_t      pos  = stat.rfind(") ");
    return pos == std::string::npos ? 0 : pid_t(std::atoi(stat.c_str() + pos + 4));
}

}  // namespace

// Two ends of a step the installer could not have seen, each told in the log by the guard, which
// saw it: the step killed after the wait for its undo (the kill takes the supervisor too, so the
// installer sees only that), and the step's own end as the supervisor died.
TEST_F(ExecuterFixture, EndsOnlyTheGuardSawAreToldInTheLog)
{
    const std::string w = _work.get_path();
    struct Restore
    {
        ~Restore()
        {
            Executer::set_stop_wait_s(Executer::STOP_WAIT_S);
            ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        }
    } restore;
    Executer::set_stop_wait_s(1);
    // The killed are reaped here at once, not whenever the machine's first process gets to them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    {
        Executer ex(w);
        // The shell's pid, once what it runs ignores a stop.
        ex.exec("(trap '' TERM; echo $$ > " + w + "/a.tmp; mv " + w + "/a.tmp " + w +
                "/a; sleep 60)");
        const pid_t sh = pid_t(std::atoi(await_file(w + "/a").c_str()));
        ASSERT_GT(sh, 1);
        const pid_t group = ex.get_pid();
        ::kill(sh, SIGKILL);
        EXPECT_EQ(128 + SIGKILL, await_end(ex));
        // The killed are reaped by whoever took them, in its own time.
        for (int k = 0; k < 6000 && ::kill(-group, 0) == 0; ++k) { ::usleep(10000); }
        EXPECT_EQ(-1, ::kill(-group, 0)) << "a member of its group runs on";
    }
    {
        Executer ex(w);
        ex.exec("echo $$ > " + w + "/b.tmp; mv " + w + "/b.tmp " + w + "/b; while [ ! -e " + w +
                "/go ]; do sleep 0.01; done");
        const pid_t sh = pid_t(std::atoi(await_file(w + "/b").c_str()));
        ASSERT_GT(sh, 1);
        const pid_t guard = parent_of(sh);
        ASSERT_GT(guard, 1);
        ::kill(guard, SIGSTOP);
        tvx::test::write_file(w + "/go", "");
        for (int k = 0; k < 3000 && state_of(sh) != 'Z'; ++k) { ::usleep(10000); }
        ASSERT_EQ('Z', state_of(sh));
        const pid_t supervisor = ex.get_pid();
        ::kill(supervisor, SIGKILL);
        for (int k = 0; k < 3000 && parent_of(guard) == supervisor; ++k) { ::usleep(10000); }
        ::kill(guard, SIGCONT);
        EXPECT_EQ(128 + SIGKILL, await_end(ex));
    }
    const std::vector<std::string> lines = log_lines();
    for (const char* line_0 :
         {"Executer::guard : the step did not end within 1 s and was killed: what it had changed "
          "may not be put back; the installation is not complete",
          "Executer::guard : the step ended with status 0; no later step was run"})
    {
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line_0))
            << line_0 << "\n"
            << read_file(_rig.logs() + "/x.log");
    }
}

namespace
{

pid_t pgid_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(int(pid)) + "/stat");
    const size_t      pos  = stat.rfind(") ");
    int               ppid = 0, pgid = 0;
    char              state = 0;
    if (pos == std::string::npos ||
        std::sscanf(stat.c_str() + pos + 2, "%c %d %d", &state, &ppid, &pgid) != 3)
    {
        return 0;
    }
    return pid_t(pgid);
}

std::string comm_of(pid_t pid) { return read_file("/proc/" + std::to_string(int(pid)) + "/comm"); }

// Waits, at most the seconds given, for a condition another process makes true; whether it holds.
template <class F> bool await(F&& holds, int seconds)
{
    for (int k = 0; k < seconds * 100; ++k)
    {
        if (holds()) { return true; }
        ::usleep(10000);
    }
    return holds();
}

// This process a child subreaper: waits until every process it took has ended and is reaped,
// however slowly they end; whether all did within the seconds given.
bool reap_all(int seconds)
{
    return await(
        []
        {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
            return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
        },
        seconds);
}

// This process a child subreaper while it lives, so that a test sees what a step leaves end.
struct Subreaper
{
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&)            = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

}  // namespace

// An installer that a watcher sees alive while it is being killed (held still here, as a process
// killed outright holds its descriptors until it has ended, which may take long): the watcher left
// with the step's end, whichever it is and however the step ended, waits for it, then tells the
// log once how the step ended and removes the private folder. An installer that lives on tells
// it itself, and the watchers say nothing more.
TEST_F(ExecuterFixture, TheStepsEndIsToldOnceWhenTheInstallerIsKilledSlowly)
{
    enum class Killed
    {
        SUPERVISOR,
        GUARD,
        SHELL,  // the supervisor held, killed with the installer
        NONE    // the step ends by itself
    };
    const std::string g       = "Executer::guard : ";
    const std::string s       = "Executer::supervise : ";
    const std::string stopped = "the step has been stopped; the installation is not complete";
    struct Row
    {
        const char*              what_0;
        Killed                   killed;
        bool                     installer_lives;
        std::vector<std::string> told;  // by the watchers, in order
    };
    const Row rows[] = {
        {"the supervisor killed",
         Killed::SUPERVISOR,
         false,
         {g + "the installer and the step's supervising process have ended without stopping the "
              "installation step that runs; stopping it",
          g + "stderr = 'undone'", g + stopped}},
        {"the guard killed",
         Killed::GUARD,
         false,
         {s + "the installer has ended without telling how the installation step ended",
          s + "stderr = 'undone'", s + stopped}},
        {"the shell killed",
         Killed::SHELL,
         false,
         {g + "the installer and the step's supervising process have ended without telling how "
              "the installation step ended",
          g + "stderr = 'undone'", g + stopped}},
        {"the step ended",
         Killed::NONE,
         false,
         {g + "the installer and the step's supervising process have ended without telling how "
              "the installation step ended",
          g + "stderr = 'done'", g + "the step ended with status 0; no later step was run"}},
        {"the supervisor killed, the installer lives on", Killed::SUPERVISOR, true, {}},
    };
    const std::string w = _work.get_path();
    // The watchers left and the tellers are reaped here.
    const Subreaper subreaper;
    // Undoes its work on SIGTERM; ends by itself once told to go. It says only that: not the
    // shell's word on the sleep that SIGTERM ends.
    tvx::test::write_file(w + "/step.sh", "exec 3>&2 2>/dev/null\n"
                                          "trap 'sleep 0.05; echo undone >&3; exit 1' TERM\n"
                                          "echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n"
                                          "while [ ! -e \"$2\" ]; do sleep 0.01; done\n"
                                          "echo done >&3\n");
    for (const Row& r : rows)
    {
        for (const char* name_0 : {"/pid", "/go"}) { std::filesystem::remove(w + name_0); }
        _rig.reopen_log();
        const pid_t installer = ::fork();
        if (installer == 0)
        {
            Executer ex(w);
            // The script under a shell of its own, so that the shell can be killed alone.
            ex.exec("( /bin/sh " + w + "/step.sh " + w + "/pid " + w + "/go; true )");
            int status = 0;
            while (!ex.is_finished(status)) { ::usleep(1000); }
            ::_exit(0);
        }
        ASSERT_GT(installer, 0);
        const pid_t step = pid_t(std::atoi(await_file(w + "/pid").c_str()));
        ASSERT_GT(step, 1) << r.what_0;
        pid_t sh    = step;
        pid_t guard = parent_of(sh);
        while (guard > 1 && comm_of(guard) != "tvx-step-guard\n")
        {
            sh    = guard;
            guard = parent_of(sh);
        }
        ASSERT_GT(guard, 1) << r.what_0;
        const pid_t supervisor = parent_of(guard);
        ASSERT_EQ(installer, parent_of(supervisor)) << r.what_0;
        ::kill(installer, SIGSTOP);
        ASSERT_TRUE(await([&] { return state_of(installer) == 'T'; }, 60)) << r.what_0;
        switch (r.killed)
        {
        case Killed::SUPERVISOR: ::kill(supervisor, SIGKILL); break;
        case Killed::GUARD: ::kill(guard, SIGKILL); break;
        case Killed::SHELL:
            ::kill(supervisor, SIGSTOP);
            ASSERT_TRUE(await([&] { return state_of(supervisor) == 'T'; }, 60)) << r.what_0;
            ::kill(sh, SIGKILL);
            break;
        case Killed::NONE: tvx::test::write_file(w + "/go", ""); break;
        }
        // The watcher that is left has seen the step end: a guard whose parent is gone leaves the
        // group; one with a parent has ended.
        const pid_t left =
            r.killed == Killed::GUARD || r.killed == Killed::NONE ? supervisor : guard;
        EXPECT_TRUE(await(
            [&] {
                return r.killed == Killed::SUPERVISOR ? pgid_of(guard) != supervisor
                                                      : state_of(left) == 'Z';
            },
            60))
            << r.what_0;
        if (r.installer_lives) { ::kill(installer, SIGCONT); }
        else
        {
            ::kill(installer, SIGKILL);
            if (r.killed == Killed::SHELL) { ::kill(supervisor, SIGKILL); }
        }
        int wstat = 0;
        EXPECT_EQ(installer, ::waitpid(installer, &wstat, 0)) << r.what_0;
        EXPECT_EQ(r.installer_lives, WIFEXITED(wstat) && WEXITSTATUS(wstat) == 0) << r.what_0;
        EXPECT_TRUE(reap_all(60)) << r.what_0;

        std::vector<std::string> told;
        for (const std::string& line : log_lines())
        {
            if (line.rfind(g, 0) == 0 || line.rfind(s, 0) == 0) { told.push_back(line); }
        }
        EXPECT_EQ(r.told, told) << r.what_0 << ":\n" << read_file(_rig.logs() + "/x.log");
        if (r.installer_lives)
        {
            const std::vector<std::string> lines = log_lines();
            for (const std::string& line :
                 {"Executer::is_finished : the supervising process pid=" +
                      std::to_string(supervisor) +
                      " of the command was killed by SIGKILL; stopping the command",
                  std::string("Executer::is_finished : stderr = 'undone\n'")})
            {
                EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line))
                    << line << "\n"
                    << read_file(_rig.logs() + "/x.log");
            }
        }
        for (const auto& e : std::filesystem::directory_iterator(w))
        {
            EXPECT_NE(0U, e.path().filename().string().rfind("Executer.", 0))
                << r.what_0 << ": " << e.path() << " left";
        }
    }
}

// An installer that lives on and has seen its step end releases every process the step left: a
// watcher left waiting to tell the end (after a step that ended by itself, a killed supervisor or
// a killed guard) ends once the installer has told it, not only when the installer ends. The
// watchers say nothing then, also a guard that looks only once the installer's stop has ended the
// step (held still meanwhile, as on a busy machine). The private folder is gone.
TEST_F(ExecuterFixture, AStepsWatchersEndOnceTheInstallerHasToldItsEnd)
{
    enum class Killed
    {
        NONE,
        SUPERVISOR,
        SUPERVISOR_GUARD_HELD,
        GUARD
    };
    struct Row
    {
        const char* what_0;
        Killed      killed;
        int         status;
    };
    const Row rows[] = {
        {"the step ended by itself", Killed::NONE, 0},
        {"the supervisor killed", Killed::SUPERVISOR, 128 + SIGKILL},
        {"the supervisor killed, the guard held", Killed::SUPERVISOR_GUARD_HELD, 128 + SIGKILL},
        {"the guard killed", Killed::GUARD, 128 + SIGKILL},
    };
    const std::string w = _work.get_path();
    const Subreaper   subreaper;
    for (const Row& r : rows)
    {
        _rig.reopen_log();
        const std::string pid_path = w + "/" + std::to_string(int(r.killed));
        Executer          ex(w);
        // As the installation script's lines, the step's shell dies on SIGTERM; what it runs
        // undoes its work and ends.
        ex.exec("echo $$ > " + pid_path + ".tmp; mv " + pid_path + ".tmp " + pid_path +
                (r.killed == Killed::NONE ? ""
                                          : "; (trap 'exit 1' TERM; while :; do sleep 0.01; done)"));
        const pid_t sh = pid_t(std::atoi(await_file(pid_path).c_str()));
        ASSERT_GT(sh, 1) << r.what_0;
        const std::string dir = ex.get_work_dir();
        const pid_t       guard = parent_of(sh);
        if (r.killed == Killed::SUPERVISOR_GUARD_HELD)
        {
            ::kill(guard, SIGSTOP);
            ASSERT_TRUE(await([&] { return state_of(guard) == 'T'; }, 60)) << r.what_0;
        }
        if (r.killed == Killed::SUPERVISOR || r.killed == Killed::SUPERVISOR_GUARD_HELD)
        {
            ::kill(ex.get_pid(), SIGKILL);
        }
        if (r.killed == Killed::SUPERVISOR_GUARD_HELD)
        {
            // The installer stops the step before the guard sees its shell end.
            int status = 0;
            EXPECT_TRUE(await([&] { return !ex.is_finished(status) && state_of(sh) == 'Z'; }, 60))
                << r.what_0;
            ::kill(guard, SIGCONT);
        }
        if (r.killed == Killed::GUARD) { ::kill(guard, SIGKILL); }
        EXPECT_EQ(r.status, await_end(ex)) << r.what_0;
        EXPECT_TRUE(reap_all(60)) << r.what_0 << ": a watcher waits on";
        EXPECT_FALSE(std::filesystem::exists(dir)) << r.what_0;
        for (const std::string& line : log_lines())
        {
            EXPECT_NE(0U, line.rfind("Executer::guard", 0)) << r.what_0 << ": " << line;
            EXPECT_NE(0U, line.rfind("Executer::supervise", 0)) << r.what_0 << ": " << line;
        }
    }
}
