#pragma once

#include "mppi/gui/panel/ModPanelMgrTpl.h"

namespace mppi
{

// Panel of a main parameter's LFO: period, depth, waveform, sample and hold, smoothing, resync
// and fade-in, and two spare slots.
class LfoParamMgr : public ModPanelMgrTpl<9>
{
public:
    enum ParamType
    {
        PER     = 0,
        DEPTH   = 1,
        WF      = 2,
        SH      = 3,
        SMOOTH  = 4,
        RESYNC  = 5,
        FADE_IN = 6,
        SPARE_1 = 7,
        SPARE_2 = 8,

        NBR_PARAM_TYPE
    };

    // Off: deselect leaves the text boxes in place.
    void show_text_boxes_on_select(bool flag) noexcept { _show_tb_flag = flag; }
    bool has_mod() const noexcept { return get_index(PER) >= 0 || get_index(DEPTH) >= 0; }

    // Shows every bound control and selects the period.
    void select() override { select_slots(PER); }
    // Takes out every control, then, with the switch on, every text box.
    void deselect() override;
    // Reaches the listeners of the period and the fade-in.
    void change_time_unit(const TimeUnit& unit);
    void change_time_unit_sub_param(const TimeUnit& unit, ParamType type)
    {
        change_time_unit_slot(unit, type);
    }

private:
    bool _show_tb_flag = true;
};

}  // namespace mppi
