#include "mppi/core/iface/NotificationFlag.h"

namespace mppi
{

void NotificationFlag::notify(NotifierInterface& /*source*/) { set(); }

void NotificationFlag::set()
{
    _state.store(true, std::memory_order_relaxed);
    do_set();
}

void NotificationFlag::reset()
{
    _state.store(false, std::memory_order_relaxed);
    do_reset();
}

}  // namespace mppi
