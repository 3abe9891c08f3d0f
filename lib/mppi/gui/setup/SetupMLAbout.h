#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

#include <string>

namespace mppi
{

// "About...": shows the plug-in's name, version and build revision, the copyright text, an
// optional custom text and the host's own information in a message box. GUI thread only.
class SetupMLAbout : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char TITLE_0[];  // "About..."

    SetupMLAbout();

    void               set_copyright_text(std::string txt) { _copyright_txt = std::move(txt); }
    void               set_custom_text(std::string txt) { _custom_txt = std::move(txt); }
    const std::string& get_copyright_text() const noexcept { return _copyright_txt; }
    const std::string& get_custom_text() const noexcept { return _custom_txt; }

    // The box's text; needs the manager's editor and host services.
    std::string make_text() const;

protected:
    int do_act() override;

private:
    std::string _copyright_txt;
    std::string _custom_txt;
};

}  // namespace mppi
