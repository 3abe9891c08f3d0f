/*
 * Pastes when target_of() yields a target, which already filters the event.
 */
#include "mppi/gui/copy/PasteCtrlListener.h"

#include "mppi/core/iface/CopyPasteInterface.h"

namespace mppi
{

void PasteCtrlListener::send_custom_event(long event, void*)
{
    if (CopyPasteInterface* target_ptr = target_of(event)) { target_ptr->paste(); }
}

}  // namespace mppi
