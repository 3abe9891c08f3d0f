/*
 * Carries values both ways: user changes leave through the command object, and update_display()
 * brings the parameter's value back to the control.
 */
#include "mppi/hp/HPListenerBase.h"

#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

double HPListenerBase::change_num_val_user(double val, int /*priority*/)
{
    // Index -1 means nothing is bound yet; val is returned either way.
    if (_cmd_ptr != nullptr && _param_index >= 0) { _cmd_ptr->set_param(_param_index, float(val)); }
    return val;
}

void HPListenerBase::associate_param(int index, NormalizedParamInterface& param)
{
    _param_index = index;
    _param_ptr   = &param;
}

void HPListenerBase::update_display()
{
    if (has_ci() && _param_ptr != nullptr) { use_ci().set_val_auto(_param_ptr->get_val(), 1); }
}

}  // namespace mppi
