#pragma once

#include "dsp/lfo/LfoApprox.h"
#include "dsp/lfo/LfoOscPhased.h"

#include <cmath>

namespace dsp
{

// The five periodic shapes differ only in the value they read off the phase.
template <typename SHAPE> class LfoOscPeriodic final : public LfoOscPhased
{
protected:
    float do_get_val() const noexcept override { return SHAPE::get_val(_phase); }
    // The steps in one loop, without a call each.
    void do_tick_repeat(long nbr_spl, long count) noexcept override
    {
        advance_phase_repeat(nbr_spl, count);
    }
};

struct LfoShapeSin
{
    static float get_val(double p) noexcept { return lfo_sin(p); }
};

// +1 at phase 0, -1 at 0.5.
struct LfoShapeTriangle
{
    static float get_val(double p) noexcept
    {
        return std::fabs(static_cast<float>(4.0 * p - 2.0)) - 1.0f;
    }
};

// -1 at phase 0, rising to +1.
struct LfoShapeSaw
{
    static float get_val(double p) noexcept { return static_cast<float>(2.0 * p - 1.0); }
};

// +1 for the first half; exactly 0.5 already gives -1.
struct LfoShapeSquare
{
    static float get_val(double p) noexcept { return (p < 0.5) ? 1.0f : -1.0f; }
};

// S-curve from -1 through 0 at 0.5 towards +1, then a jump back.
struct LfoShapeHalfCos
{
    static float get_val(double p) noexcept { return lfo_neg_cos_half(p); }
};

using LfoOscSin      = LfoOscPeriodic<LfoShapeSin>;
using LfoOscTriangle = LfoOscPeriodic<LfoShapeTriangle>;
using LfoOscSaw      = LfoOscPeriodic<LfoShapeSaw>;
using LfoOscSquare   = LfoOscPeriodic<LfoShapeSquare>;
using LfoOscHalfCos  = LfoOscPeriodic<LfoShapeHalfCos>;

}  // namespace dsp
