#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

#include <string>

namespace mppi
{

// "Show automated parameters": whether the controls of parameters show their automation
// overlay (their top layer). The choice is stored for the user, read without regard to letter
// case; a missing, unreadable or unknown value is repaired to "Yes". Applying it touches every
// control bound to a parameter. GUI thread only.
class SetupMLRtasShowAuto : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char RTAS_SHOW_AUTO_KEY_0[];  // "RTAS show automation"
    static const char RTAS_SHOW_AUTO_YES_0[];  // "Yes"
    static const char RTAS_SHOW_AUTO_NO_0[];   // "No"

    SetupMLRtasShowAuto();  // key path "Vantrel/" + the plug-in's name

    const std::string& get_key_path() const noexcept { return _key_path; }

    bool get_mode();
    bool read_mode() { return get_mode(); }
    // Stores the choice and applies it; needs the setup manager to apply.
    void set_mode(bool flag);
    // Before the menu shows: the check mark and the controls follow the stored choice.
    void update();
    // The stored choice applied to the controls; no menu item needed.
    void update_gui();

protected:
    int do_act() override;

private:
    void apply(bool flag);

    std::string _key_path;
};

}  // namespace mppi
