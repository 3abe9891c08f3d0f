#pragma once

#include <string>
#include <vector>

namespace sys
{

// Runs one modal dialog program and collects what it prints. [gui]
class DialogRunnerInterface
{
public:
    // What the program answered: its exit code; RUN_FAILED when it could not be started or did
    // not exit normally; NOT_SHOWN when nobody could answer (no display, or a scripted runner
    // with nothing scripted), so the dialog cancels without waiting.
    static constexpr int RUN_FAILED = -1;
    static constexpr int NOT_SHOWN  = -2;

    virtual ~DialogRunnerInterface() = default;

    // argv[0] is the program; out receives its standard output.
    virtual int run(const std::vector<std::string>& argv, std::string& out) = 0;
};

// zenity through posix_spawn with an argument vector: titles and paths never pass a shell.
// Without a display it shows nothing and answers NOT_SHOWN, so a headless process never blocks.
class DialogRunnerZenity : public DialogRunnerInterface
{
public:
    // Standard output is read up to this many bytes; the rest is drained and dropped.
    static constexpr size_t MAX_OUTPUT_LEN = 65536;

    int run(const std::vector<std::string>& argv, std::string& out) override;
};

// Dialog titles are at most this many bytes, cut at a character boundary.
constexpr size_t DIALOG_TITLE_MAX_LEN = 255;
std::string      cut_dialog_title(const std::string& title);

// Globs for the dialog program's file filter that list what basic::test_filename accepts for
// one pattern list ("*.wav,*.aif"): letters of either case, and "x.*" also as "x".
std::vector<std::string> make_dialog_globs(const std::string& pattern_list);

// The outcome of one dialog run through the installed runner.
enum DialogOutcome
{
    DialogOutcome_CHOSEN,     // exit 0; the reply's first line is the answer (may be empty)
    DialogOutcome_CANCELLED,  // exit 1, or nothing shown (logged)
    DialogOutcome_FAILED      // any other exit status, an abnormal exit or a program not started
};
DialogOutcome run_dialog(const std::vector<std::string>& argv, std::string& answer);

// Clears the redraw flag of sys::VarMac while a dialog is open. [gui]
class DialogRedrawPause
{
public:
    DialogRedrawPause() noexcept;
    ~DialogRedrawPause() noexcept;
    DialogRedrawPause(const DialogRedrawPause&)            = delete;
    DialogRedrawPause& operator=(const DialogRedrawPause&) = delete;
};

// The runner the dialogs use: the installed one, else a process-wide zenity runner.
// Tests install a scripted runner; nullptr restores the default. [gui]
DialogRunnerInterface& use_dialog_runner() noexcept;
void                   set_dialog_runner(DialogRunnerInterface* runner_ptr) noexcept;

}  // namespace sys
