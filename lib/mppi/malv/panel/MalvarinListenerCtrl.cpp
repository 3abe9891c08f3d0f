/*
 * Passes knob changes through the default handling and prints the resulting value as text; a
 * display update goes the other way, from the parameter to the knob.
 */
#include "mppi/malv/panel/MalvarinListenerCtrl.h"

#include "mppi/malv/panel/MalvarinParamMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

double MalvarinListenerCtrl::change_num_val(double val, int priority)
{
    // The text is made from the value the default handling returns, not from the one passed in.
    const double ret = pengui::DefaultEventListener::change_num_val(val, priority);
    update_text(ret);
    return ret;
}

void MalvarinListenerCtrl::update_display()
{
    const NormalizedParamInterface* param_ptr = use_param();
    if (has_ci() && param_ptr != nullptr) { use_ci().set_val_auto(param_ptr->get_val(), 0); }
}

void MalvarinListenerCtrl::update_text(double val)
{
    const NormalizedParamInterface* param_ptr = use_param();
    MalvarinParamMgr*               mgr_ptr   = use_param_mgr();
    if (param_ptr == nullptr || mgr_ptr == nullptr || mgr_ptr->use_tb_val_ptr() == nullptr)
    {
        return;
    }
    char txt[TXT_LEN] = {};
    // The printer takes a natural value, so the normalised one is converted first.
    param_ptr->print_val_nat(txt, TXT_LEN, param_ptr->denormalize_val(float(val)));
    mgr_ptr->use_tb_val_ptr()->set_text(txt);
}

}  // namespace mppi
