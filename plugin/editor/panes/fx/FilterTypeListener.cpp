/*
 * Passes filter-type changes to the base listeners, then updates what depends on them. User and
 * automation changes are copied to the selector, while change_num_val dims the resonance and
 * fatness knobs. Each knob has its own flag, so the band manager is called only when that knob's
 * state changes.
 */
#include "editor/panes/fx/FilterTypeListener.h"

#include "editor/panes/fx/GuiBandCtrlMgr.h"
#include "zd_lib/gui/FilterTypeCtrl.h"

#include <cmath>

double FilterTypeListener::change_num_val(double val, int priority)
{
    val = mppi::MainParamCtrlListener::change_num_val(val, priority);
    update_pot(val);
    return val;
}

double FilterTypeListener::change_num_val_user(double val, int priority)
{
    val = mppi::ListenerBase::change_num_val_user(val, priority);
    if (_ctrl_ptr != nullptr) { _ctrl_ptr->set_val(float(val)); }
    return val;
}

double FilterTypeListener::change_num_val_auto(double val, int priority)
{
    val = pengui::DefaultEventListener::change_num_val_auto(val, priority);
    if (_ctrl_ptr != nullptr) { _ctrl_ptr->set_val(float(val)); }
    return val;
}

void FilterTypeListener::update_pot(double val)
{
    // Rounds the normalised value to the nearest of the 30 types, 0 to 29: 0.35 gives 10.15, then
    // 10 after rounding, which dims resonance but not fatness.
    const int type = int(std::floor(29 * val + 0.5));
    update_res_pot(type);
    update_fat_pot(type);
}

void FilterTypeListener::update_res_pot(int type)
{
    // "LP STD 6dB", "HP STD 6dB" and "Ring Mod" have no resonance.
    const bool dim = (type == 3 || type == 10 || type == 29);
    if (dim == _res_dimmed_flag) { return; }
    _res_dimmed_flag = dim;
    if (_mgr_ptr != nullptr) { _mgr_ptr->set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_RESO, dim); }
}

void FilterTypeListener::update_fat_pot(int type)
{
    // The notches have no fatness.
    const bool dim = (type == 24 || type == 25);
    if (dim == _fat_dimmed_flag) { return; }
    _fat_dimmed_flag = dim;
    if (_mgr_ptr != nullptr) { _mgr_ptr->set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_FATNESS, dim); }
}
