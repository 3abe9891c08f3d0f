#pragma once

#include "mppi/midi/MidiReceiverSyncInterface.h"

namespace mppi
{

class MidiModFilter;

// A synchronous receiver that holds MIDI modulation filters.
class MidiModFltContainerInterface : public virtual MidiReceiverSyncInterface
{
public:
    virtual int                  get_nbr_filter()            = 0;
    virtual const MidiModFilter* use_filter(int index) const = 0;
    virtual MidiModFilter*       use_filter(int index)       = 0;
};

}  // namespace mppi
