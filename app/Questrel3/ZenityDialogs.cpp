#include "Questrel3/ZenityDialogs.h"

#include "Questrel3/LogManager.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace installer::platform
{

namespace
{

bool has_display() noexcept
{
    const char* x_0 = std::getenv("DISPLAY");
    const char* w_0 = std::getenv("WAYLAND_DISPLAY");
    return (x_0 != nullptr && x_0[0] != '\0') || (w_0 != nullptr && w_0[0] != '\0');
}

// Length of the valid UTF-8 sequence at pos, 0 when there is none.
size_t utf8_len(const std::string& s, size_t pos) noexcept
{
    const auto b0  = uint8_t(s[pos]);
    size_t     len = 0;
    uint32_t   cp  = 0;
    if (b0 < 0x80) { return 1; }
    if (b0 >= 0xC2 && b0 <= 0xDF)
    {
        len = 2;
        cp  = b0 & 0x1F;
    }
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        len = 3;
        cp  = b0 & 0x0F;
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        len = 4;
        cp  = b0 & 0x07;
    }
    else { return 0; }
    if (pos + len > s.size()) { return 0; }
    for (size_t k = 1; k < len; ++k)
    {
        const auto b = uint8_t(s[pos + k]);
        if ((b & 0xC0) != 0x80) { return 0; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
    {
        return 0;
    }
    return len;
}

}  // namespace

std::string to_display_text(const std::string& txt)
{
    std::string out;
    out.reserve(txt.size());
    for (size_t pos = 0; pos < txt.size();)
    {
        const size_t len = utf8_len(txt, pos);
        if (len > 0)
        {
            out.append(txt, pos, len);
            pos += len;
            continue;
        }
        const auto b = uint8_t(txt[pos++]);
        out.push_back(char(0xC0 | (b >> 6)));
        out.push_back(char(0x80 | (b & 0x3F)));
    }
    return out;
}

std::vector<std::string>
ZenityDialogs::make_alert_args(AlertKind kind, const std::string& message,
                               const std::string&              informative,
                               const std::vector<std::string>& buttons) const
{
    const char* kind_0 = (kind == AlertKind::STOP)      ? "--error"
                         : (kind == AlertKind::CAUTION) ? "--warning"
                                                        : "--info";
    std::string text   = message;
    if (!informative.empty()) { text += "\n\n" + informative; }
    std::vector<std::string> args{_program, kind_0, "--no-markup", "--text=" + text};
    // The first button is zenity's own; the others come back by their labels.
    args.push_back("--ok-label=" + (buttons.empty() ? std::string("OK") : buttons[0]));
    for (size_t k = 1; k < std::min<size_t>(buttons.size(), 3); ++k)
    {
        args.push_back("--extra-button=" + buttons[k]);
    }
    return args;
}

std::vector<std::string> ZenityDialogs::make_folder_args(const std::string& prompt) const
{
    return {_program, "--file-selection", "--directory", "--title=" + prompt};
}

int ZenityDialogs::map_alert_answer(int exit_code, const std::string& out,
                                    const std::vector<std::string>& buttons)
{
    const int nbr = int(std::min<size_t>(buttons.size(), 3));
    if (exit_code == 0) { return 1; }
    if (exit_code != EXIT_CANCEL) { return 0; }
    const std::string label = out.substr(0, out.find('\n'));
    if (label.empty())
    {
        // Closed or escaped: the cancel button when there is one.
        return (nbr >= 2) ? 2 : 1;
    }
    for (int k = 1; k < nbr; ++k)
    {
        if (buttons[size_t(k)] == label) { return k + 1; }
    }
    return 0;
}

int ZenityDialogs::show_alert(AlertKind kind, const std::string& message,
                              const std::string&              informative,
                              const std::vector<std::string>& buttons)
{
    std::string out;
    const int   code   = run(make_alert_args(kind, message, informative, buttons), out);
    const int   answer = map_alert_answer(code, out, buttons);
    if (answer > 0) { return answer; }
    LogManager::log("ZenityDialogs::show_alert : no answer from %s (%d), default button",
                    _program.c_str(), code);
    return 1;
}

bool ZenityDialogs::choose_folder(const std::string& prompt, std::string& path)
{
    std::string out;
    const int   code = run(make_folder_args(prompt), out);
    if (code == EXIT_CANCEL) { return false; }
    // The answer is the path and one line break; a folder's name may hold line breaks of its own.
    std::string line = out;
    if (!line.empty() && line.back() == '\n') { line.pop_back(); }
    if (code != 0 || line.empty() || line[0] != '/' || out.size() >= MAX_OUTPUT_LEN)
    {
        LogManager::log("ZenityDialogs::choose_folder : no answer from %s (%d), cancelled",
                        _program.c_str(), code);
        return false;
    }
    path = line;
    return true;
}

int ZenityDialogs::run(const std::vector<std::string>& args, std::string& out)
{
    out.clear();
    if (args.empty()) { return NOT_STARTED; }
    if (!has_display())
    {
        LogManager::log("ZenityDialogs::run : no display to show %s on", _program.c_str());
        return NOT_SHOWN;
    }
    int fd_arr[2] = {-1, -1};
    if (::pipe2(fd_arr, O_CLOEXEC) != 0) { return NOT_STARTED; }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fd_arr[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The toolkit's warnings are no answer.
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argv = args;
    argv[0]                       = _program;
    std::vector<char*> ptr_arr;
    for (std::string& a : argv) { ptr_arr.push_back(a.data()); }
    ptr_arr.push_back(nullptr);

    pid_t     pid = 0;
    const int err =
        ::posix_spawnp(&pid, _program.c_str(), &actions, nullptr, ptr_arr.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fd_arr[1]);
    if (err != 0)
    {
        ::close(fd_arr[0]);
        LogManager::log("ZenityDialogs::run : cannot start %s, err = %d", _program.c_str(), err);
        return NOT_STARTED;
    }

    // Modal: the caller's window only repaints, through the hook, until the answer comes.
    char buf[4096];
    for (;;)
    {
        pollfd    pfd_arr[2] = {{fd_arr[0], POLLIN, 0}, {_wait_fd, POLLIN, 0}};
        const int nbr_fds    = (_wait_fd >= 0) ? 2 : 1;
        const int ret        = ::poll(pfd_arr, nfds_t(nbr_fds), 1000 / 60);
        if (ret < 0 && errno != EINTR) { break; }
        if (_wait_hook) { _wait_hook(); }
        if (ret <= 0 || pfd_arr[0].revents == 0) { continue; }
        const ssize_t n = ::read(fd_arr[0], buf, sizeof(buf));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) { continue; }
        if (n <= 0) { break; }
        out.append(buf, std::min(size_t(n), MAX_OUTPUT_LEN - out.size()));
    }
    ::close(fd_arr[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR) { return NOT_STARTED; }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : NOT_STARTED;
}

}  // namespace installer::platform
