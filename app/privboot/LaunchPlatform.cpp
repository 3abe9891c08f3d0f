#include "LaunchPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace privboot
{

namespace
{

// pkexec's statuses when it starts nothing: the dialog was dismissed, or no authorization.
constexpr int PKEXEC_DISMISSED      = 126;
constexpr int PKEXEC_NOT_AUTHORIZED = 127;
// How often the launcher looks whether pkexec has handed over to the program.
constexpr useconds_t POLL_US = 20000;
// A process name as the kernel keeps it: at most 15 bytes.
constexpr size_t  COMM_LEN   = 15;
const char* const ENV_PATH_0 = "/usr/bin/env";

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string parent_of(const std::string& path)
{
    const size_t pos = path.find_last_of('/');
    if (pos == std::string::npos || pos == 0) { return std::string(); }
    return path.substr(0, pos);
}

std::vector<char*> to_argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) { argv.push_back(const_cast<char*>(a.c_str())); }
    argv.push_back(nullptr);
    return argv;
}

// In a child: runs the program, or tells the parent through the pipe why it could not.
[[noreturn]] void exec_or_report(char* const* argv, int report_fd)
{
    ::execv(argv[0], argv);
    const int err = errno;
    (void)!::write(report_fd, &err, sizeof(err));
    ::_exit(127);
}

// Blocks until the child has run its program (the pipe closes on exec) or reported its failure:
// true when the program runs; err_ptr receives the reported errno.
bool exec_succeeded(int read_fd, int* err_ptr = nullptr)
{
    int     err = 0;
    ssize_t n   = 0;
    do {
        n = ::read(read_fd, &err, sizeof(err));
    } while (n < 0 && errno == EINTR);
    ::close(read_fd);
    if (err_ptr != nullptr) { *err_ptr = (n == ssize_t(sizeof(err))) ? err : 0; }
    return n == 0;
}

// Forks a child in a session of its own with the report pipe of exec_or_report: in the child
// (0 returned) report_fd is the writing end; in the parent report_fd is the reading end. -1 when
// either step fails, with nothing left open.
pid_t fork_with_report(int& report_fd)
{
    int fd_arr[2];
    if (::pipe2(fd_arr, O_CLOEXEC) != 0) { return -1; }
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(fd_arr[0]);
        ::close(fd_arr[1]);
        return -1;
    }
    if (child == 0)
    {
        ::close(fd_arr[0]);
        ::setsid();
        report_fd = fd_arr[1];
        return 0;
    }
    ::close(fd_arr[1]);
    report_fd = fd_arr[0];
    return child;
}

// The name the kernel shows for a process; empty when it cannot be read.
std::string process_name(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int         fd   = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) { return std::string(); }
    char          buf[64];
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    ::close(fd);
    if (n <= 0) { return std::string(); }
    std::string name(buf, size_t(n));
    if (!name.empty() && name.back() == '\n') { name.pop_back(); }
    return name;
}

}  // namespace

std::string get_bundle_executable(const std::string& app_path)
{
    std::string p = app_path;
    while (p.size() > 1 && p.back() == '/') { p.pop_back(); }
    if (!ends_with(p, ".app")) { return std::string(); }
    const size_t      slash = p.find_last_of('/');
    const std::string base  = p.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string name  = base.substr(0, base.size() - 4);
    if (name.empty()) { return std::string(); }
    const std::string exe = p + "/Contents/Linux-x86_64/" + name;
    struct stat       st{};
    if (::stat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) { return std::string(); }
    return exe;
}

SystemLaunchPlatform::SystemLaunchPlatform(bool pkexec_flag) : _pkexec_flag(pkexec_flag) {}

SystemLaunchPlatform::SystemLaunchPlatform() : SystemLaunchPlatform(::geteuid() != 0) {}

bool SystemLaunchPlatform::get_bundle_path(std::string& path)
{
    char          buf[PATH_MAX + 1];
    const ssize_t len = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (len <= 0) { return false; }
    for (std::string dir = parent_of(std::string(buf, size_t(len))); !dir.empty(); dir = parent_of(dir))
    {
        if (ends_with(dir, ".app"))
        {
            path = dir;
            return true;
        }
    }
    return false;
}

bool SystemLaunchPlatform::list_folder(const std::string& folder, std::vector<std::string>& path_arr)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) { return false; }
    while (const dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..") { continue; }
        path_arr.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return true;
}

std::string SystemLaunchPlatform::find_program(const std::string& name,
                                               const std::string& path_list,
                                               std::string* unrunnable_ptr, int* err_ptr)
{
    std::string unrunnable;
    int         unrunnable_err = 0;
    size_t pos = 0;
    while (pos <= path_list.size())
    {
        size_t end = path_list.find(':', pos);
        if (end == std::string::npos) { end = path_list.size(); }
        const std::string dir = path_list.substr(pos, end - pos);
        pos                   = end + 1;
        // A relative entry would let the current folder choose the program.
        if (dir.empty() || dir[0] != '/') { continue; }
        const std::string path = dir + "/" + name;
        struct stat       st
        {
        };
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) { continue; }
        if (::access(path.c_str(), X_OK) == 0) { return path; }
        // There but not for this user to run: a later folder may hold one that is; else this
        // is the one to name, with the system's reason.
        if (unrunnable.empty())
        {
            unrunnable     = path;
            unrunnable_err = errno;
        }
    }
    if (unrunnable_ptr != nullptr) { *unrunnable_ptr = unrunnable; }
    if (err_ptr != nullptr) { *err_ptr = unrunnable_err; }
    return std::string();
}

