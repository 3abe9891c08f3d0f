/*
 * Implements the publishing step that the filters share, and the key filter's constructors.
 */
#include "mppi/midi/mod/MidiModFilter.h"

#include "mppi/mod/ModChannel.h"

namespace mppi
{

void MidiModFilter::publish(float val, int voice)
{
    // Value and voice are stored before the notification, so a channel reading the source finds
    // both updated.
    _src.set_val(val);
    _src.set_voice(voice);
    if (ModChannel* chn_ptr = _src.get_channel()) { chn_ptr->value_changed(); }
}

MidiModFilterKeys::MidiModFilterKeys() { _keys.all_notes_on(); }

MidiModFilterKeys::MidiModFilterKeys(const Keyboard& keys, int chn) : _keys(keys), _chn(chn) {}

}  // namespace mppi
