#pragma once

#include "zd_lib/gui/OscilloProbeBase.h"

namespace zd_lib
{

// Probe of a parameter's normalised value: value 1 at the top of the scope, 0 at the bottom,
// values outside [0, 1] at the edge. Starts as a parameter at 0 (a line at the bottom).
class OscilloProbeOnePole : public OscilloProbeBase
{
public:
    OscilloProbeOnePole() noexcept : OscilloProbeBase(1.f) {}

    void tick(int nbr_spl, float val, float amount) override;  // [audio]

protected:
    // Upper edge first: the smaller screen value.
    void do_get_min_max(float& upper, float& lower) override;
};

}  // namespace zd_lib
