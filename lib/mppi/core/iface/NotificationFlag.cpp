#include "mppi/core/iface/NotificationFlag.h"

namespace mppi
{

void NotificationFlag::notify(NotifierInterface& /*source*/) { set(); }

void NotificationFlag::set()
{
    _state.store(true, std::memory_order_release);
    do_set();
}

void NotificationFlag::reset()
{
    _state.store(false, std::memory_order_relaxed);
    do_reset();
}

bool NotificationFlag::take()
{
    // A plain load first: a flag found down stays down, and the exchange is a locked step.
    const bool raised_flag = _state.load(std::memory_order_acquire) &&
                             _state.exchange(false, std::memory_order_acq_rel);
    do_reset();
    return raised_flag;
}

}  // namespace mppi
