/*
 * Turns a change of the curve value into a picture: the base listener handles the value first,
 * then its denormalized, rounded form picks the one display layer left opaque.
 */
#include "editor/panes/midi/MPCCurveCtrlListener.h"

#include "basic/fnc.h"
#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/pic/PicLayer.h"

double MPCCurveCtrlListener::change_num_val(double val, int priority)
{
    val = pengui::DefaultEventListener::change_num_val(val, priority);
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (param_ptr != nullptr)
    {
        update_pic_array(basic::round_int(param_ptr->denormalize_val(float(val))));
    }
    return val;
}

void MPCCurveCtrlListener::update_pic_array(int curve)
{
    if (use_slot_mgr() == nullptr) { return; }
    auto* pl_ptr = dynamic_cast<pengui::PicLayer*>(use_slot_mgr()->use_disp_ctrl());
    if (pl_ptr == nullptr) { return; }
    // Rewriting the alpha of all layers means the one shown before needs no tracking.
    for (int k = 0; k < NBR_CURVES; ++k) { pl_ptr->set_alpha(k, (k == curve) ? 1.f : 0.f); }
    pl_ptr->refresh_display();
}
