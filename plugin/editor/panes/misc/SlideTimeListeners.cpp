/*
 * Couples a knob and a text box in both directions. A knob change is denormalized and printed into
 * the box, while a validated text is scanned into a normalized position and set on the knob as a
 * user edit. Both listeners go through the knob's parameter for the conversion, so text and
 * position use the same scale.
 */
#include "editor/panes/misc/SlideTimeListeners.h"

#include "editor/ZDMalvarinGui.h"

#include "mppi/gui/panel/TypedValFnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

double SlideTimeCtrlListener::change_num_val(double val, int priority)
{
    pengui::DefaultEventListener::change_num_val(val, priority);
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (param_ptr == nullptr || _tb_ptr == nullptr || use_gui() == nullptr) { return val; }
    const double nat = double(float(param_ptr->denormalize_val(float(val))));
    char         txt_0[MAX_TXT_LEN]{};
    param_ptr->print_val_nat(txt_0, MAX_TXT_LEN, nat);
    _tb_ptr->set_text(txt_0);
    use_gui()->change_time_unit();
    return val;
}

void SlideTimeTbListener::send_custom_event(long event, void*)
{
    if (event != pengui::TextBox::Event_VALIDATED || _knob_ptr == nullptr || !has_ci()) { return; }
    auto* tb_ptr    = dynamic_cast<pengui::TextBox*>(&use_ci());
    auto* knob_list = dynamic_cast<mppi::ListenerBase*>(_knob_ptr->get_listener());
    // The parameter is reached through the knob's own listener; a knob whose listener is no
    // ListenerBase, or has no parameter, ignores typed text.
    if (tb_ptr == nullptr || knob_list == nullptr || knob_list->use_param() == nullptr) { return; }
    const mppi::NormalizedParamInterface& param = *knob_list->use_param();
    float                                 pos   = 0;
    if (!mppi::scan_typed_norm_val(param, tb_ptr->get_text().c_str(), pos))
    {
        // Replaces whatever the failed scan left in pos.
        pos = param.get_val();
    }
    _knob_ptr->set_val_user(double(pos), PRIORITY);
}