std::vector<std::string> SystemLaunchPlatform::make_argv(const std::string& exe_path,
                                                         bool               pkexec_flag,
                                                         const std::string& pkexec_path)
{
    if (!pkexec_flag) { return {exe_path}; }
    const size_t slash = exe_path.find_last_of('/');
    if (slash == std::string::npos) { return {}; }
    const std::string name = exe_path.substr(slash + 1);
    // env takes a word holding "=" for an assignment: a "./" name is safe only without one.
    if (name.empty() || name.find('=') != std::string::npos) { return {}; }
    std::vector<std::string> argv = {
        pkexec_path, ENV_PATH_0,
        "--chdir=" + (slash == 0 ? std::string("/") : exe_path.substr(0, slash)), "--"};
    for (const char* name_0 : {"DISPLAY", "XAUTHORITY"})
    {
        if (const char* val_0 = std::getenv(name_0)) { argv.push_back(std::string(name_0) + "=" + val_0); }
    }
    argv.push_back("./" + name);
    return argv;
}

int SystemLaunchPlatform::execute_privileged(const std::string& exe_path)
{
    _problem.clear();
    if (!_pkexec_flag) { return start_directly(make_argv(exe_path, false, std::string())); }
    const char*       path_0 = std::getenv("PATH");
    const std::string path   = path_0 != nullptr ? path_0 : "/usr/bin:/bin";
    std::string       unrunnable;
    int               unrunnable_err = 0;
    const std::string pkexec         = find_program("pkexec", path, &unrunnable, &unrunnable_err);
    if (pkexec.empty() && !unrunnable.empty())
    {
        _problem = "pkexec, which asks for the administrator's password, is there (" + unrunnable +
                   ") but cannot be run: " + std::strerror(unrunnable_err);
        return ERR_START_FAILED;
    }
    if (pkexec.empty())
    {
        _problem = "pkexec, which asks for the administrator's password, is not in the folders of "
                   "PATH (" + path + "); it comes with polkit (Debian package pkexec)";
        return ERR_NO_PKEXEC;
    }
    const std::vector<std::string> args = make_argv(exe_path, true, pkexec);
    if (args.empty())
    {
        _problem = "the program's name " + exe_path + " cannot be handed to pkexec";
        return ERR_START_FAILED;
    }
    return start_through_pkexec(args, exe_path);
}

// A detached grandchild: the launcher does not wait for the program, only for its start.
int SystemLaunchPlatform::start_directly(const std::vector<std::string>& args)
{
    std::vector<char*> argv      = to_argv(args);
    int                report_fd = -1;
    const pid_t        child     = fork_with_report(report_fd);
    if (child < 0)
    {
        _problem = std::string("no process could be made: ") + std::strerror(errno);
        return ERR_START_FAILED;
    }
    if (child == 0)
    {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) { exec_or_report(argv.data(), report_fd); }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int        status = 0;
    const bool forked =
        ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int        err = 0;
    const bool run = exec_succeeded(report_fd, &err);
    if (!run)
    {
        _problem = args[0] + " could not be run: " + std::strerror(err);
        return ERR_PROGRAM_NOT_RUN;
    }
    if (!forked)
    {
        _problem = "no process could be made";
        return ERR_START_FAILED;
    }
    return 0;
}

// pkexec is a child of the launcher, which it asks about during the authorization: the launcher
// stays until pkexec has ended or become the program.
int SystemLaunchPlatform::start_through_pkexec(const std::vector<std::string>& args,
                                               const std::string&              exe_path)
{
    std::vector<char*> argv      = to_argv(args);
    int                report_fd = -1;
    const pid_t        child     = fork_with_report(report_fd);
    if (child < 0)
    {
        _problem = std::string("no process could be made: ") + std::strerror(errno);
        return ERR_START_FAILED;
    }
    if (child == 0) { exec_or_report(argv.data(), report_fd); }
    int err = 0;
    if (!exec_succeeded(report_fd, &err))
    {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        _problem = args[0] + " could not be run: " + std::strerror(err);
        return ERR_START_FAILED;
    }
    const std::string program = exe_path.substr(exe_path.find_last_of('/') + 1).substr(0, COMM_LEN);
    const std::string pkexec  = args[0].substr(args[0].find_last_of('/') + 1).substr(0, COMM_LEN);
    for (;;)
    {
        // Ended, but not yet reaped: its name tells whether pkexec had handed over to env.
        siginfo_t info{};
        const int ret = ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (ret == 0 && info.si_pid == child)
        {
            const std::string last   = process_name(child);
            int               status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            if (!WIFEXITED(status))
            {
                _problem = "pkexec ended by signal " + std::to_string(WTERMSIG(status)) +
                           " before the program started";
                return ERR_START_FAILED;
            }
            const int code = WEXITSTATUS(status);
            if ((code != PKEXEC_DISMISSED && code != PKEXEC_NOT_AUTHORIZED) || last == program)
            {
                // The program's own status: it ran, and has ended already.
                return 0;
            }
            if (last != pkexec && last != program)
            {
                _problem = "the rights were granted, but " + exe_path + " could not be run (" +
                           last + " ended with " + std::to_string(code) + ")";
                return ERR_PROGRAM_NOT_RUN;
            }
            return code == PKEXEC_DISMISSED ? ERR_AUTH_CANCELED : ERR_AUTH_DENIED;
        }
        if (ret < 0 && errno != EINTR)
        {
            _problem = std::string("pkexec could not be waited for: ") + std::strerror(errno);
            return ERR_START_FAILED;
        }
        if (process_name(child) == program) { return 0; }
        ::usleep(POLL_US);
    }
}

}  // namespace privboot
