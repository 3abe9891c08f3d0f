#pragma once

#include <cstdint>

namespace dsp
{

// Section numbers shared by the envelope generators, in the order they run.
struct AdsrSection
{
    enum Section : int32_t
    {
        Section_OFF = 0,
        Section_ATTACK,
        Section_DECAY,
        Section_SUSTAIN,
        Section_RELEASE,

        Section_NBR_ELT
    };
};

}  // namespace dsp
