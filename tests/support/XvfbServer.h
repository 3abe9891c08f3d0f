/*
 * Runs a child Xvfb for as long as the object lives and gives out its display name. The
 * constructor does the whole start: it makes a pipe, spawns the server with the write end and
 * blocks until a number and a newline come back. A failure leaves is_running() false and throws
 * nothing, so test it before using get_display(). stop(), which the destructor also calls, ends
 * the child and reaps it.
 */
#pragma once

// A private X server for one test process: Xvfb picks a free display itself (-displayfd), so
// tests running side by side never share or touch another display. Stopped by the pid it was
// started with.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tvx::test
{

class XvfbServer
{
public:
    // Whether the Xvfb program can be found on PATH.
    static bool is_available()
    {
        const char* path_ptr = std::getenv("PATH");
        std::string path     = (path_ptr != nullptr) ? path_ptr : "/usr/bin:/bin";
        size_t      beg      = 0;
        // The last part has no ':' after it: "/a:/b" gives parts at 0 and 3, then beg is 6, past
        // the size of 5, and the loop ends.
        while (beg <= path.size())
        {
            const size_t      end = std::min(path.find(':', beg), path.size());
            const std::string dir = path.substr(beg, end - beg);
            if (!dir.empty() && ::access((dir + "/Xvfb").c_str(), X_OK) == 0) { return true; }
            beg = end + 1;
        }
        return false;
    }

    // screen: width x height x depth of screen 0.
    explicit XvfbServer(const std::string& screen = "640x480x24") { start(screen); }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&)            = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // _pid is set by the spawn, _display only once the server has reported its number.
    bool               is_running() const noexcept { return _pid > 0 && !_display.empty(); }
    const std::string& get_display() const noexcept { return _display; }
    pid_t              get_pid() const noexcept { return _pid; }

    void stop()
    {
        // Lets stop() run twice, and keeps -1 from kill(), which would signal every process it
        // may.
        if (_pid <= 0) { return; }
        ::kill(_pid, SIGTERM);
        int status = 0;
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {}
        _pid = -1;
    }

private:
    void start(const std::string& screen)
    {
        int fd_arr[2] = {-1, -1};
        if (::pipe(fd_arr) != 0) { return; }
        // The child inherits the write end under the same number.
        const std::string        fd_txt = std::to_string(fd_arr[1]);
        std::vector<std::string> arg_arr{"Xvfb", "-displayfd", fd_txt, "-screen", "0",
                                         screen, "-nolisten",  "tcp",  "-noreset"};
        std::vector<char*>       argv;
        // The pointers lead into arg_arr, which must stay unchanged until the spawn returns.
        for (std::string& a : arg_arr) { argv.push_back(a.data()); }
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fd_arr[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int ret = ::posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        // With the parent's write end closed too, the read below sees end of file if the server
        // dies.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fd_arr[1]);
        if (ret != 0)
        {
            // A failed spawn leaves the pid unspecified.
            _pid = -1;
            ::close(fd_arr[0]);
            return;
        }
        // The server writes its display number and a newline once it accepts connections.
        std::string number;
        pollfd      pfd{fd_arr[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos)
        {
            // A timeout of 30 s, an error or end of file leaves number without a newline, which
            // the check below turns into stop().
            const int n = ::poll(&pfd, 1, 30000);
            if (n < 0 && errno == EINTR) { continue; }
            if (n <= 0) { break; }
            char          buf[32];
            const ssize_t len = ::read(fd_arr[0], buf, sizeof(buf));
            if (len <= 0) { break; }
            number.append(buf, size_t(len));
        }
        ::close(fd_arr[0]);
        const size_t nl = number.find('\n');
        if (nl == std::string::npos || nl == 0)
        {
            stop();
            return;
        }
        // "99\n" gives ":99".
        _display = std::string(":").append(number, 0, nl);
    }

    pid_t       _pid = -1;
    std::string _display;
};

}  // namespace tvx::test
