/*
 * Prints the sensitivity into the slot's text box after the base listener has handled the change.
 */
#include "editor/panes/midi/MPCSensCtrlListener.h"

#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

double MPCSensCtrlListener::change_num_val(double val, int priority)
{
    val = pengui::DefaultEventListener::change_num_val(val, priority);
    update_text(val);
    return val;
}

void MPCSensCtrlListener::update_text(double val)
{
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (use_slot_mgr() == nullptr || param_ptr == nullptr) { return; }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(use_slot_mgr()->use_disp_ctrl());
    if (tb_ptr == nullptr) { return; }
    char txt_0[128];
    // The text is made from the value passed in, not from the parameter's stored one, so it
    // matches the change being reported.
    param_ptr->print_val(txt_0, sizeof(txt_0), param_ptr->denormalize_val(float(val)));
    tb_ptr->set_text(txt_0);
}
