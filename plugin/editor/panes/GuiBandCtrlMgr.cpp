/*
 * Fades the pots of a band strip from two independent bit masks, one set pot by pot and one for
 * the whole band. Either change redraws the pots through update_display, which dereferences the
 * stored pointers, so init has to come first.
 */
#include "editor/panes/GuiBandCtrlMgr.h"

#include "pengui/ctrl/PotInterface.h"

void GuiBandCtrlMgr::init(pengui::PotInterface& dly_fader, pengui::PotInterface& cutoff,
                          pengui::PotInterface& reso, pengui::PotInterface& fatness,
                          pengui::PotInterface& dist_gain, pengui::PotInterface& dist_type,
                          pengui::PotInterface& dist_density, pengui::PotInterface& gain,
                          pengui::PotInterface& pan) noexcept
{
    // The order must follow CtrlOffset, whose value serves as both array index and mask bit.
    pengui::PotInterface* const arr[CtrlOffset_NBR_ELT] = {
        &dly_fader, &cutoff, &reso, &fatness, &dist_gain, &dist_type, &dist_density, &gain, &pan};
    for (int k = 0; k < CtrlOffset_NBR_ELT; ++k) { _pot_ptr_arr[k] = arr[k]; }
    _transparent_mask = 0;
    _inactive_mask    = 0;
}

void GuiBandCtrlMgr::set_ctrl_transparent(CtrlOffset offset, bool flag)
{
    const uint32_t bit = 1u << offset;
    if (flag) { _transparent_mask |= bit; }
    else { _transparent_mask &= ~bit; }
    update_display();
}

void GuiBandCtrlMgr::set_activity(bool active_flag)
{
    // Individual fades stay in their own mask and so survive a switch to inactive and back.
    _inactive_mask = active_flag ? 0 : INACTIVE_MASK;
    update_display();
}

void GuiBandCtrlMgr::update_display()
{
    const uint32_t dimmed = _transparent_mask | _inactive_mask;
    for (int k = 0; k < CtrlOffset_NBR_ELT; ++k)
    {
        pengui::PotInterface& pot = *_pot_ptr_arr[k];
        pot.set_transparency(((dimmed >> k) & 1u) != 0 ? DIMMED : 1.0f);
        pot.refresh_display();
    }
}
