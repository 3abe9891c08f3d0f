/*
 * Carries a typed value from a text box to the knob beside it, by way of their shared holder. The
 * text is read by the knob's parameter, normalised, limited to the range and converted to a knob
 * position.
 */
#include "mppi/malv/panel/MalvarinListenerTb.h"

#include "mppi/malv/panel/MalvarinParamMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

void MalvarinListenerTb::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event != pengui::TextBox::Event_VALIDATED || !has_ci()) { return; }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&use_ci());
    if (tb_ptr == nullptr || use_param_mgr() == nullptr) { return; }
    MalvarinListenerBase* knob_lsn_ptr = use_param_mgr()->use_ctrl_listener_ptr();
    if (knob_lsn_ptr == nullptr) { return; }
    const NormalizedParamInterface* param_ptr = knob_lsn_ptr->use_param();
    if (param_ptr == nullptr) { return; }

    bool         ok_flag = false;
    const double val     = param_ptr->scan_val(tb_ptr->get_text().c_str(), ok_flag);
    const double norm    = ok_flag ? double(param_ptr->normalize_val(val)) : 0.0;
    // "nan" or "inf" may scan; they never reach the parameter.
    if (ok_flag && std::isfinite(val) && std::isfinite(norm) && knob_lsn_ptr->has_ci())
    {
        // A value outside the range is moved to its nearest end, not refused: 1.3 becomes 1.0.
        // Infinity must be rejected before this, or it would pass as an end value.
        const double pos = knob_lsn_ptr->convert_norm_val_to_ctrl_pos(std::clamp(norm, 0.0, 1.0));
        pengui::ControlInterface& knob = knob_lsn_ptr->use_ci();
        knob.stop_user_action();
        knob.set_val_user(pos, USER_PRIORITY);
        return;
    }
    // Also reached when the knob has no control to move.
    char txt[TXT_LEN] = {};
    param_ptr->print_val(txt, TXT_LEN);
    tb_ptr->set_text(txt);
}

}  // namespace mppi
