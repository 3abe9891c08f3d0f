/*
 * Tracks the accepted keys in a key state and publishes the pitch of the one that the mode
 * selects. Note events change the state first and then call update_source(), which reads it back,
 * so that order matters.
 */
#include "mppi/midi/mod/MidiModFilterPitch.h"

namespace mppi
{

void MidiModFilterPitch::update_source(int voice, bool zero_flag)
{
    int note = _key_state.get_cur_note_on();
    if (_mode == Mode_LOWEST) { note = _key_state.use_keyboard().find_lowest_note_on(); }
    else if (_mode == Mode_HIGHEST) { note = _key_state.use_keyboard().find_highest_note_on(); }

    if (note < 0)
    {
        if (!zero_flag) { return; }  // the previous value stays
        publish(0.f, voice);
        return;
    }
    // With the default zero key and factor, note 72 gives (72 - 60) / 48 = 0.25.
    publish(convert_note_to_mod(note), voice);
}

int MidiModFilterPitch::do_send_midi_note_on(int chn, int note, float, float, float, bool)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    _key_state.note_on(note);
    update_source(note, false);
    return Result_USED;
}

int MidiModFilterPitch::do_send_midi_note_off(int chn, int note, float)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    _key_state.note_off(note);
    if (get_mod_on_note_off()) { update_source(note, false); }
    return Result_USED;
}

int MidiModFilterPitch::do_send_midi_chn_cmd(int, int cmd, int data1, int)
{
    if (is_all_off(cmd, data1))
    {
        _key_state.all_notes_off();
        // Controller 120 publishes 0 when no note is found, while 123 leaves the last pitch in
        // place.
        update_source(-1, data1 == _cc_all_sound);
    }
    return Result_USED;
}

int MidiModFilterPitch::do_send_midi_reset()
{
    _key_state.all_notes_off();
    return Result_USED;
}

}  // namespace mppi
