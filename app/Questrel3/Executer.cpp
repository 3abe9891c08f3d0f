#include "Questrel3/Executer.h"

#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"

#include <dirent.h>
#include <fcntl.h>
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
volatile sig_atomic_t g_sig_pid = 0;
char                  g_sig_dir[PATH_MAX];
char                  g_sig_out[PATH_MAX];
char                  g_sig_err[PATH_MAX];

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

// Async-signal-safe writing of a few texts and numbers, for signal handlers and for the forked
// supervisor.
void put(int fd, const char* txt_0) noexcept
{
    if (fd < 0) { return; }
    (void)!::write(fd, txt_0, std::strlen(txt_0));
}

void put_number(int fd, long n) noexcept
{
    char  buf[24];
    char* p           = buf + sizeof(buf);
    *--p              = '\0';
    const bool    neg = n < 0;
    unsigned long u   = neg ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (neg) { *--p = '-'; }
    put(fd, p);
}

const char* signal_name(int sig) noexcept
{
    switch (sig)
    {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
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

// Async-signal-safe: tells the log (as lines of who_0) and, when err_flag, standard error (as
// "installer: " lines) what became of a stopped step: what it wrote on its standard error, then
// whether it ended or had to be killed.
void tell_step_end(int log_fd, bool err_flag, const char* who_0, bool killed) noexcept
{
    const int err_fd = err_flag ? 2 : -1;
    if (g_sig_dir[0] != '\0' && read_said(g_sig_err) > 0)
    {
        put(log_fd, "\t");
        put(log_fd, who_0);
        put(log_fd, " : stderr = '");
        put(log_fd, g_sig_said);
        put(log_fd, "'\n");
        put(err_fd, g_sig_said);
        put(err_fd, "\n");
    }
    for (int fd : {log_fd, err_fd})
    {
        if (fd == err_fd) { put(fd, "installer: "); }
        else
        {
            put(fd, "\t");
            put(fd, who_0);
            put(fd, " : ");
        }
        if (killed)
        {
            put(fd, "the step did not end within ");
            put_number(fd, long(Executer::STOP_WAIT_S));
            put(fd, " s and was killed: what it had changed may not be put back");
        }
        else { put(fd, "the step has been stopped"); }
        put(fd, "; the installation is not complete\n");
    }
}

void remove_sig_dir() noexcept
{
    if (g_sig_dir[0] == '\0') { return; }
    ::unlink(g_sig_out);
    ::unlink(g_sig_err);
    ::rmdir(g_sig_dir);
}

// Async-signal-safe: SIGTERM to the command's group, its end awaited (at most STOP_WAIT_S), then
// SIGKILL and its end awaited again; the folder removed; the process ended by the signal. The log
// and standard error say that the run was interrupted and what became of the step that ran.
void on_ending_signal(int sig)
{
    const char* const who_0  = "Executer::on_ending_signal";
    const int         log_fd = LogManager::get_fd_for_signal();
    const pid_t       pid    = pid_t(g_sig_pid);
    for (int fd : {log_fd, 2})
    {
        put(fd, fd == 2 ? "installer: " : "\tExecuter::on_ending_signal : ");
        put(fd, "interrupted by ");
        put(fd, signal_name(sig));
        put(fd, pid > 0 ? "; stopping the installation step that runs\n"
                        : "; no installation step was running\n");
    }
    if (pid > 0)
    {
        bool killed = false;
        ::kill(-pid, SIGTERM);
        if (!await_group_gone(pid, int(Executer::STOP_WAIT_S * 1000)))
        {
            killed = true;
            ::kill(-pid, SIGKILL);
            await_group_gone(pid, KILL_WAIT_MS);
        }
        tell_step_end(log_fd, true, who_0, killed);
    }
    remove_sig_dir();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void on_wake(int) {}

long now_ms() noexcept
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The forked child, leader of the command's process group: runs the shell line in a child of its
// own and ends with its status. Should the installer die without stopping it (SIGKILL, which no
// handler sees), it does what the installer would have done: SIGTERM to the group, so that the
// command undoes its work, SIGKILL after STOP_WAIT_S, the private folder removed. Only
// async-signal-safe calls: the installer may have had threads when it forked.
[[noreturn]] void supervise(const char* line_0, int report_fd, int lock_fd, int log_fd,
                            pid_t installer) noexcept
{
    // Everything of the installer's but the report pipe, the standard streams, the log (written
    // only once the installer is gone) and the folder's lock, which keeps the folder from being
    // taken for a killed run's while the command runs.
    int keep_arr[3] = {report_fd, lock_fd, log_fd};
    std::sort(keep_arr, keep_arr + 3);
    int from = 3;
    for (int keep : keep_arr)
    {
        if (keep < from) { continue; }
        if (keep > from) { ::syscall(SYS_close_range, unsigned(from), unsigned(keep - 1), 0U); }
        from = keep + 1;
    }
    ::syscall(SYS_close_range, unsigned(from), ~0U, 0U);

    struct sigaction sa{};
    sa.sa_handler = &on_wake;
    sigemptyset(&sa.sa_mask);
    sigset_t wake_set;
    sigemptyset(&wake_set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
    {
        ::sigaction(sig, &sa, nullptr);
        sigaddset(&wake_set, sig);
    }
    // Blocked but while waiting below, so that none is missed between a look and the wait.
    sigset_t wait_mask;
    ::sigprocmask(SIG_BLOCK, &wake_set, &wait_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) { sigdelset(&wait_mask, sig); }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != installer) { ::_exit(Executer::STATUS_NOT_STARTED); }
    // The command's processes whose shell has ended come to us, so that once the installer is
    // gone we can wait for the last of them: a step's shell dies at once on SIGTERM while the
    // script it started is still undoing its work.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    const pid_t sh = ::fork();
    if (sh == 0)
    {
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) { ::signal(sig, SIG_DFL); }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl("/bin/sh", "sh", "-c", line_0, static_cast<char*>(nullptr));
        const int err = errno;
        if (report_fd >= 0) { (void)!::write(report_fd, &err, sizeof(err)); }
        ::_exit(Executer::STATUS_NOT_STARTED);
    }
    if (sh < 0)
    {
        const int err = errno;
        if (report_fd >= 0) { (void)!::write(report_fd, &err, sizeof(err)); }
        ::_exit(Executer::STATUS_NOT_STARTED);
    }
    if (report_fd >= 0) { ::close(report_fd); }

    bool           orphan  = false;
    bool           sh_done = false;
    int            status  = Executer::STATUS_NOT_STARTED;
    long           kill_at = 0;
    const timespec step{0, 10 * 1000 * 1000};
    for (;;)
    {
        int wstat = 0;
        // Once orphaned, every process of the command that is ours, until none is left.
        const pid_t ret = ::waitpid(orphan ? -1 : sh, &wstat, WNOHANG);
        if (ret == sh)
        {
            sh_done = true;
            status  = WIFEXITED(wstat)     ? WEXITSTATUS(wstat)
                      : WIFSIGNALED(wstat) ? 128 + WTERMSIG(wstat)
                                           : Executer::STATUS_NOT_STARTED;
            if (!orphan) { ::_exit(status); }
        }
        else if (ret < 0 && errno != EINTR && !orphan) { ::_exit(Executer::STATUS_NOT_STARTED); }
        if (orphan && ret < 0 && errno == ECHILD)
        {
            // Only the installer's log is left to tell the end of its story, now that what the
            // step said of its undoing is all written.
            tell_step_end(log_fd, false, "Executer::supervise", false);
            remove_sig_dir();
            // Nothing of the command runs on.
            ::kill(0, SIGKILL);
            ::_exit(sh_done ? status : Executer::STATUS_NOT_STARTED);
        }
        if (ret > 0) { continue; }
        if (!orphan && ::getppid() != installer)
        {
            orphan  = true;
            kill_at = now_ms() + long(Executer::STOP_WAIT_S * 1000);
            put(log_fd, "\tExecuter::supervise : the installer has ended without stopping the "
                        "installation step that runs; stopping it\n");
            ::kill(0, SIGTERM);
        }
        if (orphan)
        {
            if (now_ms() >= kill_at)
            {
                tell_step_end(log_fd, false, "Executer::supervise", true);
                ::kill(0, SIGKILL);
            }
            ::nanosleep(&step, nullptr);
        }
        else { ::sigsuspend(&wait_mask); }
    }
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
    auto& live = use_live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Executer::stop()
{
    if (_pid <= 0) { return; }
    const pid_t pid = _pid;
    ::kill(-pid, SIGTERM);
    // Not the installer's clock, which tests hold still.
    const auto end    = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(STOP_WAIT_S));
    int  wstat      = 0;
    bool reaped     = false;
    bool got_status = false;
    for (;;)
    {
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
            LogManager::log("Executer::stop : command for pid=%d still running after %.0f s, killed",
                            int(pid), STOP_WAIT_S);
            ::kill(-pid, SIGKILL);
            if (!reaped) { got_status = ::waitpid(pid, &wstat, 0) == pid; }
            await_group_gone(pid, KILL_WAIT_MS);
            break;
        }
        ::usleep(5000);
    }
    LogManager::log("Executer::stop : command for pid=%d stopped", int(pid));
    // Its output so far, and what its own undoing said.
    finish(!got_status ? STATUS_NOT_STARTED
                   : WIFEXITED(wstat) ? WEXITSTATUS(wstat) : 128 + WTERMSIG(wstat));
}

void Executer::stop_all()
{
    for (Executer* ex : use_live())
    {
        ex->stop();
        ex->remove_work_dir();
    }
}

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
        supervise(line.c_str(), report_arr[1], _lock_fd, LogManager::get_fd_for_signal(), installer);
    }
    if (report_arr[1] >= 0) { ::close(report_arr[1]); }
    if (_pid > 0)
    {
        ::setpgid(_pid, _pid);  // either side may come first
        g_sig_pid = sig_atomic_t(_pid);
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
    status     = -1;
    int wstat  = 0;
    const pid_t ret = (_pid > 0) ? ::waitpid(_pid, &wstat, WNOHANG) : -1;
    if (ret == 0) { return false; }
    if (_pid > 0 && ret == _pid)
    {
        if (WIFEXITED(wstat)) { status = WEXITSTATUS(wstat); }
        else if (WIFSIGNALED(wstat)) { status = 128 + WTERMSIG(wstat); }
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
    // The installer ends by leaving the process from its quit button, past every destructor: the
    // output is gone once logged, so nothing of it stays behind.
    g_sig_pid = 0;
    remove_work_dir();
    _pid = 0;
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
