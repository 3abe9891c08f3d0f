/*
 * Runs a file dialog as a separate program and turns its exit code and printed text into an
 * outcome. run_dialog asks the runner in force, which is zenity unless another was installed, and
 * the runner starts the program, collects its output through a pipe and keeps the editor's idle
 * work going until it ends. The helpers prepare a title and file filters for the command line, and
 * DialogRedrawPause holds the redraw flag down while it lives.
 */
#include "sys/linux/DialogRunner.h"

#include "sys/ModalIdle.h"
#include "sys/SimpleMessageBox.h"
#include "sys/VarMac.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <cctype>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <exception>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys
{

namespace
{

std::atomic<DialogRunnerInterface*> installed_runner{nullptr};

// A variable that is set but empty counts as no display.
bool has_display() noexcept
{
    const char* x_ptr = std::getenv("DISPLAY");
    const char* w_ptr = std::getenv("WAYLAND_DISPLAY");
    return (x_ptr != nullptr && x_ptr[0] != '\0') || (w_ptr != nullptr && w_ptr[0] != '\0');
}

void tell_program_missing(const std::string& program)
{
    // The box throws when a picture is missing; caught here, that only costs the message, and run
    // still returns its error code.
    try
    {
        SimpleMessageBox box;
        box.ask("File dialog",
                "The file dialog needs the program \"" + program + "\".\nPlease install " +
                    program + ".",
                SimpleMessageBox::Type_OK, 0);
    }
    catch (const std::exception& e)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "DialogRunnerZenity::run cannot show its message: %1%", e.what());
    }
}

}  // namespace

int DialogRunnerZenity::run(const std::vector<std::string>& argv, std::string& out)
{
    out.clear();
    if (argv.empty()) { return RUN_FAILED; }
    if (!has_display()) { return NOT_SHOWN; }  // run_dialog logs it

    int fd_arr[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child except for the copy that dup2 makes as
    // its standard output. A stray write end left open elsewhere would keep the read loop from
    // seeing the end of the output.
    if (::pipe2(fd_arr, O_CLOEXEC) != 0) { return RUN_FAILED; }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fd_arr[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> arg_ptr_arr;
    // The pointers borrow the text of argv, which must stay unchanged until the spawn returns; the
    // extra place is for the closing null.
    arg_ptr_arr.reserve(argv.size() + 1);
    for (const std::string& a : argv) { arg_ptr_arr.push_back(const_cast<char*>(a.c_str())); }
    arg_ptr_arr.push_back(nullptr);

    pid_t     pid = 0;
    const int err =
        ::posix_spawnp(&pid, arg_ptr_arr[0], &actions, nullptr, arg_ptr_arr.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fd_arr[1]);
    if (err != 0)
    {
        ::close(fd_arr[0]);
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "DialogRunnerZenity::run cannot start %1%, err = %2%", argv[0].c_str(),
                             err);
        // Without a word the user would see the dialog's button do nothing at all.
        if (err == ENOENT) { tell_program_missing(argv[0]); }
        return RUN_FAILED;
    }

    const ModalLoopScope modal;
    char                 buf[4096];
    for (;;)
    {
        // The editor's timers and the host's idle go on while the dialog is open.
        pollfd    pfd{fd_arr[0], POLLIN, 0};
        // Rounding up keeps a short period from becoming 0 ms, with which poll would return at
        // once and the loop would spin: 0.0004 s gives 1.
        const int ret = ::poll(&pfd, 1, int(std::ceil(MODAL_IDLE_PERIOD_S * 1000.0)));
        if (ret < 0 && errno != EINTR) { break; }
        // Here poll timed out or a signal broke it off; either way there is nothing to read yet.
        if (ret <= 0)
        {
            run_modal_idle();
            continue;
        }
        const ssize_t n = ::read(fd_arr[0], buf, sizeof(buf));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) { continue; }
        // A read of 0 means that the last write end has closed, normally because the dialog ended.
        if (n <= 0) { break; }
        // Text beyond the limit is still read, then dropped: a child writing to a full pipe would
        // block and never exit. As out never grows past the limit, the subtraction cannot wrap.
        const size_t room = MAX_OUTPUT_LEN - out.size();
        out.append(buf, std::min(size_t(n), room));
    }
    ::close(fd_arr[0]);

    int status = 0;
    // The child must be collected or it would stay as a zombie. A signal only repeats the wait;
    // any other error means that its exit code cannot be had.
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR) { return RUN_FAILED; }
    }
    // What the user gave the editor since the last idle pass, just before the dialog closed,
    // goes the same way as the rest.
    run_modal_idle();
    // A program killed by a signal has no exit code and counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : RUN_FAILED;
}

