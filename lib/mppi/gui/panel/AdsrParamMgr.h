#pragma once

#include "mppi/gui/panel/ModPanelMgrTpl.h"

namespace mppi
{

// Panel of a main parameter's envelope: amount, the four times, sustain level and velocity.
class AdsrParamMgr : public ModPanelMgrTpl<8>
{
public:
    enum ParamType
    {
        AMT      = 0,
        SPARE    = 1,  // bound by no panel
        ATK      = 2,
        DCY      = 3,
        SUS_TIME = 4,
        SUS_LVL  = 5,
        RLS      = 6,
        VELO     = 7,

        NBR_PARAM_TYPE
    };

    bool has_mod() const noexcept { return get_index(AMT) >= 0; }

    // Shows every bound control and selects the amount.
    void select() override { select_slots(AMT); }
    // Takes out every slot's control and text boxes; the hub's current manager is the owner's.
    void deselect() override;
    // Reaches the listeners of the four time slots.
    void change_time_unit(const TimeUnit& unit);
    void change_time_unit_for_param(ParamType type, const TimeUnit& unit)
    {
        change_time_unit_slot(unit, type);
    }
};

}  // namespace mppi
