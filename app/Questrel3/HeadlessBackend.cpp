#include "Questrel3/HeadlessBackend.h"

#include "Questrel3/LogManager.h"

namespace installer::platform
{

bool HeadlessBackend::make_display_text(const std::string& txt, std::string& display)
{
    if (_nbr_text_failures > 0)
    {
        --_nbr_text_failures;
        return false;
    }
    display = txt;
    return true;
}

int HeadlessBackend::show_alert(AlertKind kind, const std::string& message,
                                const std::string& informative,
                                const std::vector<std::string>& buttons)
{
    if (_alert_failure != 0)
    {
        const int code = _alert_failure;
        _alert_failure = 0;
        return code;
    }
    _alerts.push_back({kind, message, informative, buttons});
    const int nbr = int(buttons.size());
    if (_alert_answers.empty())
    {
        LogManager::log("HeadlessBackend::show_alert : no scripted answer, default button");
        return 1;
    }
    const int answer = _alert_answers.front();
    _alert_answers.pop_front();
    return (answer >= 1 && answer <= nbr) ? answer : 1;
}

bool HeadlessBackend::choose_folder(const std::string& prompt, std::string& path)
{
    _folder_prompts.push_back(prompt);
    if (_folder_answers.empty())
    {
        LogManager::log("HeadlessBackend::choose_folder : no scripted answer, cancelled");
        return false;
    }
    const std::optional<std::string> answer = _folder_answers.front();
    _folder_answers.pop_front();
    if (!answer) { return false; }
    path = *answer;
    return true;
}

}  // namespace installer::platform
