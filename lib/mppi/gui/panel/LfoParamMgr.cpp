/*
 * Applies removal and unit changes through the base template's per-slot helpers, taking the text
 * boxes out in a second pass.
 */
#include "mppi/gui/panel/LfoParamMgr.h"

namespace mppi
{

void LfoParamMgr::deselect()
{
    for (int slot = 0; slot < NBR_SLOTS; ++slot) { remove_ctrl(slot); }
    // Skips just the text boxes; the controls are already out.
    if (!_show_tb_flag) { return; }
    for (int slot = 0; slot < NBR_SLOTS; ++slot) { remove_tbs(slot); }
}

void LfoParamMgr::change_time_unit(const TimeUnit& unit)
{
    change_time_unit_slot(unit, PER);
    change_time_unit_slot(unit, FADE_IN);
}

}  // namespace mppi
