#pragma once

#include "mppi/midi/dev/MidiDevInterface.h"
#include "mppi/midi/MidiReceiverInterface.h"

namespace mppi
{

// An output device: what it receives goes out as MIDI. This product has none.
class MidiOutInterface : public MidiDevInterface, public virtual MidiReceiverInterface
{
};

}  // namespace mppi
