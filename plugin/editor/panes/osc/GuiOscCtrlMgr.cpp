/*
 * Keeps a bit mask of the pots to draw faded. The setters change bits in it and redraw through
 * update_display, and PbkModeMgr feeds it from the oscillator's playback mode.
 */
#include "editor/panes/osc/GuiOscCtrlMgr.h"

void GuiOscCtrlMgr::init(pengui::PotInterface& slave_coarse, pengui::PotInterface& slave_fine,
                         pengui::PotInterface& master_coarse, pengui::PotInterface& master_fine,
                         pengui::PotInterface& sync_speed, pengui::PotInterface& sync_pos,
                         pengui::PotInterface& link_pitch, pengui::PotInterface& link_speed,
                         pengui::PotInterface& auto_gain) noexcept
{
    // The order must follow CtrlOffset, since bit n fades the nth pot given here.
    _pots.set_pots({&slave_coarse, &slave_fine, &master_coarse, &master_fine, &sync_speed,
                    &sync_pos, &link_pitch, &link_speed, &auto_gain});
    _mask = 0;
}

void GuiOscCtrlMgr::set_ctrl_transparent(CtrlOffset offset, bool flag)
{
    set_ctrl_transparent(int(1u << offset), flag);
}

void GuiOscCtrlMgr::set_ctrl_transparent(int mask, bool flag)
{
    Pots::set_bits(_mask, uint32_t(mask), flag);
    update_display();
}

void GuiOscCtrlMgr::set_all_ctrl_transparent(bool flag)
{
    set_ctrl_transparent(int(ALL_MASK), flag);
}

void GuiOscCtrlMgr::update_display() { _pots.show(_mask); }

void PbkModeMgr::misc_change_num_val(double val, int)
{
    if (_ctrl_mgr_ptr == nullptr) { return; }
    // "Normal" playback: the sync knobs have no effect.
    _ctrl_mgr_ptr->set_ctrl_transparent(_mask, val < 0.5);
}
