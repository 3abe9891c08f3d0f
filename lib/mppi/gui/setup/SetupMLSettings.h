#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

#include <string>

namespace sys
{
class FileSelector;
}

namespace mppi
{

class SettingAutoload;
class SettingMgr;

// The settings lines of the setup menu: loading and saving a settings file through the
// manager's file selector, and the autoload switch of the latest file. Failures are shown in a
// message box with their code; a cancelled dialog shows nothing. The latest-file record changes
// only after a load or save that succeeded. GUI thread only.

class SetupMLLoadSettings : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char DIALOG_TITLE_0[];  // "Load Setting File"
    static const char ERR_FORMAT_0[];    // the path is %1%, the code %2%

    explicit SetupMLLoadSettings(sys::FileSelector& selector) noexcept : _selector(selector) {}

protected:
    int do_act() override;

private:
    sys::FileSelector& _selector;
};

class SetupMLSaveSettings : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char DIALOG_TITLE_0[];    // "Save Setting File"
    static const char ERR_FORMAT_0[];      // the path is %1%, the code %2%
    static const char CONFLICT_TITLE_0[];  // "Conflict"
    static const char CONFLICT_FORMAT_0[];

    explicit SetupMLSaveSettings(sys::FileSelector& selector) noexcept : _selector(selector) {}

protected:
    int do_act() override;

private:
    sys::FileSelector& _selector;
};

class SetupMLAutoloadSettings : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    // Longer paths show as "..." and their last MAX_PATH_LEN - 2 characters.
    static constexpr size_t MAX_PATH_LEN = 63;

    // Check mark from the autoload switch; the label names the latest file while it exists.
    void update();
    // The autoload object of the editor's DSP part; null while it has none.
    SettingAutoload* use_autoload() const;

    static std::string make_label(const SettingAutoload* autoload_ptr);

protected:
    int do_act() override;
};

}  // namespace mppi
