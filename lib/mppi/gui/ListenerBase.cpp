/*
 * Links one control to one parameter: update_display() carries the parameter's value to the
 * control, change_num_val_user() carries the user's move to the host.
 */
#include "mppi/gui/ListenerBase.h"

#include "mppi/core/HostGuiInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ControlInterface.h"

namespace mppi
{

void ListenerBase::associate_param(int index, NormalizedParamInterface& param)
{
    _param_index = index;
    _param_ptr   = &param;
}

void ListenerBase::update_display()
{
    pengui::ControlInterface* ctrl_ptr = use_ci();
    if (ctrl_ptr != nullptr && _param_ptr != nullptr)
    {
        ctrl_ptr->set_val_auto(_param_ptr->get_val(), 1);
    }
}

double ListenerBase::change_num_val_user(double val, int priority)
{
    // A negative index sends nothing; the control still gets its value back unchanged.
    if (_host_ptr != nullptr && _param_index >= 0)
    {
        _host_ptr->set_param(_param_index, float(val), priority);
    }
    return val;
}

}  // namespace mppi
