#include "mppi/gui/setup/SetupMLWebSite.h"

#include "mppi/gui/setup/SetupMgr.h"
#include "sys/fnc.h"

namespace mppi
{

int SetupMLWebSite::do_act()
{
    sys::open_url(use_setup_mgr().use_jump().get_url(_type));
    return 0;
}

}  // namespace mppi
