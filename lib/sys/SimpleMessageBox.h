#pragma once

#include <string>

namespace sys
{

// A small modal box drawn from the bundle's "png" pictures; answers the chosen button,
// 0 (OK or Yes, on the right) or 1 (Cancel or No). [gui]
class SimpleMessageBox
{
public:
    enum Type
    {
        Type_OK        = 0,
        Type_OK_CANCEL = 1,
        Type_YES_NO    = 2
    };

    SimpleMessageBox()          = default;
    virtual ~SimpleMessageBox() = default;

    // Without a window back end, or with one nobody can answer (headless with nothing scripted),
    // logs and answers default_button without waiting.
    // A missing picture throws std::runtime_error from the resource manager.
    int ask(const std::string& title, const std::string& text, Type type, int default_button);
};

}  // namespace sys
