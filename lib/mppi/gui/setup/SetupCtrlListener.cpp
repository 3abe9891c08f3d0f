/*
 * Opens the setup menu through the manager on a button press and ignores other events.
 */
#include "mppi/gui/setup/SetupCtrlListener.h"

#include "mppi/gui/setup/SetupMgr.h"
#include "pengui/ctrl/button/PushButton.h"

namespace mppi
{

void SetupCtrlListener::send_custom_event(long event, void*)
{
    if (event == pengui::PushButton::Event_PRESSED) { use_setup_mgr().display_menu(); }
}

}  // namespace mppi
