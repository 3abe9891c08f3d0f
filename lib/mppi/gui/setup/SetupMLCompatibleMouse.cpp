/*
 * Shows and toggles the mouse behaviour held by the shared settings object. do_act changes only
 * the settings; the check mark follows at the next update.
 */
#include "mppi/gui/setup/SetupMLCompatibleMouse.h"

#include "pengui/menu/MenuItem.h"
#include "pengui/win/CursorManager.h"

namespace mppi
{

void SetupMLCompatibleMouse::update()
{
    using Settings              = pengui::PersistentMouseSettings;
    const int         behaviour = Settings::get_instance().update_mouse_behaviour();
    pengui::MenuItem* item_ptr  = use_item();
    if (item_ptr != nullptr) { item_ptr->set_check(behaviour == Settings::ENHANCED); }
}

int SetupMLCompatibleMouse::do_act()
{
    using Settings     = pengui::PersistentMouseSettings;
    Settings& settings = Settings::get_instance();
    // The choice rests on the settings, not on the check mark, so a stale mark cannot reverse it.
    // A behaviour other than ENHANCED becomes ENHANCED.
    settings.set_mouse_behaviour(settings.update_mouse_behaviour() == Settings::ENHANCED
                                     ? Settings::COMPATIBLE
                                     : Settings::ENHANCED);
    return 0;
}

}  // namespace mppi
