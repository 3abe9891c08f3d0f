/*
 * Flips and clamps each value while gathering, so the span is read back unchanged.
 */
#include "zd_lib/gui/OscilloProbeOnePole.h"

namespace zd_lib
{

void OscilloProbeOnePole::tick(int, float val, float) { gather(clamp_unit(1.f - val)); }

void OscilloProbeOnePole::do_get_min_max(float& upper, float& lower)
{
    upper = get_min();
    lower = get_max();
}

}  // namespace zd_lib
