#pragma once

#include <cmath>

namespace dsp
{

// Second-order polynomial saturation with a pre-gain: (g - |x| NUM / DEN) x. Used in the
// band-pass feedback of the state-variable filter, where it bounds the resonance softly.
template <int NUM, int DEN> class WaveshaperPreGainPoly2
{
public:
    static float process_sample(float x, float gain) noexcept
    {
        return (gain - std::fabs(x) * (float(NUM) / float(DEN))) * x;
    }
};

}  // namespace dsp
