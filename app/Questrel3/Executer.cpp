#include "Questrel3/Executer.h"

#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

const char* const Executer::OUT_NAME_0 = "Executer_execute.out";
const char* const Executer::ERR_NAME_0 = "Executer_execute.err";

namespace
{

pid_t (*g_fork_fnc)() = &::fork;

const char* const DIR_PREFIX_0 = "Executer.";
// mkdtemp's XXXXXX.
constexpr size_t DIR_SUFFIX_LEN = 6;

std::vector<Executer*>& use_live()
{
    static std::vector<Executer*> live;
    return live;
}

// What a signal handler needs of the command that runs: set outside the handler, the pid last.
volatile sig_atomic_t g_sig_pid      = 0;
volatile sig_atomic_t g_sig_alive_rd = -1;
char                  g_sig_dir[PATH_MAX];
char                  g_sig_out[PATH_MAX];
char                  g_sig_err[PATH_MAX];

// The alive pipe of a command (made by exec): its writing end is held by the installer and the
// supervisor only, so that it hangs up once both are gone, and it holds one byte, the last word.
// Whoever tells the log how the step ended and removes its folder takes the byte first, so that
// this is done once. A watcher left with the step's end while it cannot know that the one above
// will tell it (a process killed outright may take long to end, and holds its descriptors
// meanwhile) waits for the hang-up, however long it takes: the byte still there, nobody told.

// Whether neither the installer nor the supervisor holds the pipe any more.
bool is_hung_up(int alive_rd) noexcept
{
    pollfd p{alive_rd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

void await_hang_up(int alive_rd) noexcept
{
    // Only the hang-up wakes it: the byte is there from the start.
    pollfd p{alive_rd, 0, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
}

// Whether this process takes the last word (the pipe is not blocking): once hung up, exactly one
// of those who try gets it.
bool take_last_word(int alive_rd) noexcept
{
    char    c = 0;
    ssize_t n = 0;
    do {
        n = ::read(alive_rd, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

void copy_path(char (&dst)[PATH_MAX], const std::string& src) noexcept
{
    const size_t len = std::min(src.size(), size_t(PATH_MAX - 1));
    std::memcpy(dst, src.data(), len);
    dst[len] = '\0';
}

// The process group of the command is gone once its leader is reaped and no member is left.
bool is_group_gone(pid_t pgid) noexcept { return ::kill(-pgid, 0) != 0 && errno == ESRCH; }

// A group sent SIGKILL is not gone yet: its members still have to die and be reaped.
constexpr int KILL_WAIT_MS = 5000;

// Async-signal-safe: reaps the leader when it is still ours and waits, at most wait_ms, until no
// member of the group is left. Whether it is gone.
bool await_group_gone(pid_t pgid, int wait_ms) noexcept
{
    const timespec step{0, 10 * 1000 * 1000};
    for (int ms = 0;; ms += 10)
    {
        ::waitpid(pgid, nullptr, WNOHANG);
        if (is_group_gone(pgid)) { return true; }
        if (ms >= wait_ms) { return false; }
        ::nanosleep(&step, nullptr);
    }
}

// Async-signal-safe writing, for signal handlers and for the forked watchers. A line is built
// whole and written by one call, so that the lines of the processes that write one log (the
// installer and the watchers of its step) never mix.
class Line
{
public:
    Line& add(const char* txt_0) noexcept
    {
        while (*txt_0 != '\0' && _len < sizeof(_buf)) { _buf[_len++] = *txt_0++; }
        return *this;
    }
    Line& add_number(long n) noexcept
    {
        char  buf[24];
        char* p           = buf + sizeof(buf);
        *--p              = '\0';
        const bool    neg = n < 0;
        unsigned long u = neg ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (neg) { *--p = '-'; }
        return add(p);
    }
    // The log's form of a line: a tab, who, " : ".
    Line& start_log(const char* who_0) noexcept { return add("\t").add(who_0).add(" : "); }
    void  write(int fd) const noexcept
    {
        if (fd >= 0) { (void)!::write(fd, _buf, _len); }
    }

private:
    char   _buf[8192];
    size_t _len = 0;
};

void put_line(int log_fd, const char* who_0, const char* a_0, const char* b_0) noexcept
{
    Line().start_log(who_0).add(a_0).add(b_0).add("\n").write(log_fd);
}

const char* signal_name(int sig) noexcept
{
    switch (sig)
    {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGKILL: return "SIGKILL";
    default: return "a signal";
    }
}

// What the stopped command wrote on its standard error (its own account of what it put back),
// at most this much of it.
char g_sig_said[4096];

size_t read_said(const char* path_0) noexcept
{
    const int fd = ::open(path_0, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) { return 0; }
    size_t len = 0;
    while (len < sizeof(g_sig_said) - 1)
    {
        const ssize_t n = ::read(fd, g_sig_said + len, sizeof(g_sig_said) - 1 - len);
        if (n <= 0) { break; }
        len += size_t(n);
    }
    ::close(fd);
    while (len > 0 && g_sig_said[len - 1] == '\n') { --len; }
    g_sig_said[len] = '\0';
    return len;
}

// How long a stopped command may take to undo its work before it is killed.
double g_stop_wait_s = Executer::STOP_WAIT_S;

enum class StepEnd
{
    STOPPED,
    KILLED,  // after g_stop_wait_s
    ENDED    // by itself, with a status
};

// Async-signal-safe: tells the log (as a line of who_0) and, when err_flag, standard error what
// the step wrote on its standard error (its own account of what it put back).
void tell_said(int log_fd, bool err_flag, const char* who_0) noexcept
{
    if (g_sig_dir[0] != '\0' && read_said(g_sig_err) > 0)
    {
        Line().start_log(who_0).add("stderr = '").add(g_sig_said).add("'\n").write(log_fd);
        Line().add(g_sig_said).add("\n").write(err_flag ? 2 : -1);
    }
}

// Async-signal-safe: tells the log (as lines of who_0) and, when err_flag, standard error (as
// "installer: " lines) what became of a step: when said_flag, what it said, then how it ended.
void tell_step_end(int log_fd, bool err_flag, const char* who_0, StepEnd end, bool said_flag = true,
                   int status = 0) noexcept
{
    const int err_fd = err_flag ? 2 : -1;
    if (said_flag) { tell_said(log_fd, err_flag, who_0); }
    for (int fd : {log_fd, err_fd})
    {
        Line line;
        if (fd == err_fd) { line.add("installer: "); }
        else { line.start_log(who_0); }
        switch (end)
        {
        case StepEnd::STOPPED:
            line.add("the step has been stopped; the installation is not complete\n");
            break;
        case StepEnd::KILLED:
            line.add("the step did not end within ")
                .add_number(long(g_stop_wait_s))
                .add(" s and was killed: what it had changed may not be put back; the "
                     "installation is not complete\n");
            break;
        case StepEnd::ENDED:
            line.add("the step ended with status ")
                .add_number(status)
                .add("; no later step was run\n");
            break;
        }
        line.write(fd);
    }
}

void remove_sig_dir() noexcept
{
    if (g_sig_dir[0] == '\0') { return; }
    ::unlink(g_sig_out);
    ::unlink(g_sig_err);
    ::rmdir(g_sig_dir);
}

// What a signal between two installation steps tells: what was done and what was not. Two
// copies, so that the handler never reads one being written: g_note_cur names the one to read.
struct Note
{
    char err[1024];
    char log[32768];
};
Note                  g_note_arr[2];
volatile sig_atomic_t g_note_cur = -1;

void fill_note(Note& note, const std::string& err_text, const std::vector<std::string>& log_lines)
{
    const size_t err_len = std::min(err_text.size(), sizeof(note.err) - 1);
    std::memcpy(note.err, err_text.data(), err_len);
    note.err[err_len] = '\0';
    std::string log;
    for (const std::string& l : log_lines) { log += "\tExecuter::on_ending_signal : " + l + "\n"; }
    const size_t log_len = std::min(log.size(), sizeof(note.log) - 1);
    std::memcpy(note.log, log.data(), log_len);
    note.log[log_len] = '\0';
}

// Async-signal-safe: SIGTERM to the command's group, its end awaited (at most STOP_WAIT_S), then
// SIGKILL and its end awaited again; the folder removed; the process ended by the signal. The log
// and standard error say that the run was interrupted and what became of the step that ran, or,
// between two steps, what was installed and what was not.
void on_ending_signal(int sig)
{
    const char* const who_0  = "Executer::on_ending_signal";
    const int         log_fd = LogManager::get_fd_for_signal();
    const pid_t       pid    = pid_t(g_sig_pid);
    const int         note   = int(g_note_cur);
    // A step that ended by itself before the installer looked: its end is told, not a stop.
    int        wstat = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &wstat, WNOHANG) == pid && WIFEXITED(wstat);
    for (int fd : {log_fd, 2})
    {
        Line line;
        if (fd == 2) { line.add("installer: "); }
        else { line.start_log(who_0); }
        line.add("interrupted by ").add(signal_name(sig));
        line.add(ended       ? " as the installation step ended\n"
                 : pid > 0   ? "; stopping the installation step that runs\n"
                 : note >= 0 ? " between two installation steps\n"
                             : "; no installation step was running\n");
        line.write(fd);
    }
    if (ended) { tell_step_end(log_fd, true, who_0, StepEnd::ENDED, true, WEXITSTATUS(wstat)); }
    else if (pid > 0)
    {
        bool killed = false;
        ::kill(-pid, SIGTERM);
        if (!await_group_gone(pid, int(g_stop_wait_s * 1000)))
        {
            killed = true;
            ::kill(-pid, SIGKILL);
            await_group_gone(pid, KILL_WAIT_MS);
        }
        tell_step_end(log_fd, true, who_0, killed ? StepEnd::KILLED : StepEnd::STOPPED);
    }
    else if (note >= 0)
    {
        if (log_fd >= 0)
        {
            (void)!::write(log_fd, g_note_arr[note].log, std::strlen(g_note_arr[note].log));
        }
        Line().add("installer: ").add(g_note_arr[note].err).add("\n").write(2);
    }
    remove_sig_dir();
    if (pid > 0) { take_last_word(int(g_sig_alive_rd)); }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// A watcher's parent gone, by the kernel's word: not a stop of its own.
constexpr int PARENT_GONE_SIGNAL = SIGUSR1;
constexpr int WAKE_SIGNALS[]     = {SIGTERM, SIGINT, SIGHUP, SIGCHLD, PARENT_GONE_SIGNAL};

// Whether a stop (SIGTERM, SIGINT, SIGHUP) reached a watcher: its group has been told to stop.
volatile sig_atomic_t g_stop_seen = 0;

void on_wake(int sig)
{
    if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP) { g_stop_seen = 1; }
}

long now_ms() noexcept
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The names the supervising processes go by, so that a kill by the installer's name (killall
// installer) leaves them to stop the step.
const char* const WATCH_NAME_0 = "tvx-step-watch";
const char* const GUARD_NAME_0 = "tvx-step-guard";

// The program's argument text, one block: the watchers write their names over it, so that a
// search by command line (pkill -f installer) does not find them either.
char*  g_args_start = nullptr;
size_t g_args_len   = 0;

void take_name(const char* name_0) noexcept
{
    ::prctl(PR_SET_NAME, name_0);
    if (g_args_start == nullptr || g_args_len == 0) { return; }
    std::memset(g_args_start, 0, g_args_len);
    std::memcpy(g_args_start, name_0, std::min(std::strlen(name_0), g_args_len - 1));
}

int decode_status(int wstat) noexcept
{
    return WIFEXITED(wstat)     ? WEXITSTATUS(wstat)
           : WIFSIGNALED(wstat) ? 128 + WTERMSIG(wstat)
                                : Executer::STATUS_NOT_STARTED;
}

// Closes every descriptor of the installer's but those of keep_arr (sorted here).
void close_all_but(int* keep_arr, int nbr_keep) noexcept
{
    std::sort(keep_arr, keep_arr + nbr_keep);
    int from = 3;
    for (int k = 0; k < nbr_keep; ++k)
    {
        const int keep = keep_arr[k];
        if (keep < from) { continue; }
        if (keep > from) { ::syscall(SYS_close_range, unsigned(from), unsigned(keep - 1), 0U); }
        from = keep + 1;
    }
    ::syscall(SYS_close_range, unsigned(from), ~0U, 0U);
}

// One of the two processes that watch the command: the supervisor watches the installer and runs
// the guard; the guard watches the supervisor and runs the shell. Each takes the command's
// processes that lose their parent (a child subreaper), so that a stop can wait for the last of
// them: a step's shell dies at once on SIGTERM while the script it started is still undoing its
// work.
struct Watch
{
    const char* who_0;
    const char* gone_0;  // who has gone when this watcher is left alone with the step
    pid_t       parent;
    pid_t       child;
    int         alive_rd;  // the alive pipe
    int         alive_wr;  // the supervisor's writing end of it; the guard holds none
    int         log_fd;
};

bool is_parent_gone(const Watch& w) noexcept { return ::getppid() != w.parent; }

// Whether nobody above is left to stop the step and tell its end, as far as is sure now. A parent
// is seen gone only once it has let go of its descriptors: the supervisor, which holds the pipe
// itself, is alone once the installer is gone; the guard once the pipe has hung up.
bool is_alone_now(const Watch& w) noexcept
{
    if (w.alive_rd < 0 || w.alive_wr >= 0) { return is_parent_gone(w); }
    return is_hung_up(w.alive_rd);
}

enum class WatchEnd
{
    NOT_RUN,  // the parent died before the step began
    ENDED,    // the step by itself
    STOPPED,
    KILLED  // after g_stop_wait_s
};

struct Ending
{
    WatchEnd end;
    int      status;      // the step's, when ENDED
    bool     own_flag;    // how it ended is told whoever tells the rest: nobody else saw it
    bool     told_flag;   // the log has said that the watcher is stopping the step alone
    bool     above_flag;  // the stop began as the one above went
};

// What is told whoever has the last word: the step's end only this watcher saw (the one above
// either died first or sees only a killed supervisor).
bool tell_own(const Watch& w, const Ending& e) noexcept
{
    if (!e.own_flag) { return false; }
    tell_step_end(w.log_fd, false, w.who_0,
                  e.end == WatchEnd::KILLED ? StepEnd::KILLED : StepEnd::ENDED, false, e.status);
    return true;
}

// The last word, when this process takes it: who has gone, what the step said and how it ended
// (unless told already), the private folder removed. Otherwise only what this watcher alone saw.
// A teller left behind knows only that those above have ended without a word. Whether it took it.
bool tell_last_word(const Watch& w, const Ending& e, bool own_told, bool teller_flag) noexcept
{
    if (w.alive_rd >= 0 && !take_last_word(w.alive_rd))
    {
        if (!own_told) { tell_own(w, e); }
        return false;
    }
    if (e.end == WatchEnd::NOT_RUN)
    {
        put_line(w.log_fd, w.who_0, "the installer has ended before the installation step began",
                 "; it was not run");
    }
    else
    {
        if (teller_flag)
        {
            put_line(w.log_fd, w.who_0, w.gone_0,
                     " without telling how the installation step ended");
        }
        else if (e.end == WatchEnd::ENDED || !e.told_flag)
        {
            put_line(w.log_fd, w.who_0, w.gone_0,
                     e.end != WatchEnd::ENDED && e.above_flag
                         ? " without stopping the installation step that runs; stopping it"
                         : " before the installation step ended");
        }
        tell_said(w.log_fd, false, w.who_0);
        if (!own_told)
        {
            tell_step_end(w.log_fd, false, w.who_0,
                          e.end == WatchEnd::ENDED    ? StepEnd::ENDED
                          : e.end == WatchEnd::KILLED ? StepEnd::KILLED
                                                      : StepEnd::STOPPED,
                          false, e.status);
        }
    }
    remove_sig_dir();
    return true;
}

// A watcher's end. Sure that nobody above is left, it has the last word; sure of nothing, it tells
// at once what only it saw. Its parent seemingly alive will see this end, unless it is being
// killed: a teller left behind, outside the group so that nobody waits for it, has the last word
// if nobody else took it once the pipe hangs up (one teller a step: a guard that ends by itself
// has left one, so the supervisor that sees that end leaves none). A guard whose parent is gone
// waits for that itself, outside the group, so that an installer that lives sees the group end
// and tells. A step killed after the wait is killed at once, also when that takes this watcher
// (and its parent). Only async-signal-safe calls.
[[noreturn]] void conclude(const Watch& w, const Ending& e, int exit_status) noexcept
{
    const pid_t group       = ::getpgrp();
    const bool  parent_gone = is_parent_gone(w);
    const bool  kill_flag   = e.end == WatchEnd::KILLED;
    if (is_alone_now(w))
    {
        const bool last = tell_last_word(w, e, false, false);
        // An orphan stays a member of the group until something reaps it, which may take a
        // while: the guard leaves it, so that the group ends with the command.
        if (parent_gone && group != ::getpid()) { ::setpgid(0, 0); }
        // Nothing of the command runs on.
        if (kill_flag || (last && e.end == WatchEnd::STOPPED)) { ::kill(-group, SIGKILL); }
        ::_exit(exit_status);
    }
    const bool own_told = tell_own(w, e);
    if (w.alive_rd < 0)
    {
        // Nothing to wait on.
        if (kill_flag) { ::kill(0, SIGKILL); }
        ::_exit(exit_status);
    }
    const bool teller_below = w.alive_wr >= 0 && e.end == WatchEnd::ENDED;
    if (!parent_gone && !teller_below)
    {
        const pid_t teller = ::fork();
        if (teller == 0)
        {
            ::setpgid(0, 0);
            if (w.alive_wr >= 0) { ::close(w.alive_wr); }
            await_hang_up(w.alive_rd);
            tell_last_word(w, e, own_told, true);
            ::_exit(0);
        }
        if (teller > 0) { ::setpgid(teller, teller); }
        if (kill_flag) { ::kill(0, SIGKILL); }
        ::_exit(exit_status);
    }
    if (!parent_gone) { ::_exit(exit_status); }
    // Only a guard gets here: a supervisor whose parent is gone is alone.
    ::setpgid(0, 0);
    if (kill_flag) { ::kill(-group, SIGKILL); }
    await_hang_up(w.alive_rd);
    if (tell_last_word(w, e, own_told, false) && e.end == WatchEnd::STOPPED)
    {
        ::kill(-group, SIGKILL);
    }
    ::_exit(exit_status);
}

// The child's end ends the watch with its status, unless the child was killed: what it ran may run
// on and its undo must be awaited, so the command is stopped. So it is when the parent dies,
// however it dies. Stopping means SIGTERM to the group, every process of the command awaited,
// SIGKILL after STOP_WAIT_S. How the watch ends is told as conclude says. Only async-signal-safe
// calls: the installer may have had threads when it forked.
[[noreturn]] void watch(const Watch& w, const sigset_t& wait_mask) noexcept
{
    bool           stopping = false;
    bool           above    = false;
    bool           told     = false;
    bool           done     = false;
    int            status   = Executer::STATUS_NOT_STARTED;
    long           kill_at  = 0;
    const timespec step{0, 10 * 1000 * 1000};
    const auto     start_stop = [&](bool above_flag) noexcept
    {
        stopping = true;
        above    = above_flag;
        kill_at  = now_ms() + long(g_stop_wait_s * 1000);
        // A stop already sent to the group is not sent twice: a second SIGTERM could cut short
        // the undo of a command that does not guard against it.
        if (g_stop_seen == 0) { ::kill(0, SIGTERM); }
    };
    for (;;)
    {
        int wstat = 0;
        // Stopping, the command's processes: those of the group (a teller left it).
        const pid_t ret = ::waitpid(stopping ? 0 : w.child, &wstat, WNOHANG);
        if (ret == w.child)
        {
            done   = true;
            status = decode_status(wstat);
            if (!stopping && !WIFSIGNALED(wstat))
            {
                // Its end came as the one above died, which never saw it: the log tells it.
                const bool gone = is_parent_gone(w);
                conclude(w, {WatchEnd::ENDED, status, gone, false, gone}, status);
            }
            if (!stopping) { start_stop(false); }
        }
        else if (ret < 0 && errno != EINTR && !stopping) { ::_exit(Executer::STATUS_NOT_STARTED); }
        if (stopping && !told && is_alone_now(w))
        {
            told = true;
            put_line(w.log_fd, w.who_0, w.gone_0,
                     " without stopping the installation step that runs; stopping it");
        }
        if (stopping && ret < 0 && errno == ECHILD)
        {
            conclude(w, {WatchEnd::STOPPED, 0, false, told, above},
                     done ? status : Executer::STATUS_NOT_STARTED);
        }
        if (ret > 0) { continue; }
        if (!stopping && is_parent_gone(w)) { start_stop(true); }
        if (!stopping)
        {
            ::sigsuspend(&wait_mask);
            continue;
        }
        // Also when the one above lives: this kill takes it too, and with it the only one who
        // knew why.
        if (now_ms() >= kill_at)
        {
            conclude(w, {WatchEnd::KILLED, 0, true, told, above}, Executer::STATUS_NOT_STARTED);
        }
        ::nanosleep(&step, nullptr);
    }
}

// Handlers that only wake the watcher, and the mask it waits with: signals blocked but while it
// waits, so that none is missed between a look and the wait.
void set_wake_handlers(sigset_t& wait_mask) noexcept
{
    struct sigaction sa{};
    sa.sa_handler = &on_wake;
    sigemptyset(&sa.sa_mask);
    sigset_t wake_set;
    sigemptyset(&wake_set);
    for (int sig : WAKE_SIGNALS)
    {
        ::sigaction(sig, &sa, nullptr);
        sigaddset(&wake_set, sig);
    }
    ::sigprocmask(SIG_BLOCK, &wake_set, &wait_mask);
    for (int sig : WAKE_SIGNALS) { sigdelset(&wait_mask, sig); }
}

[[noreturn]] void fail_start(int report_fd) noexcept
{
    const int err = errno;
    if (report_fd >= 0) { (void)!::write(report_fd, &err, sizeof(err)); }
    ::_exit(Executer::STATUS_NOT_STARTED);
}

// The guard, the supervisor's child: runs the shell line and watches the supervisor, so that the
// step is stopped and undone also when the supervisor dies (killed alone, or with the installer).
[[noreturn]] void guard(const char* line_0, int report_fd, int alive_rd, int log_fd,
                        pid_t supervisor) noexcept
{
    take_name(GUARD_NAME_0);
    ::prctl(PR_SET_PDEATHSIG, PARENT_GONE_SIGNAL);
    const char* const gone_0 = "the installer and the step's supervising process have ended";
    Watch             w{"Executer::guard", gone_0, supervisor, 0, alive_rd, -1, log_fd};
    // Its parent died before the step began: the step is not run.
    if (is_parent_gone(w))
    {
        conclude(w, {WatchEnd::NOT_RUN, 0, false, false, false}, Executer::STATUS_NOT_STARTED);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t wait_mask;
    ::sigprocmask(SIG_SETMASK, nullptr, &wait_mask);
    for (int sig : WAKE_SIGNALS) { sigdelset(&wait_mask, sig); }
    const pid_t sh = ::fork();
    if (sh == 0)
    {
        for (int sig : WAKE_SIGNALS) { ::signal(sig, SIG_DFL); }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl("/bin/sh", "sh", "-c", line_0, static_cast<char*>(nullptr));
        fail_start(report_fd);
    }
    if (sh < 0) { fail_start(report_fd); }
    if (report_fd >= 0) { ::close(report_fd); }
    w.child = sh;
    watch(w, wait_mask);
}

// The forked child, leader of the command's process group: runs the guard, which runs the shell
// line, and ends with the line's status. Should the installer die without stopping it (SIGKILL,
// which no handler sees), it does what the installer would have done.
[[noreturn]] void supervise(const char* line_0, int report_fd, int lock_fd, int log_fd,
                            int alive_rd, int alive_wr, pid_t installer) noexcept
{
    // Everything of the installer's but the report pipe, the standard streams, the log (written
    // only once the installer is gone), the folder's lock, which keeps the folder from being
    // taken for a killed run's while the command runs, and the alive pipe.
    int keep_arr[5] = {report_fd, lock_fd, log_fd, alive_rd, alive_wr};
    close_all_but(keep_arr, 5);
    take_name(WATCH_NAME_0);
    sigset_t wait_mask;
    set_wake_handlers(wait_mask);
    ::prctl(PR_SET_PDEATHSIG, PARENT_GONE_SIGNAL);
    const char* const gone_0 = "the installer has ended";
    Watch             w{"Executer::supervise", gone_0, installer, 0, alive_rd, alive_wr, log_fd};
    // The installer died before the step began: the step is not run.
    if (is_parent_gone(w))
    {
        conclude(w, {WatchEnd::NOT_RUN, 0, false, false, false}, Executer::STATUS_NOT_STARTED);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    const pid_t supervisor = ::getpid();
    const pid_t gd         = ::fork();
    if (gd == 0)
    {
        if (alive_wr >= 0) { ::close(alive_wr); }
        guard(line_0, report_fd, alive_rd, log_fd, supervisor);
    }
    if (gd < 0) { fail_start(report_fd); }
    if (report_fd >= 0) { ::close(report_fd); }
    w.child = gd;
    watch(w, wait_mask);
}

std::string default_work_parent()
{
    const char* tmp_0 = std::getenv("TMPDIR");
    if (tmp_0 == nullptr || tmp_0[0] != '/') { return "/tmp"; }
    std::string t(tmp_0);
    while (t.size() > 1 && t.back() == '/') { t.pop_back(); }
    return t;
}

}  // namespace

std::string Executer::shell_quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
    {
        if (c == '\'') { q += "'\\''"; }
        else { q += c; }
    }
    return q + "'";
}

void Executer::set_program_args(int argc, char** argv) noexcept
{
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) { return; }
    // Only arguments that lie one after the other are one block.
    char* end = argv[0];
    for (int k = 0; k < argc; ++k)
    {
        if (argv[k] != end) { return; }
        end += std::strlen(argv[k]) + 1;
    }
    g_args_start = argv[0];
    g_args_len   = size_t(end - argv[0]);
}

void Executer::set_stop_wait_s(double wait_s) noexcept { g_stop_wait_s = wait_s; }

void Executer::set_fork_function(pid_t (*fork_fnc)()) noexcept
{
    g_fork_fnc = (fork_fnc != nullptr) ? fork_fnc : &::fork;
}

Executer::Executer() : Executer(default_work_parent()) {}

Executer::Executer(const std::string& work_parent) : _work_parent(work_parent)
{
    use_live().push_back(this);
    installer::platform::set_ending_hook(&Executer::stop_all);
}

Executer::~Executer()
{
    if (_pid > 0)
    {
        LogManager::log("Executer::dtor : command not finished, stopping it");
        stop();
    }
    else if (_pid != 0) { LogManager::log("Executer::dtor : command not finished, ignoring"); }
    remove_work_dir();
    close_alive();
    auto& live = use_live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Executer::stop()
{
    if (_pid <= 0) { return; }
    const pid_t pid = _pid;
    // A killed supervisor's group has been sent it already.
    if (!_leader_gone) { ::kill(-pid, SIGTERM); }
    // Not the installer's clock, which tests hold still.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(g_stop_wait_s));
    int  wstat      = 0;
    bool reaped     = false;
    bool got_status = false;
    for (;;)
    {
        // Members whose parent was a killed supervisor are no children of ours.
        while (::waitpid(-pid, nullptr, WNOHANG) > 0) {}
        if (!reaped)
        {
            const pid_t ret = ::waitpid(pid, &wstat, WNOHANG);
            got_status      = ret == pid;
            // No child to wait for (reaped elsewhere): only its group is left to watch.
            reaped = got_status || (ret < 0 && errno == ECHILD);
        }
        if (reaped && is_group_gone(pid)) { break; }
        if (std::chrono::steady_clock::now() >= end)
        {
            LogManager::log(
                "Executer::stop : command for pid=%d still running after %.0f s, killed", int(pid),
                g_stop_wait_s);
            ::kill(-pid, SIGKILL);
            if (!reaped) { got_status = ::waitpid(pid, &wstat, 0) == pid; }
            await_group_gone(pid, KILL_WAIT_MS);
            break;
        }
        ::usleep(5000);
    }
    LogManager::log("Executer::stop : command for pid=%d stopped", int(pid));
    // Its output so far, and what its own undoing said.
    finish(_leader_gone       ? _leader_status
           : !got_status      ? STATUS_NOT_STARTED
           : WIFEXITED(wstat) ? WEXITSTATUS(wstat)
                              : 128 + WTERMSIG(wstat));
}

void Executer::stop_all()
{
    for (Executer* ex : use_live())
    {
        ex->stop();
        ex->remove_work_dir();
    }
}

void Executer::publish_note(const Note& note)
{
    if (note.log_lines.empty())
    {
        clear_note();
        return;
    }
    const int next = g_note_cur == 0 ? 1 : 0;
    fill_note(g_note_arr[next], note.err_text, note.log_lines);
    g_note_cur = next;
}

void Executer::clear_note() noexcept { g_note_cur = -1; }

void Executer::install_signal_handlers()
{
    struct sigaction sa{};
    sa.sa_handler = &on_ending_signal;
    sigfillset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) { ::sigaction(sig, &sa, nullptr); }
}

void Executer::remove_leftovers(const std::string& parent)
{
    DIR* dir = ::opendir(parent.c_str());
    if (dir == nullptr) { return; }
    const size_t prefix_len = std::strlen(DIR_PREFIX_0);
    while (const dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name.size() != prefix_len + DIR_SUFFIX_LEN || name.compare(0, prefix_len, DIR_PREFIX_0) != 0)
        {
            continue;
        }
        const std::string path = parent + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) { continue; }
        struct stat st{};
        // Another user's, or a live run's: not ours to remove.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            ::unlinkat(fd, OUT_NAME_0, 0);
            ::unlinkat(fd, ERR_NAME_0, 0);
            if (::rmdir(path.c_str()) == 0)
            {
                LogManager::log("Executer::remove_leftovers : '%s' of an interrupted run removed",
                                path.c_str());
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
}

bool Executer::make_work_dir()
{
    if (!_work_dir.empty()) { return true; }
    // Once a run for each folder: what killed runs left there.
    static std::vector<std::string> cleaned_arr;
    if (std::find(cleaned_arr.begin(), cleaned_arr.end(), _work_parent) == cleaned_arr.end())
    {
        cleaned_arr.push_back(_work_parent);
        remove_leftovers(_work_parent);
    }
    std::string templ = _work_parent + "/" + DIR_PREFIX_0 + std::string(DIR_SUFFIX_LEN, 'X');
    for (int tries = 0; tries < 5; ++tries)
    {
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr)
        {
            LogManager::log("Executer::exec : mkdtemp '%s' failed", templ.c_str());
            return false;
        }
        // Locked before anything is put in; a folder another run's clean-up removed meanwhile has
        // no links left, and is made anew.
        const int   fd = ::open(buf.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
        {
            _work_dir = buf.data();
            _lock_fd  = fd;
            g_sig_pid = 0;
            copy_path(g_sig_dir, _work_dir);
            copy_path(g_sig_out, get_out_path());
            copy_path(g_sig_err, get_err_path());
            return true;
        }
        if (fd >= 0) { ::close(fd); }
        ::rmdir(buf.data());
    }
    LogManager::log("Executer::exec : no private folder could be kept in '%s'", _work_parent.c_str());
    return false;
}

void Executer::remove_work_dir()
{
    if (_work_dir.empty()) { return; }
    g_sig_dir[0] = '\0';
    ::unlink(get_out_path().c_str());
    ::unlink(get_err_path().c_str());
    ::rmdir(_work_dir.c_str());
    _work_dir.clear();
    if (_lock_fd >= 0) { ::close(_lock_fd); }
    _lock_fd = -1;
}

bool Executer::renew_file(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) { return false; }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) { return false; }
    ::close(fd);
    return true;
}

void Executer::exec(const std::string& cmd)
{
    if (cmd.find('\0') != std::string::npos)
    {
        // The shell would see the line only up to the zero byte, without its redirections.
        LogManager::log("Executer::exec : the command holds a zero byte, not run: %s", cmd.c_str());
        _pid = -1;
        return;
    }
    std::string line = cmd;
    if (make_work_dir())
    {
        if (!renew_file(get_out_path()) || !renew_file(get_err_path()))
        {
            LogManager::log("Executer::exec : unable to prepare the output files in '%s'",
                            _work_dir.c_str());
        }
        line += " 1>" + shell_quote(get_out_path()) + " 2>" + shell_quote(get_err_path());
    }
    // The child tells through this pipe, closed by a successful exec, why the shell did not start.
    int report_arr[2] = {-1, -1};
    if (::pipe2(report_arr, O_CLOEXEC) != 0) { report_arr[0] = report_arr[1] = -1; }
    // The alive pipe, with its last word (see above); none when it cannot be had.
    int alive_arr[2] = {-1, -1};
    if (::pipe2(alive_arr, O_CLOEXEC | O_NONBLOCK) != 0) { alive_arr[0] = alive_arr[1] = -1; }
    else if (::write(alive_arr[1], "w", 1) != 1)
    {
        ::close(alive_arr[0]);
        ::close(alive_arr[1]);
        alive_arr[0] = alive_arr[1] = -1;
    }
    // Held off until the pid is recorded: a signal taken in between would leave the command
    // running. The command's shell clears the mask once its handlers are the defaults.
    sigset_t ending_set;
    sigset_t prev_set;
    sigemptyset(&ending_set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) { sigaddset(&ending_set, sig); }
    ::sigprocmask(SIG_BLOCK, &ending_set, &prev_set);
    const pid_t installer = ::getpid();
    _pid                  = g_fork_fnc();
    if (_pid == 0)
    {
        // Child: a process group of its own, so that the whole command can be stopped; it runs
        // the shell line under its watch and ends with the line's status.
        ::setpgid(0, 0);
        supervise(line.c_str(), report_arr[1], _lock_fd, LogManager::get_fd_for_signal(),
                  alive_arr[0], alive_arr[1], installer);
    }
    if (report_arr[1] >= 0) { ::close(report_arr[1]); }
    close_alive();
    _alive_rd = alive_arr[0];
    _alive_wr = alive_arr[1];
    if (_pid > 0)
    {
        ::setpgid(_pid, _pid);  // either side may come first
        g_sig_alive_rd = _alive_rd;
        g_sig_pid      = sig_atomic_t(_pid);
    }
    ::sigprocmask(SIG_SETMASK, &prev_set, nullptr);
    if (_pid < 0)
    {
        LogManager::log("Executer::exec : unable to launch process");
        _pid = -1;
    }
    else if (report_arr[0] >= 0)
    {
        int     err = 0;
        ssize_t n   = 0;
        do {
            n = ::read(report_arr[0], &err, sizeof(err));
        } while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof(err)))
        {
            LogManager::log(
                "Executer::exec : /bin/sh could not be started for the command (%d bytes): %s",
                int(line.size()), std::strerror(err));
        }
    }
    if (report_arr[0] >= 0) { ::close(report_arr[0]); }
    LogManager::log("Executer::exec[%d]: %s", int(_pid), cmd.c_str());
}

bool Executer::is_finished(int& status)
{
    if (_pid == 0)
    {
        status = 0;
        return true;
    }
    status = -1;
    if (_leader_gone) { return is_group_stopped(status); }
    int wstat  = 0;
    const pid_t ret = (_pid > 0) ? ::waitpid(_pid, &wstat, WNOHANG) : -1;
    if (ret == 0) { return false; }
    if (_pid > 0 && ret == _pid)
    {
        if (WIFEXITED(wstat)) { status = WEXITSTATUS(wstat); }
        else if (WIFSIGNALED(wstat))
        {
            // The supervisor was killed: the command it led may run on. It is stopped as stop()
            // does, without holding the window: the next polls wait for its group to end.
            status = 128 + WTERMSIG(wstat);
            LogManager::log(
                "Executer::is_finished : the supervising process pid=%d of the command was "
                "killed by %s; stopping the command",
                int(_pid), signal_name(WTERMSIG(wstat)));
            _leader_gone   = true;
            _leader_status = status;
            _killed        = false;
            _stop_until    = now_ms() + long(g_stop_wait_s * 1000);
            ::kill(-_pid, SIGTERM);
            return is_group_stopped(status);
        }
        else { status = STATUS_NOT_STARTED; }
    }
    else
    {
        // No child to wait for (failed launch, or lost): the command ended as failed.
        status = STATUS_NOT_STARTED;
    }
    finish(status);
    return true;
}

bool Executer::is_group_stopped(int& status)
{
    // Members whose parent was the supervisor are no children of ours; any that are get reaped.
    while (::waitpid(-_pid, nullptr, WNOHANG) > 0) {}
    if (!is_group_gone(_pid))
    {
        if (now_ms() < _stop_until) { return false; }
        if (!_killed)
        {
            LogManager::log(
                "Executer::is_finished : command for pid=%d still running after %.0f s, "
                "killed",
                int(_pid), g_stop_wait_s);
            _killed     = true;
            _stop_until = now_ms() + KILL_WAIT_MS;
            ::kill(-_pid, SIGKILL);
            return false;
        }
    }
    LogManager::log("Executer::is_finished : command for pid=%d stopped", int(_pid));
    status = _leader_status;
    finish(status);
    return true;
}

void Executer::close_alive() noexcept
{
    g_sig_alive_rd = -1;
    for (int* fd : {&_alive_rd, &_alive_wr})
    {
        if (*fd >= 0) { ::close(*fd); }
        *fd = -1;
    }
}

void Executer::finish(int status)
{
    if (status != 0)
    {
        ++_nbr_failed;
        LogManager::log("Executer::is_finished : command for pid=%d ended with status=%d", int(_pid),
                        status);
    }
    if (!_work_dir.empty())
    {
        std::string out;
        read_file(out, get_out_path());
        if (!out.empty()) { LogManager::log("Executer::is_finished : stdout = '%s'", out.c_str()); }
        std::string err;
        read_file(err, get_err_path());
        if (!err.empty()) { LogManager::log("Executer::is_finished : stderr = '%s'", err.c_str()); }
    }
    // Told before the command counts as ended for a signal.
    if (status == 0) { publish_note(_note_if_done); }
    else { clear_note(); }
    _note_if_done = Note();
    // The installer ends by leaving the process from its quit button, past every destructor: the
    // output is gone once logged, so nothing of it stays behind.
    g_sig_pid = 0;
    remove_work_dir();
    // Told: a watcher waiting for the pipe to hang up has nothing left to tell.
    if (_alive_rd >= 0) { take_last_word(_alive_rd); }
    close_alive();
    _leader_gone = false;
    _pid         = 0;
}

void Executer::write_file(const std::string& content, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
    {
        LogManager::log("Executer::write_file : fopen '%s' failed", path.c_str());
        return;
    }
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), f) != content.size())
    {
        LogManager::log("Executer::write_file : fwrite '%s' failed", path.c_str());
    }
    if (std::fclose(f) != 0) { LogManager::log("Executer::write_file : fclose '%s' failed", path.c_str()); }
}

void Executer::read_file(std::string& content, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
    {
        LogManager::log("Executer::read_file : fopen '%s' failed", path.c_str());
        return;
    }
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) != 0)
    {
        LogManager::log("Executer::read_file : fseek '%s' failed", path.c_str());
    }
    else
    {
        size = std::ftell(f);
        if (size < 0) { LogManager::log("Executer::read_file : ftell '%s' failed", path.c_str()); }
        std::fseek(f, 0, SEEK_SET);
    }
    if (size > 0)
    {
        content.assign(size_t(size), '\0');
        const size_t got = std::fread(content.data(), 1, content.size(), f);
        if (got != content.size())
        {
            LogManager::log("Executer::read_file : fread '%s' failed", path.c_str());
            content.resize(got);
        }
    }
    if (std::fclose(f) != 0) { LogManager::log("Executer::read_file : fclose '%s' failed", path.c_str()); }
}
