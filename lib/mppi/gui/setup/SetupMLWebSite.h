#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "mppi/gui/setup/WebSiteJumpInterface.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

// A web entry of the setup menu: opens the manager's address for its type in the user's
// browser. A browser that fails to start is not reported. GUI thread only.
class SetupMLWebSite : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    void                       set_jump(WebSiteJumpInterface::Type type) noexcept { _type = type; }
    WebSiteJumpInterface::Type get_jump() const noexcept { return _type; }

protected:
    int do_act() override;

private:
    WebSiteJumpInterface::Type _type = WebSiteJumpInterface::Type_PRODUCT_INFO;
};

}  // namespace mppi
