#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

#include <string>

namespace mppi
{

// "Old erroneous AU automation": the stored Audio Unit automation mode, true for "New". A
// missing, unreadable or unknown value is repaired to "New". GUI thread only.
class SetupMLAuAutoComp : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char AU_AUTO_COMPATIBILITY_KEY_0[];  // "AU Auto Compatibility"
    static const char AU_AUTO_COMPATIBILITY_OLD_0[];  // "Old"
    static const char AU_AUTO_COMPATIBILITY_NEW_0[];  // "New"

    SetupMLAuAutoComp();  // key path "Vantrel/" + the plug-in's name

    const std::string& get_key_path() const noexcept { return _key_path; }

    bool get_mode();
    void set_mode(bool new_flag);
    bool read_mode() { return get_mode(); }
    void update();

protected:
    int do_act() override;

private:
    std::string _key_path;
};

}  // namespace mppi
