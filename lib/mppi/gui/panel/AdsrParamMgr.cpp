/*
 * Fans panel-wide calls out to the base template's per-slot helpers: removal visits every slot, a
 * unit change just the four times.
 */
#include "mppi/gui/panel/AdsrParamMgr.h"

namespace mppi
{

void AdsrParamMgr::deselect()
{
    for (int slot = 0; slot < NBR_SLOTS; ++slot)
    {
        remove_ctrl(slot);
        remove_tbs(slot);
    }
}

void AdsrParamMgr::change_time_unit(const TimeUnit& unit)
{
    for (const ParamType type : {ATK, DCY, SUS_TIME, RLS}) { change_time_unit_slot(unit, type); }
}

}  // namespace mppi