std::string cut_dialog_title(const std::string& title)
{
    if (title.size() <= DIALOG_TITLE_MAX_LEN) { return title; }
    size_t len = DIALOG_TITLE_MAX_LEN;
    // Steps back over UTF-8 continuation bytes so that no character is split. If a three-byte
    // character starts one byte before the limit, the cut moves back by one and drops it whole.
    while (len > 0 && (static_cast<unsigned char>(title[len]) & 0xC0) == 0x80) { --len; }
    return title.substr(0, len);
}

std::vector<std::string> make_dialog_globs(const std::string& pattern_list)
{
    std::vector<std::string> glob_arr;
    size_t                   start = 0;
    // The last entry sets start to size + 1, which ends the loop; empty entries, as in "a,,b", are
    // skipped.
    while (start <= pattern_list.size())
    {
        size_t comma = pattern_list.find(',', start);
        if (comma == std::string::npos) { comma = pattern_list.size(); }
        std::string pat = pattern_list.substr(start, comma - start);
        start           = comma + 1;
        if (pat.empty()) { continue; }

        // "stem.*" also takes names without an extension.
        std::vector<std::string> src_arr{pat};
        if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0)
        {
            src_arr.push_back(pat.substr(0, pat.size() - 2));
        }
        for (const std::string& src : src_arr)
        {
            std::string glob;
            for (const char c : src)
            {
                const unsigned char u = static_cast<unsigned char>(c);
                // Each ASCII letter becomes a pair to match either case: "*.wav" gives
                // "*.[wW][aA][vV]". Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences
                // whole in every locale.
                if (std::isalpha(u) != 0 && u < 0x80)
                {
                    glob += '[';
                    glob += char(std::tolower(u));
                    glob += char(std::toupper(u));
                    glob += ']';
                }
                else if (c == '[' || c == ']' || c == '\\')
                {
                    // Inside brackets the character stands for itself: "[" becomes "[[]".
                    glob.push_back('[');
                    glob.push_back(c);
                    glob.push_back(']');
                }
                else { glob += c; }
            }
            // The pattern ".*" has an empty stem, which would match nothing useful, so it becomes
            // "*".
            if (glob.empty()) { glob.push_back('*'); }
            // Entries that differ only in case, such as "*.wav" and "*.WAV", give the same glob,
            // which is kept once.
            if (std::find(glob_arr.begin(), glob_arr.end(), glob) == glob_arr.end())
            {
                glob_arr.push_back(glob);
            }
        }
    }
    return glob_arr;
}

DialogOutcome run_dialog(const std::vector<std::string>& argv, std::string& answer)
{
    // Zenity's exit code for a cancelled or closed dialog.
    constexpr int EXIT_CANCEL = 1;

    answer.clear();
    const int exit_code = use_dialog_runner().run(argv, answer);
    if (exit_code == DialogRunnerInterface::NOT_SHOWN)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "run_dialog: nobody can answer %1%, cancelled",
                             argv.empty() ? "" : argv[0].c_str());
        return DialogOutcome_CANCELLED;
    }
    if (exit_code == EXIT_CANCEL) { return DialogOutcome_CANCELLED; }
    if (exit_code != 0) { return DialogOutcome_FAILED; }
    // Only the first line is the answer: "/a/b.wav" followed by a newline loses the newline. With
    // the other outcomes the caller should not use the text.
    const size_t eol = answer.find('\n');
    if (eol != std::string::npos) { answer.resize(eol); }
    return DialogOutcome_CHOSEN;
}

DialogRedrawPause::DialogRedrawPause() noexcept { VarMac::use_instance().set_redraw_flag(false); }

// The flag goes to true, not back to its earlier value, so pauses must not be nested: the inner
// one would end the outer.
DialogRedrawPause::~DialogRedrawPause() noexcept { VarMac::use_instance().set_redraw_flag(true); }

DialogRunnerInterface& use_dialog_runner() noexcept
{
    static DialogRunnerZenity zenity;
    DialogRunnerInterface*    runner_ptr = installed_runner.load(std::memory_order_acquire);
    return (runner_ptr != nullptr) ? *runner_ptr : zenity;
}

void set_dialog_runner(DialogRunnerInterface* runner_ptr) noexcept
{
    // The runner is not owned: it must outlive its use here, or be replaced by null first, which
    // brings zenity back. The release pairs with the acquire in use_dialog_runner, so another
    // thread sees the runner fully built.
    installed_runner.store(runner_ptr, std::memory_order_release);
}

}  // namespace sys
