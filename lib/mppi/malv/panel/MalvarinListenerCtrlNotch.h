#pragma once

#include "mppi/gui/notch/TimeNotchListenerBase.h"
#include "mppi/malv/panel/MalvarinListenerCtrl.h"
#include "mppi/malv/panel/MalvarinParamMgr.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

// The morph-time knob's listener: a Malvarin knob listener that snaps to a table of beat values
// while the unit is beats and writes the unit into the holder's unit text box. Without a holder
// or a unit box, the unit text goes nowhere. Editor thread only.
template <typename L, typename P>
class MalvarinListenerCtrlNotch : public TimeNotchListenerBase<L, P>
{
public:
    // The table (beats) must outlive the listener.
    MalvarinListenerCtrlNotch(const double notch_beats_ptr[], long nbr_notches)
        : TimeNotchListenerBase<L, P>(notch_beats_ptr, nbr_notches)
    {
    }

protected:
    pengui::TextBox& do_use_unit_text_box() override
    {
        MalvarinParamMgr* mgr_ptr = this->use_param_mgr();
        pengui::TextBox*  tb_ptr  = (mgr_ptr != nullptr) ? mgr_ptr->use_tb_unit_ptr() : nullptr;
        return (tb_ptr != nullptr) ? *tb_ptr : _no_unit_tb;
    }

private:
    pengui::TextBox _no_unit_tb;  // shown nowhere
};

}  // namespace mppi
