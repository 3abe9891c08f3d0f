/*
 * Forwards the menu choice to the group and returns 0 either way.
 */
#include "mppi/gui/listen/MCSelMenuListener.h"

#include "mppi/gui/panel/MCGroupMgr.h"

namespace mppi
{

int MCSelMenuListener::do_act()
{
    if (_group_ptr != nullptr) { _group_ptr->select(); }
    return 0;
}

}  // namespace mppi
