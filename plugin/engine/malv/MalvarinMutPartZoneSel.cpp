#include "engine/malv/MalvarinMutPartZoneSel.h"

#include "basic/Subset.h"

#include <algorithm>

namespace
{

struct Range
{
    long _first;
    long _nbr;
};

// At most two ranges per zone; an unused one has no element.
constexpr Range zone_table[MalvarinMutPartZoneSel::NBR_ZONES][2] = {
    {{1, 232}, {0, 0}},       // both sample oscillators
    {{262, 57}, {0, 0}},      // sub oscillator
    {{319, 43}, {0, 0}},      // noise
    {{233, 29}, {390, 14}},   // voice filter and VCA
    {{362, 28}, {406, 224}},  // oscillator spread and balance, mix matrix
    {{652, 141}, {0, 0}},     // band 1
    {{793, 141}, {0, 0}},     // band 2
    {{934, 141}, {0, 0}},     // band 3
    {{1075, 141}, {0, 0}},    // band 4
};

}  // namespace

void MalvarinMutPartZoneSel::do_get_zone(int zone, basic::Subset& param_set) const
{
    param_set.deactivate_all();
    if (zone < 0 || zone >= NBR_ZONES) { return; }
    // The set does not check its indices.
    const long nbr_elt = param_set.get_nbr_elt();
    for (const Range& range : zone_table[zone])
    {
        const long nbr = std::min(range._nbr, nbr_elt - range._first);
        if (nbr > 0) { param_set.activate_range(range._first, nbr); }
    }
}
