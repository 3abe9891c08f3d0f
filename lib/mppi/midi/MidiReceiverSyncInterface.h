#pragma once

#include "mppi/midi/MidiReceiverInterface.h"

namespace mppi
{

// Receiver called by the audio block loop at the event's sample position, hence never given a
// time stamp.
class MidiReceiverSyncInterface : public virtual MidiReceiverInterface
{
public:
    ~MidiReceiverSyncInterface() override = default;
};

}  // namespace mppi
