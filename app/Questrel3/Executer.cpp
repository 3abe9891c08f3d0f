#include "Questrel3/Executer.h"

#include "Questrel3/LogManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* const Executer::OUT_NAME_0 = "Executer_execute.out";
const char* const Executer::ERR_NAME_0 = "Executer_execute.err";

namespace
{

pid_t (*g_fork_fnc)() = &::fork;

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

Executer::Executer(const std::string& work_parent) : _work_parent(work_parent) {}

Executer::~Executer()
{
    if (_pid != 0) { LogManager::log("Executer::dtor : command not finished, ignoring"); }
    remove_work_dir();
}

bool Executer::make_work_dir()
{
    if (!_work_dir.empty()) { return true; }
    std::string       templ = _work_parent + "/Executer.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
    {
        LogManager::log("Executer::exec : mkdtemp '%s' failed", templ.c_str());
        return false;
    }
    _work_dir = buf.data();
    return true;
}

void Executer::remove_work_dir()
{
    if (_work_dir.empty()) { return; }
    ::unlink(get_out_path().c_str());
    ::unlink(get_err_path().c_str());
    ::rmdir(_work_dir.c_str());
    _work_dir.clear();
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
    _pid = g_fork_fnc();
    if (_pid == 0)
    {
        // Child: the shell's own exit status is the command's.
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        const int err = errno;
        if (report_arr[1] >= 0) { (void)!::write(report_arr[1], &err, sizeof(err)); }
        ::_exit(STATUS_NOT_STARTED);
    }
    if (report_arr[1] >= 0) { ::close(report_arr[1]); }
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
    remove_work_dir();
    _pid = 0;
    return true;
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
