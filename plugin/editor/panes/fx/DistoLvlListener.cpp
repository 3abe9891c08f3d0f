/*
 * Forwards gain values to the base listener and dims or restores the distortion type and density
 * knobs only when the returned value crosses OFF_THRESHOLD; a value equal to the threshold counts
 * as off.
 */
#include "editor/panes/fx/DistoLvlListener.h"

#include "editor/panes/fx/GuiBandCtrlMgr.h"

double DistoLvlListener::change_num_val(double val, int priority)
{
    val            = mppi::MainParamCtrlListener::change_num_val(val, priority);
    const bool off = (val <= OFF_THRESHOLD);
    if (off == _gain_off_flag) { return val; }
    _gain_off_flag = off;
    if (_mgr_ptr == nullptr) { return val; }
    _mgr_ptr->set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DIST_TYPE, off);
    _mgr_ptr->set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DIST_DENSITY, off);
    return val;
}
