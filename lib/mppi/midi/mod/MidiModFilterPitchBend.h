#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// Pitch wheel position as 14-bit value / 16384, from the raw channel message.
class MidiModFilterPitchBend : public MidiModFilterValue
{
public:
    explicit MidiModFilterPitchBend(int chn) : _chn(chn) {}

protected:
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override
    {
        if (cmd != _cmd_pitch_bend || !is_chn_accepted(_chn, chn)) { return Result_IGNORED; }
        publish(float(data2 * 128 + data1) * 6.1035156e-5f, -1);
        return Result_USED;
    }

private:
    int _chn;  // -1: every channel
};

}  // namespace mppi
