/*
 * Starts a child program, collects its output, exit code and peak memory, and can signal it when a
 * caller's condition turns true. Both shorter run functions end in the one whose callback takes a
 * process id. Output goes through two fixed file names in scratch_dir, read back and removed after
 * the child is reaped, so runs that overlap in time need separate folders. The other helpers look
 * up open files in /proc, make device nodes and limit file sizes for a scope.
 */
#include "support/RunProgram.h"

#include "support/TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

extern char** environ;

namespace tvx::test
{

ProgramResult run_program(const std::vector<std::string>& argv, const std::string& scratch_dir,
                          const std::vector<std::string>& env)
{
    // Signal 0 skips the polling loop, so the empty callback is not called, which would throw.
    return run_program_signalled(argv, scratch_dir, env, 0, std::function<bool(pid_t)>());
}

ProgramResult run_program_signalled(const std::vector<std::string>& argv,
                                    const std::string& scratch_dir,
                                    const std::vector<std::string>& env, int sig,
                                    const std::function<bool()>& ready)
{
    return run_program_signalled(argv, scratch_dir, env, sig,
                                 std::function<bool(pid_t)>([&ready](pid_t) { return ready(); }));
}

bool holds_file_open(pid_t pid, const std::string& part)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR*              d   = ::opendir(dir.c_str());
    // Also the answer for a process that has already gone.
    if (d == nullptr) { return false; }
    bool found = false;
    while (const dirent* e = ::readdir(d))
    {
        char          buf[4096];
        // readlink() adds no terminating zero, hence the length n below. The entries "." and ".."
        // are not links, so the call fails on them and they are passed over.
        const ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), buf, sizeof(buf) - 1);
        if (n > 0 && std::string(buf, size_t(n)).find(part) != std::string::npos)
        {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

ProgramResult run_program_signalled(const std::vector<std::string>& argv,
                                    const std::string&              scratch_dir,
                                    const std::vector<std::string>& env, int sig,
                                    const std::function<bool(pid_t)>& ready)
{
    // posix_spawn() wants non-const pointers, so the texts are copied. argv needs at least the
    // program, given as a path because PATH is not searched.
    std::vector<std::string> arg_txt = argv;
    std::vector<char*>       arg_arr;
    for (auto& a : arg_txt) { arg_arr.push_back(a.data()); }
    arg_arr.push_back(nullptr);
    std::vector<std::string> env_txt = env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const char* eq       = std::strchr(*e, '=');
        // The '=' is part of the compared name: for "FOO=1" four characters are compared, so an
        // entry "FOOBAR=2" does not replace it.
        const auto  name_sz  = size_t((eq != nullptr) ? eq - *e + 1 : std::strlen(*e));
        bool        replaced = false;
        for (const auto& x : env) { replaced |= x.compare(0, name_sz, *e, name_sz) == 0; }
        if (!replaced) { env_txt.push_back(*e); }
    }
    // Pointers are taken only once env_txt is complete, since a push_back could move the strings.
    std::vector<char*> env_arr;
    for (auto& e : env_txt) { env_arr.push_back(e.data()); }
    env_arr.push_back(nullptr);

    const std::string          out_file = scratch_dir + "/.run_stdout";
    const std::string          err_file = scratch_dir + "/.run_stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t         pid = 0;
    ProgramResult r;
    // If the start fails, code keeps its initial -1.
    if (posix_spawn(&pid, arg_arr[0], &fa, nullptr, arg_arr.data(), env_arr.data()) == 0)
    {
        int           status = 0;
        struct rusage ru
        {
        };
        bool reaped_flag = false;
        for (int ms = 0; sig != 0 && ms < 60000; ++ms)
        {
            // Checked before ready(), so a child that has ended by itself is reaped here and gets
            // no signal; its process id could by then belong to another process.
            reaped_flag = ::wait4(pid, &status, WNOHANG, &ru) == pid;
            if (reaped_flag) { break; }
            if (ready(pid))
            {
                ::kill(pid, sig);
                break;
            }
            ::usleep(1000);
        }
        // After the signal, or once the polling time is up, this waits without limit for the child
        // to end.
        if (!reaped_flag) { ::wait4(pid, &status, 0, &ru); }
        // A child ended by SIGTERM (15) gives 143.
        r.code       = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.max_rss_kb = ru.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    ::unlink(out_file.c_str());
    ::unlink(err_file.c_str());
    return r;
}

bool make_device_node(const std::string& path, unsigned major, unsigned minor)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

FileSizeLimit::FileSizeLimit(long max_bytes)
{
    struct rlimit lim
    {
    };
    ::getrlimit(RLIMIT_FSIZE, &lim);
    _prev_cur     = lim.rlim_cur;
    _prev_max     = lim.rlim_max;
    // An ignored signal stays ignored in started programs, so their writes fail with an error as
    // well.
    _prev_handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending us
    // Only the soft limit drops. Lowering the hard one could not be undone without privileges.
    lim.rlim_cur  = rlim_t(max_bytes);
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back before the handler, so no write can meet the low limit with SIGXFSZ
    // active again.
    const struct rlimit lim = {rlim_t(_prev_cur), rlim_t(_prev_max)};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, _prev_handler);
}

}  // namespace tvx::test
