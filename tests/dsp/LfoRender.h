#pragma once

#include <vector>

namespace tvx::test
{

// Output of an LFO (a shape or a module) after each of nbr_blocks ticks of len samples.
template <typename LFO> std::vector<float> render_lfo(LFO& lfo, int nbr_blocks, long len)
{
    std::vector<float> res;
    res.reserve(nbr_blocks);
    for (int i = 0; i < nbr_blocks; ++i)
    {
        lfo.tick(len);
        res.push_back(lfo.get_val());
    }
    return res;
}

}  // namespace tvx::test
