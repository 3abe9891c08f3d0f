#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

// "Enhanced mouse mode": checked while the stored mouse behaviour is the enhanced one; choosing
// it stores the other behaviour. GUI thread only.
class SetupMLCompatibleMouse : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    void update();

protected:
    int do_act() override;
};

}  // namespace mppi
