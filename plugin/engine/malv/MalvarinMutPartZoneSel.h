#pragma once

#include "mppi/malv/algo/MalvarinZoneInterface.h"

// The nine parts of the sound that the part-mutation keys select: both sample oscillators, the
// sub oscillator, the noise, the voice filter with the VCA, the oscillator mix with the mix
// matrix, then the four bands. The tempo, the portamento, the polyphony mode and the effect's
// global parameters belong to no zone. Stateless; [any].
class MalvarinMutPartZoneSel : public mppi::MalvarinZoneInterface
{
public:
    static constexpr int NBR_ZONES = 9;

protected:
    // Clears the set first; another zone number leaves it empty. Ranges past the end of the set
    // are cut to it.
    void do_get_zone(int zone, basic::Subset& param_set) const override;
};
