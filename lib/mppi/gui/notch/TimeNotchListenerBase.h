#pragma once

#include "mppi/gui/notch/TimeNotchFnc.h"
#include "mppi/malv/param/ParamMKbdTime.h"
#include "mppi/mod/ParamModTimeBase.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/BeatsParamFnc.h"
#include "mppi/units/TimeUnit.h"
#include "mppi/units/TimeUnitUpdatableInterface.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/menu/TextBox.h"

#include <type_traits>
#include <vector>

namespace mppi
{

// Parameter kind of a time knob whose table starts at 0 and that has no curve of its own: every
// such notch sits at 0.
class TimeNListenerTplNaturalizerDefault
{
};

// Knob position of a beat value for the parameter kind P, used when the table starts at 0 and
// cannot be spaced logarithmically: a kind with its own conversion (conv_d_to_n) uses it, the
// 0..256-beat envelope and morph times the inverse of their curve. Single precision, as the
// parameters store it.
template <typename P> struct TimeNotchNaturalizer
{
    static double conv(double beats)
    {
        if constexpr (requires { P::conv_d_to_n(beats); }) { return double(P::conv_d_to_n(beats)); }
        else if constexpr (std::is_same_v<P, TimeNListenerTplNaturalizerDefault>) { return 0.0; }
        else
        {
            static_assert(std::is_same_v<P, ParamMKbdTime<TimeUnit::BasicUnitType_BEATS>> ||
                              std::is_same_v<P, ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>>,
                          "no knob position for this parameter kind");
            return double(norm_from_beats_exp256(beats));
        }
    }
};

// Makes the time knob of listener L snap to a table of beat values while the unit is beats and
// turn freely otherwise; refreshes the knob and its unit text box when the unit or the tempo
// changes. The positions are computed once; the table must outlive the listener. The listener's
// control must be a pot (std::bad_cast otherwise). GUI thread only.
template <typename L, typename P>
class TimeNotchListenerBase : public virtual L, public virtual TimeUnitUpdatableInterface
{
public:
    TimeNotchListenerBase(const double notch_beats_ptr[], long nbr_notches)
        : _nbr_notches(nbr_notches), _notch_beats_ptr(notch_beats_ptr)
    {
        build_notch_pos(_notch_pos_arr, notch_beats_ptr, nbr_notches,
                        [this](double beats) { return beats_to_norm_pos(beats); });
    }

    // In [0, 1]; above the last entry or not a number gives 1.
    double beats_to_norm_pos(double beats) const
    {
        if (_nbr_notches > 0 && _notch_beats_ptr[0] > 0)
        {
            return notch_pos_log(beats, _notch_beats_ptr, _nbr_notches);
        }
        return clamp_notch_pos(TimeNotchNaturalizer<P>::conv(beats));
    }

    const std::vector<double>& use_notch_pos_arr() const noexcept { return _notch_pos_arr; }
    int                        get_cur_unit() const noexcept { return _follower.get_cur_unit(); }
    double                     get_cur_tempo() const noexcept { return _follower.get_cur_tempo(); }

protected:
    void do_change_time_unit(const TimeUnit& unit) override
    {
        _follower.follow(
            unit.get_unit(), unit.get_tempo(), dynamic_cast<pengui::PotInterface&>(this->use_ci()),
            _notch_pos_arr, [this] { this->update_display(); }, [this] { print_unit(); });
    }

private:
    void print_unit()
    {
        const auto* param_ptr = this->use_param();
        if (param_ptr == nullptr) { return; }
        char txt_0[128];
        param_ptr->get_unit(txt_0, sizeof(txt_0));
        this->use_unit_text_box().set_text(txt_0);
    }

    TimeNotchFollower   _follower;
    long                _nbr_notches     = 0;
    const double*       _notch_beats_ptr = nullptr;  // not owned
    std::vector<double> _notch_pos_arr;
};

}  // namespace mppi
