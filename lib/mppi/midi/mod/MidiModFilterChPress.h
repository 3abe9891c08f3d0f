#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// Channel pressure of every channel: pressure / 128.
class MidiModFilterChPress : public MidiModFilterValue
{
protected:
    int do_send_midi_chn_cmd(int, int cmd, int data1, int) override
    {
        if (cmd != _cmd_chn_press) { return Result_IGNORED; }
        publish(float(data1) * 0.0078125f, -1);
        return Result_USED;
    }
};

}  // namespace mppi
