/*
 * Shows a pot as dimmed when its bit is set in either of two masks, so ending the strip's
 * inactivity leaves the content reasons in force.
 */
#include "editor/panes/fx/GuiBandCtrlMgr.h"

void GuiBandCtrlMgr::init(pengui::PotInterface& dly_fader, pengui::PotInterface& cutoff,
                          pengui::PotInterface& reso, pengui::PotInterface& fatness,
                          pengui::PotInterface& dist_gain, pengui::PotInterface& dist_type,
                          pengui::PotInterface& dist_density, pengui::PotInterface& gain,
                          pengui::PotInterface& pan) noexcept
{
    // This order must match CtrlOffset, because set_ctrl_transparent uses the offset as bit
    // number: CtrlOffset_DIST_TYPE is 5, so its bit is 32.
    _pots.set_pots(
        {&dly_fader, &cutoff, &reso, &fatness, &dist_gain, &dist_type, &dist_density, &gain, &pan});
    _transparent_mask = 0;
    _inactive_mask    = 0;
}

void GuiBandCtrlMgr::set_ctrl_transparent(CtrlOffset offset, bool flag)
{
    Pots::set_bits(_transparent_mask, 1u << offset, flag);
    update_display();
}

void GuiBandCtrlMgr::set_activity(bool active_flag)
{
    _inactive_mask = active_flag ? 0 : INACTIVE_MASK;
    update_display();
}

void GuiBandCtrlMgr::update_display() { _pots.show(_transparent_mask | _inactive_mask); }
