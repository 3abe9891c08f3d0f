/*
 * Turns validated text into a move of the preset button: the bound parameter scans and normalizes
 * the text, and the button's listener converts the result to a control position. Text that cannot
 * be used is overwritten with the parameter's current value.
 */
#include "editor/panes/midi/MPCPresetTbListener.h"

#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

#include <algorithm>
#include <cmath>

void MPCPresetTbListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event != pengui::TextBox::Event_VALIDATED || _ctrl_listener_ptr == nullptr || !has_ci())
    {
        return;
    }
    auto*                                 tb_ptr    = dynamic_cast<pengui::TextBox*>(&use_ci());
    const mppi::NormalizedParamInterface* param_ptr = _ctrl_listener_ptr->use_param();
    if (tb_ptr == nullptr || param_ptr == nullptr) { return; }

    bool         ok_flag = false;
    const double val     = param_ptr->scan_val(tb_ptr->get_text().c_str(), ok_flag);
    const double norm    = ok_flag ? double(param_ptr->normalize_val(val)) : 0.0;
    // Finiteness is tested before the clamp, because std::clamp lets NaN through and would turn an
    // infinity into an end position.
    if (ok_flag && std::isfinite(norm) && _ctrl_listener_ptr->has_ci())
    {
        const double pos =
            _ctrl_listener_ptr->convert_norm_val_to_ctrl_pos(std::clamp(norm, 0.0, 1.0));
        pengui::ControlInterface& button = _ctrl_listener_ptr->use_ci();
        button.stop_user_action();
        button.set_val_user(pos, USER_PRIORITY);
        return;
    }
    char txt_0[128];
    param_ptr->print_val(txt_0, sizeof(txt_0));
    tb_ptr->set_text(txt_0);
}
