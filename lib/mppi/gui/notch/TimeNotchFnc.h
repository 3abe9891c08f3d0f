#pragma once

#include <cstddef>
#include <vector>

namespace mppi
{

// Knob positions of the time knobs that snap to musical values while the unit is beats.

// Clamps a computed position to [0, 1]; a position that is not a number becomes 1.
double clamp_notch_pos(double x) noexcept;

// Position of beats on a table spaced logarithmically from its first entry t0 to its last tn:
// ln(beats / t0) / ln(tn / t0), clamped. A one-entry table puts its notch at 1.
double notch_pos_log(double beats, const double table_ptr[], long nbr_notches) noexcept;

// Resizes pos_arr to the table and fills it with pos_fnc of each entry.
template <typename F>
void build_notch_pos(std::vector<double>& pos_arr, const double table_ptr[], long nbr_notches,
                     F pos_fnc)
{
    pos_arr.assign(std::size_t(nbr_notches > 0 ? nbr_notches : 0), 0.0);
    for (long i = 0; i < nbr_notches; ++i) { pos_arr[std::size_t(i)] = pos_fnc(table_ptr[i]); }
}

// The unit and tempo a time knob last followed; both unset until the first change, which thus
// always applies. On a unit change the drag stops, the knob gets the notches in beats and loses
// them otherwise, then refresh() moves it to its parameter and unit_changed() runs. A tempo change
// refreshes the knob again unless it is in beats, where it does not depend on the tempo.
class TimeNotchFollower
{
public:
    template <typename Pot, typename R, typename U>
    void follow(int unit, double tempo, Pot& pot, std::vector<double>& notch_pos_arr, R refresh,
                U unit_changed)
    {
        if (unit != _cur_unit)
        {
            pot.stop_user_action();
            _cur_unit = unit;
            if (unit == BEATS) { pot.set_notch_list(notch_pos_arr); }
            else { pot.remove_notch_list(); }
            refresh();
            unit_changed();
        }
        if (tempo == _cur_tempo) { return; }
        if (_cur_unit != BEATS)
        {
            pot.stop_user_action();
            refresh();
        }
        _cur_tempo = tempo;
    }

    int    get_cur_unit() const noexcept { return _cur_unit; }
    double get_cur_tempo() const noexcept { return _cur_tempo; }

private:
    static constexpr int BEATS = 1;  // TimeUnit::UnitType_BEATS

    int    _cur_unit  = -1;
    double _cur_tempo = -1.0;
};

}  // namespace mppi
