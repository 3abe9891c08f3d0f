#pragma once

#include "dsp/filter/OnePoleS.h"

namespace dsp
{

// First-order shelf on the s-plane designer. Owners set _level, _f0 and _sample_freq, then call
// one of the make_ functions. A shelf of level 0 is a first-order low-pass (high shelf) or
// high-pass (low shelf), which is how the DC blockers use it.
class Shelf : public OnePoleS
{
public:
    Shelf() noexcept;

    void make_low_shelf() noexcept;   // (level + s) / (1 + s): level below f0, 1 above
    void make_high_shelf() noexcept;  // (1 + level s) / (1 + s): 1 below f0, level above

    float _level = 0.f;  // linear gain of the shelf
};

}  // namespace dsp
