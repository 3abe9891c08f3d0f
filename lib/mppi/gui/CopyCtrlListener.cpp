/*
 * Checks the event code first, then the target, and copies synchronously within the button's
 * callback.
 */
#include "mppi/gui/CopyCtrlListener.h"

#include "mppi/core/iface/CopyPasteInterface.h"
#include "pengui/ctrl/PushButton.h"

namespace mppi
{

void CopyCtrlListener::send_custom_event(long event, void*)
{
    if (event == pengui::PushButton::Event_PRESSED && _cp_ptr != nullptr) { _cp_ptr->copy(); }
}

}  // namespace mppi
