/*
 * Maps a single controller, on one channel or on all of them, to a modulation value not tied to a
 * note.
 */
#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// One 7-bit controller: value / 128.
class MidiModFilterCc7b : public virtual MidiModFilterValue
{
public:
    MidiModFilterCc7b(int cc, int chn) : _cc(cc), _chn(chn) {}

protected:
    int do_send_midi_cc(int chn, int number, int value) override
    {
        if (number != _cc || !is_chn_accepted(_chn, chn)) { return Result_IGNORED; }
        // The factor is 1 / 128, so controller value 127 gives 0.9921875.
        publish(float(value) * 0.0078125f, -1);
        return Result_USED;
    }

private:
    int _cc;
    int _chn;  // -1: every channel
};

}  // namespace mppi
