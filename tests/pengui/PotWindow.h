#pragma once

// A window for the pots and the spin: it records every capture, release and timer request in
// order, grants or refuses them on demand and ticks its timers on the manual clock. The mouse
// mode lives in a temporary Preferences folder.

#include "ButtonWindow.h"
#include "support/ManualClock.h"
#include "support/TempPrefsDir.h"

#include "pengui/win/CursorManager.h"

#include <string>
#include <vector>

namespace pengui::test
{

class PotWindow : public ButtonWindow
{
public:
    std::vector<std::string> up_log;

    int send_message(MessageInterface& msg) override
    {
        if (auto* cap = dynamic_cast<MouseCapture*>(&msg))
        {
            up_log.push_back("capture " + std::to_string(cap->get_tracking_type()));
        }
        else if (auto* rel = dynamic_cast<MouseRelease*>(&msg))
        {
            up_log.push_back(rel->has_new_pos()
                                 ? "release " + std::to_string(rel->get_new_pos().x) + "," +
                                       std::to_string(rel->get_new_pos().y)
                                 : std::string("release"));
        }
        else if (auto* set = dynamic_cast<SetTimer*>(&msg))
        {
            up_log.push_back("set " + num(set->get_delay()));
        }
        else if (dynamic_cast<ClearTimer*>(&msg) != nullptr) { up_log.push_back("clear"); }
        return ButtonWindow::send_message(msg);
    }

private:
    static std::string num(double v)
    {
        std::string s = std::to_string(v);
        while (s.back() == '0') { s.pop_back(); }
        return s;
    }
};

// Sets the mouse mode for the test's life, in a temporary Preferences folder.
class MouseMode
{
public:
    explicit MouseMode(int behaviour)
    {
        PersistentMouseSettings::get_instance().reset();
        PersistentMouseSettings::get_instance().set_mouse_behaviour(behaviour);
    }
    ~MouseMode() { PersistentMouseSettings::get_instance().reset(); }
    MouseMode(const MouseMode&)            = delete;
    MouseMode& operator=(const MouseMode&) = delete;

private:
    tvx::test::TempPrefsDir _prefs;
};

}  // namespace pengui::test
