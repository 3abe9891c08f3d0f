/*
 * Publishes the scaled velocity of the current note on each accepted note-on; releases update only
 * the key state and leave the source as it is.
 */
#pragma once

#include "mppi/voice/KeyboardState.h"
#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// Velocity of the current note, per note (voice = note).
class MidiModFilterVelo : public virtual MidiModFilterKeys, public MidiModFilterValue
{
public:
    MidiModFilterVelo() = default;
    // The key filter is a virtual base, so a class derived further must construct it itself; the
    // arguments passed here are then ignored.
    MidiModFilterVelo(const Keyboard& keys, int chn) : MidiModFilterKeys(keys, chn) {}

    void  set_factor(float factor) { _factor = factor; }
    float convert_velo_to_mod(float velo) const { return velo * _factor; }
    // Sends the stored velocity, whatever voice is given. A new factor takes effect here, at the
    // next publish.
    void  update_source(int voice) { publish(convert_velo_to_mod(_velo), voice); }

protected:
    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override;
    int do_send_midi_note_off(int chn, int note, float velo) override;
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;
    int do_send_midi_reset() override;

private:
    KeyboardState _key_state;
    float         _velo   = 0.f;  // of the current note
    float         _factor = 1.f;
};

}  // namespace mppi
