/*
 * Turns key presses and releases into short pulses on the modulation source. Note events update
 * the set of held keys and publish where the trigger mode calls for it; touch() then ends the
 * pulse.
 */
#include "mppi/midi/mod/MidiModFilterTrigVelo.h"

#include "mppi/mod/ModChannel.h"

namespace mppi
{

int MidiModFilterTrigVelo::do_send_midi_note_on(int chn, int note, float, float, float velo, bool)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    // Must be read before hold_note() adds this key, or the legato test would never find an empty
    // keyboard.
    const bool trig_flag = (get_trig_mode() != TrigMode_LEGATO) || (_held.get_trig_count() == 0);
    _held.hold_note(note);
    _held.set_active_mono_note(note);
    if (trig_flag)
    {
        publish(velo, -1);
        _last_velo = velo;
    }
    return Result_USED;
}

int MidiModFilterTrigVelo::do_send_midi_note_off(int chn, int note, float)
{
    if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
    const int old_mono = _held.get_active_mono_note();
    _held.release_note(note);
    _held.set_active_mono_note(_held.find_highest_note_on());
    if (_held.get_trig_count() == 0) { publish(-1.f, -1); }
    else if (get_trig_mode() == TrigMode_RETRIG && _held.get_active_mono_note() != old_mono)
    {
        publish(_last_velo, -1);
    }
    return Result_USED;
}

int MidiModFilterTrigVelo::do_send_midi_chn_cmd(int, int cmd, int data1, int)
{
    if (is_all_off(cmd, data1))
    {
        _held.all_notes_off();
        publish(0.f, -1);
    }
    return Result_USED;
}

void MidiModFilterTrigVelo::touch()
{
    const ModSrc& src = use_src(0);
    // Publishes only when the source is not at rest, so idle sub-blocks do not notify the channel.
    if (src.get_val() != 0.f || src.get_voice() != -1) { publish(0.f, -1); }
}

}  // namespace mppi
