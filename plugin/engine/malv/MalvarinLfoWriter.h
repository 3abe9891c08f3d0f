#pragma once

namespace mppi
{
class DspInterface;
}

// One LFO the Malvarin LFO morphers act on: the host parameter of its depth and the one of its
// period.
struct MalvarinLfoData
{
    int _amp_param  = -1;  // normalised value moved by the amplitude changes
    int _freq_param = -1;  // natural value scaled by the frequency changes
};

// The two changes the LFO morphers make to the running program. Both go through the host at the
// morph priority, so they reach the DSP part, the editor and the host's automation like any other
// write. [audio] Nothing happens without a DSP part or a host, or for an id outside the registry.
class MalvarinLfoWriter
{
public:
    static constexpr int    PRIORITY = 180;  // as the preset morpher writes
    static constexpr double FREQ_MIN = 1.0 / 64;
    static constexpr double FREQ_MAX = 256;

    // Natural value times factor, limited to FREQ_MIN..FREQ_MAX.
    static void scale_freq(mppi::DspInterface* dsp_ptr, int freq_param, double factor);
    // Normalised value plus delta, limited to 0..1.
    static void shift_amp(mppi::DspInterface* dsp_ptr, int amp_param, float delta);
};
