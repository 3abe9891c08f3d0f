#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

// Listener of the setup push button: a press pops the setup menu up. GUI thread only.
class SetupCtrlListener : public pengui::DefaultEventListener, public SetupComponent
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
