#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// One-sub-block trigger pulse: the velocity on a trigger, -1 when the last key is released.
// Modes: 0 every press triggers; 1 only a press while no key is held; 2 every press, and a
// release that lets an older held key sound again retriggers.
class MidiModFilterTrigVelo : public virtual MidiModFilterKeys, public MidiModFilterTrigBase
{
public:
    enum TrigMode
    {
        TrigMode_EVERY  = 0,
        TrigMode_LEGATO = 1,
        TrigMode_RETRIG = 2
    };

    MidiModFilterTrigVelo() = default;
    MidiModFilterTrigVelo(const Keyboard& keys, int chn) : MidiModFilterKeys(keys, chn) {}

    void touch() override;  // [audio] after every sub-block

protected:
    void do_set_trig_mode(int /*mode*/) override {}
    int  do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                              bool trig) override;
    int  do_send_midi_note_off(int chn, int note, float velo) override;
    int  do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;

private:
    Keyboard _held;
    float    _last_velo = 0.f;
};

}  // namespace mppi
