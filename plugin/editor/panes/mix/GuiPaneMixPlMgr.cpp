/*
 * Turns fader values into picture opacity: the fader's manager calls set_mix, which sets one
 * picture's alpha and refreshes the layer.
 */
#include "editor/panes/mix/GuiPaneMixPlMgr.h"

#include "pengui/pic/PicLayer.h"

void GuiPaneMixPlMgr::set_mix(int pic, float alpha)
{
    if (_pl_ptr == nullptr) { return; }
    _pl_ptr->set_alpha(pic, alpha);
    update_disp();
}

void GuiPaneMixPlMgr::update_disp()
{
    if (_pl_ptr != nullptr) { _pl_ptr->refresh_display(); }
}

void GuiPaneMixMiscMgr::misc_change_num_val(double val, int)
{
    // The control's value is used directly as the opacity, with no curve in between.
    if (_pl_mgr_ptr != nullptr) { _pl_mgr_ptr->set_mix(_pic, float(val)); }
}
