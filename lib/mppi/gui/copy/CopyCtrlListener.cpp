/*
 * Copies when target_of() yields a target, which already filters the event.
 */
#include "mppi/gui/copy/CopyCtrlListener.h"

#include "mppi/core/iface/CopyPasteInterface.h"

namespace mppi
{

void CopyCtrlListener::send_custom_event(long event, void*)
{
    if (CopyPasteInterface* target_ptr = target_of(event)) { target_ptr->copy(); }
}

}  // namespace mppi
