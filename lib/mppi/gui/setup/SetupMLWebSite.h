#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "mppi/gui/setup/WebSiteJumpInterface.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

// A web entry of the setup menu: opens the manager's address for its type in the user's
// browser, without waiting for it. Only a missing opener is told, in a box; other failures are
// logged. GUI thread only.
class SetupMLWebSite : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    static const char NO_OPENER_TITLE_0[];
    static const char NO_OPENER_TEXT_0[];

    void                       set_jump(WebSiteJumpInterface::Type type) noexcept { _type = type; }
    WebSiteJumpInterface::Type get_jump() const noexcept { return _type; }

protected:
    int do_act() override;

private:
    WebSiteJumpInterface::Type _type = WebSiteJumpInterface::Type_PRODUCT_INFO;
};

}  // namespace mppi
