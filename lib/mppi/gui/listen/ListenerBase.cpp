/*
 * Passes a control's reservations and writes to the host under the parameter index, with the
 * caller's priority unchanged. The host and the parameter are set by separate calls: writing needs
 * the host and the index, while refreshing the display needs just a control and the parameter.
 */
#include "mppi/gui/listen/ListenerBase.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

void ListenerBase::associate_param(int index, NormalizedParamInterface& param)
{
    _param_index = index;
    _param_ptr   = &param;
}

void ListenerBase::update_display()
{
    if (has_ci() && _param_ptr != nullptr) { use_ci().set_val_auto(_param_ptr->get_val(), 1); }
}

bool ListenerBase::can_num_val_be_changed(int priority)
{
    // The short circuit also keeps a null host from being dereferenced.
    return !is_bound() || _host_ptr->is_param_free(_param_index, priority);
}

bool ListenerBase::reserve_num_val(int priority)
{
    return !is_bound() || _host_ptr->reserve_param(_param_index, priority);
}

void ListenerBase::release_num_val(int priority)
{
    if (is_bound()) { _host_ptr->release_param(_param_index, priority); }
}

double ListenerBase::change_num_val_user(double val, int priority)
{
    if (is_bound()) { _host_ptr->set_param(_param_index, float(val), priority); }
    return val;
}

}  // namespace mppi
