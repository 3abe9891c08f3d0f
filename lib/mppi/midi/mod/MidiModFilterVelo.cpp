#include "mppi/midi/mod/MidiModFilterVelo.h"

namespace mppi
{

int MidiModFilterVelo::do_send_midi_note_on(int chn, int note, float, float, float velo, bool trig)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    if (trig) { _key_state.note_on(note); }
    // A note that is not the current one (a re-struck held key) repeats the current velocity.
    if (note == _key_state.get_cur_note_on()) { _velo = velo; }
    update_source(note);
    return Result_USED;
}

int MidiModFilterVelo::do_send_midi_note_off(int chn, int note, float)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    _key_state.note_off(note);
    return Result_USED;
}

int MidiModFilterVelo::do_send_midi_chn_cmd(int, int cmd, int data1, int)
{
    if (is_all_off(cmd, data1)) { _key_state.all_notes_off(); }
    return Result_USED;
}

int MidiModFilterVelo::do_send_midi_reset()
{
    _key_state.all_notes_off();
    return Result_USED;
}

}  // namespace mppi
