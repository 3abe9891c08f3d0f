#pragma once

namespace mppi
{

// LFO module shape and sign of a waveform value 0..9: 5 and 6 are the saw and the half-cosine
// upside down. Unknown values give the sine.
struct LfoWfShape
{
    int   shape;
    float sign;
};

constexpr LfoWfShape lfo_wf_shape(int wf) noexcept
{
    switch (wf)
    {
    case 1: return {1, 1.f};
    case 2: return {2, 1.f};
    case 3: return {3, 1.f};
    case 4: return {4, 1.f};
    case 5: return {3, -1.f};
    case 6: return {4, -1.f};
    case 7: return {9, 1.f};
    case 8: return {6, 1.f};
    case 9: return {7, 1.f};
    default: return {0, 1.f};
    }
}

}  // namespace mppi
