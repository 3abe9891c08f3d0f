#pragma once

#include "mppi/gui/copy/CopyPasteListenerBase.h"

namespace mppi
{

// Turns a press of its push button into a paste on the target; the button's other events do
// nothing. GUI thread only.
class PasteCtrlListener : public CopyPasteListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
