#pragma once

#include "mppi/gui/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

// Holds the place of the host adapter's own line ("Show automated parameters") until the
// adapter gives the manager its listener; the line stays hidden until the adapter shows its
// group. It does nothing. GUI thread only.
class SetupMLHostLine : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    void update() {}

protected:
    int do_act() override { return 0; }
};

}  // namespace mppi
