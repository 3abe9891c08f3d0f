#pragma once

#include "Questrel3/Platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace installer::platform
{

// Stop alerts and the folder choice of a desktop back end, shown by the zenity program. It is
// started with an argument vector, never through a shell: prompts and labels are arguments, not
// command text. A dialog nobody can answer (no display, no zenity, a failed run) is logged and
// answers the default button or cancel at once.
class ZenityDialogs
{
public:
    // What run answers when the program could not be started or did not end normally.
    static constexpr int NOT_STARTED = -1;
    // When there is no display to show the dialog on.
    static constexpr int NOT_SHOWN = -2;
    // Standard output is kept up to this many bytes; the rest is read and dropped.
    static constexpr size_t MAX_OUTPUT_LEN = 65536;
    // Zenity's exit code for a cancelled or closed dialog, and for its extra buttons.
    static constexpr int EXIT_CANCEL = 1;

    explicit ZenityDialogs(std::string program = "zenity") : _program(std::move(program)) {}

    // While a dialog is open: hook is called whenever fd has something to read, and at least
    // 60 times a second. A negative fd only keeps the periodic calls; an empty hook none.
    void set_wait_hook(int fd, std::function<void()> hook)
    {
        _wait_fd   = fd;
        _wait_hook = std::move(hook);
    }

    // Buttons one to three, the first the default; answers the button pressed, 1 to 3.
    int show_alert(AlertKind kind, const std::string& message, const std::string& informative,
                   const std::vector<std::string>& buttons);
    // False when cancelled or when nobody could answer.
    bool choose_folder(const std::string& prompt, std::string& path);

    // The argument vectors of the two dialogs.
    std::vector<std::string> make_alert_args(AlertKind kind, const std::string& message,
                                             const std::string&              informative,
                                             const std::vector<std::string>& buttons) const;
    std::vector<std::string> make_folder_args(const std::string& prompt) const;
    // Which button an alert's exit code and output name.
    static int map_alert_answer(int exit_code, const std::string& out,
                                const std::vector<std::string>& buttons);

    // Runs the program with args (argv[0] is replaced by the program) and answers its exit
    // code, NOT_STARTED or NOT_SHOWN; out receives its standard output.
    int run(const std::vector<std::string>& args, std::string& out);

private:
    std::string           _program;
    int                   _wait_fd = -1;
    std::function<void()> _wait_hook;
};

// Text in the form the dialogs show: valid UTF-8 unchanged, any other byte read as Latin-1.
std::string to_display_text(const std::string& txt);

}  // namespace installer::platform
