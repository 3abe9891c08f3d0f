#pragma once

#include "Questrel3/Platform.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace installer::platform
{

// Back end without a display: alerts and folder choices are answered from a script and recorded.
// A modal call with nothing scripted logs and answers the default button or cancel at once.
class HeadlessBackend : public Backend
{
public:
    struct Alert
    {
        AlertKind                kind;
        std::string              message;
        std::string              informative;
        std::vector<std::string> buttons;
    };

    bool make_display_text(const std::string& txt, std::string& display) override;
    int  show_alert(AlertKind kind, const std::string& message, const std::string& informative,
                    const std::vector<std::string>& buttons) override;
    bool choose_folder(const std::string& prompt, std::string& path) override;
    void bring_to_front() override { ++_nbr_front; }

    // Script: the next alert answers button, the next folder choice path (nullopt: cancel).
    void push_alert_answer(int button) { _alert_answers.push_back(button); }
    void push_folder_answer(std::optional<std::string> path) { _folder_answers.push_back(path); }
    // Failures a real window system may report, for the callers' error paths.
    void fail_next_text(int nbr = 1) noexcept { _nbr_text_failures = nbr; }
    void fail_next_alert(int code) noexcept { _alert_failure = code; }

    std::vector<Alert>       _alerts;
    std::vector<std::string> _folder_prompts;
    int                      _nbr_front = 0;

private:
    std::deque<int>                        _alert_answers;
    std::deque<std::optional<std::string>> _folder_answers;
    int                                    _nbr_text_failures = 0;
    int                                    _alert_failure     = 0;
};

}  // namespace installer::platform
