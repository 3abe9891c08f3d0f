/*
 * Maps the pressure of each accepted key to a modulation value that carries the note number as its
 * voice.
 */
#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// Polyphonic key pressure, per note: pressure / 128.
class MidiModFilterAftertouch : public virtual MidiModFilterKeys, public MidiModFilterValue
{
public:
    MidiModFilterAftertouch() = default;
    MidiModFilterAftertouch(const Keyboard& keys, int chn) : MidiModFilterKeys(keys, chn) {}

protected:
    int do_send_midi_velo(int chn, int note, float value) override
    {
        if (!is_key_accepted(chn, note)) { return Result_IGNORED; }
        // Halving turns 64ths into 128ths: pressure 127 arrives as 1.984375 and is published as
        // 0.9921875.
        publish(value * 0.5f, note);  // value is pressure / 64
        return Result_USED;
    }
};

}  // namespace mppi
