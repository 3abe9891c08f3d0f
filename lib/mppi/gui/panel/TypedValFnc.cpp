/*
 * Turns text typed into a box into a normalised value and moves the listener's control there.
 * Scanning comes first and changes nothing, so a refused text never reaches the control.
 */
#include "mppi/gui/panel/TypedValFnc.h"

#include "mppi/core/iface/WritePriority.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/menu/TextBox.h"

#include <cmath>

namespace mppi
{

bool scan_typed_norm_val(const NormalizedParamInterface& param, const char* txt_0,
                         float& norm_val) noexcept
{
    bool         ok_flag = false;
    const double nat_val = param.scan_val(txt_0, ok_flag);
    if (!ok_flag || !std::isfinite(nat_val)) { return false; }
    const float norm = param.normalize_val(nat_val);
    if (std::isnan(norm)) { return false; }
    // A norm of 1.3 becomes 1 and -0.2 becomes 0. NaN has to be refused before this line: it fails
    // both comparisons and would come through unclamped.
    norm_val = (norm < 0.f) ? 0.f : (norm > 1.f) ? 1.f : norm;
    return true;
}

bool apply_typed_val(pengui::TextBox& tb, pengui::DefaultEventListener& ctrl_listener,
                     const NormalizedParamInterface& param, bool restore_flag)
{
    float norm_val = 0.f;
    if (!scan_typed_norm_val(param, tb.get_text().c_str(), norm_val))
    {
        if (restore_flag)
        {
            char txt_0[128];
            param.print_val(txt_0, sizeof(txt_0));
            tb.set_text(txt_0);
        }
        return false;
    }
    // Without a control the result is false and the box keeps its text, even with restore_flag
    // set.
    if (!ctrl_listener.has_ci()) { return false; }
    const double              pos  = ctrl_listener.convert_norm_val_to_ctrl_pos(norm_val);
    pengui::ControlInterface& ctrl = ctrl_listener.use_ci();
    ctrl.stop_user_action();
    ctrl.set_val_user(pos, prio::USER_EDIT);
    return true;
}

}  // namespace mppi
