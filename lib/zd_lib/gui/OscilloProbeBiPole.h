#pragma once

#include "zd_lib/gui/OscilloProbeBase.h"

namespace zd_lib
{

// Probe of a modulator's output in [-1, 1] with its signed amount: the trace is drawn around the
// middle in the direction in which the modulator moves the parameter (a negative amount mirrors
// it) and grows with the amount's size; amount 0 draws a flat middle line. Starts in the middle.
class OscilloProbeBiPole : public OscilloProbeBase
{
public:
    OscilloProbeBiPole() noexcept : OscilloProbeBase(0.5f) {}

    void tick(int nbr_spl, float val, float amount) override;  // [audio]

    // The scale of the trace for an amount of that size: 0 for 0, 1 for 1.
    static float compute_scale(float abs_amount) noexcept
    {
        return 1.1f - 0.11f / (0.1f + abs_amount);
    }

protected:
    // Upper edge first; both in [0, 1].
    void do_get_min_max(float& upper, float& lower) override;
};

}  // namespace zd_lib
