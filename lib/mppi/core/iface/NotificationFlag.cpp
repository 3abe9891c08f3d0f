#include "mppi/core/iface/NotificationFlag.h"
#include "zel/conc/TakeFlag.h"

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
    // An exchange, not a store: the reads that follow must not pass the lowering, or a write
    // landing between them is read neither now nor, its flag lowered, at the next update.
    (void)_state.exchange(false, std::memory_order_acq_rel);
    do_reset();
}

bool NotificationFlag::take()
{
    const bool raised_flag = zel::conc::take_flag(_state, std::memory_order_acq_rel);
    do_reset();
    return raised_flag;
}

}  // namespace mppi
