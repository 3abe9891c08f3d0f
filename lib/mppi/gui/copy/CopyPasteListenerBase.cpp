/*
 * Keeps the press test in one place for the derived listeners.
 */
#include "mppi/gui/copy/CopyPasteListenerBase.h"

#include "pengui/ctrl/button/PushButton.h"

namespace mppi
{

CopyPasteInterface* CopyPasteListenerBase::target_of(long event) const noexcept
{
    return (event == pengui::PushButton::Event_PRESSED) ? _cp_ptr : nullptr;
}

}  // namespace mppi
