#pragma once

#include "mppi/malv/algo/MalvAlgoCfgInterface.h"

namespace mppi
{

// Morph time of a key hit, read afresh from the settings: the maximum time at velocity 0, down
// towards (1 - sensibility) of it for the hardest hits (velocity as MIDI velocity / 64).
inline float compute_morph_time(const MalvAlgoCfgInterface& cfg, float velo) noexcept
{
    const float max_time = cfg.get_max_morph_time();
    const float min_time = (1.f - cfg.get_sensibility()) * max_time;
    return min_time + (max_time - min_time) * ((2.f - velo) * 0.5f);
}

}  // namespace mppi
