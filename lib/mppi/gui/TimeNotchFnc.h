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

}  // namespace mppi
