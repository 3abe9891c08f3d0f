#pragma once

#include "mppi/gui/listen/NumParamListener.h"
#include "mppi/gui/notch/TimeNotchFnc.h"

#include <vector>

namespace mppi
{

class TimeUnit;

// Listener of the LFO period knob of a numeric parameter panel: prints the period, optionally
// followed by a blank and the unit, into the panel's LFO period text box, and while the unit is
// beats lays the table's notches over the knob. The knob must be a pot. GUI thread only.
class LfoPerCtrlListener : public NumParamListener
{
public:
    // The table (beats, ascending) must outlive the listener.
    LfoPerCtrlListener(const double notch_beats_ptr[], long nbr_notches);

    void activate_unit_display(bool flag) noexcept { _unit_display_flag = flag; }
    void activate_space_before_unit(bool flag) noexcept { _space_before_unit_flag = flag; }
    bool is_unit_display_active() const noexcept { return _unit_display_flag; }

    double                     beats_to_norm_pos(double beats) const noexcept;
    void                       build_notch_list();
    const std::vector<double>& use_notch_pos_arr() const noexcept { return _notch_pos_arr; }
    int                        get_cur_unit() const noexcept { return _follower.get_cur_unit(); }
    double                     get_cur_tempo() const noexcept { return _follower.get_cur_tempo(); }

    // Reprints the period text box; the side manager is not told. Returns val unchanged.
    double       change_num_val(double val, int priority) override;
    virtual void change_time_unit(const TimeUnit& unit);

private:
    bool                _unit_display_flag      = false;
    bool                _space_before_unit_flag = true;
    TimeNotchFollower   _follower;
    long                _nbr_notches     = 0;
    const double*       _notch_beats_ptr = nullptr;  // not owned
    std::vector<double> _notch_pos_arr;
};

}  // namespace mppi
