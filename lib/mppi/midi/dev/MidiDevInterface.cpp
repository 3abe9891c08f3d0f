/*
 * Gives a device its links by copying them from the manager, which must already hold them.
 */
#include "mppi/midi/dev/MidiDevInterface.h"

#include "mppi/midi/MidiMgr.h"

namespace mppi
{

void MidiDevInterface::set_midi_mgr(MidiMgr& mgr)
{
    set_links(&mgr, mgr.use_dsp(), mgr.use_midi_client());
}

}  // namespace mppi
