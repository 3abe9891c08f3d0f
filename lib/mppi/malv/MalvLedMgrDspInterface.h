#pragma once

#include "mppi/malv/MalvLedMgrInterface.h"

namespace mppi
{

// The key LEDs as the algorithms drive them, on the audio thread. Fades are linear from the levels
// shown at their start; morphs are ignored while the LEDs are inactive.
class MalvLedMgrDspInterface : public MalvLedMgrInterface
{
public:
    virtual int  init()                                                 = 0;  // [main] 0
    virtual void restore()                                              = 0;  // [main]
    virtual void morph_to(int key, float sec)                           = 0;  // key alone lit
    virtual void morph_to(const LedValue val_arr[], float sec, int nbr) = 0;  // listed levels
    // Back to the levels the previous fade started from.
    virtual void morph_back(float sec)              = 0;
    virtual void stop()                             = 0;  // the levels stay where they are
    virtual void reset(int key)                     = 0;  // all dark, then key lit if key >= 0
    virtual void set_sample_freq(float sample_freq) = 0;
    virtual void tick(int nbr_spl)                  = 0;
};

}  // namespace mppi
