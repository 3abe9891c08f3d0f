#pragma once

#include "mppi/midi/MidiReceiverSyncInterface.h"

namespace mppi
{

// Lets the events of one channel, or of every channel (-1), travel on along a receiver chain:
// 1 lets an event pass, 2 ends its travel. Events without a channel always pass.
class MidiChannelFilter : public virtual MidiReceiverSyncInterface
{
public:
    void set_channel(int chn) { _chn = chn; }  // [audio]
    int  get_channel() const { return _chn; }

protected:
    int do_send_midi_note_on(int chn, int, float, float, float, bool) override { return pass(chn); }
    int do_send_midi_note_off(int chn, int, float) override { return pass(chn); }
    int do_send_midi_velo(int chn, int, float) override { return pass(chn); }
    int do_send_midi_pitch_bend(int chn, float) override { return pass(chn); }
    int do_send_midi_program_change(int chn, long) override { return pass(chn); }
    int do_send_midi_rpn(int chn, int, long) override { return pass(chn); }
    int do_send_midi_nrpn(int chn, int, long) override { return pass(chn); }
    int do_send_midi_cc(int chn, int, int) override { return pass(chn); }
    int do_send_midi_chn_cmd(int chn, int, int, int) override { return pass(chn); }

private:
    int pass(int chn) const { return (_chn < 0 || _chn == chn) ? Result_USED : Result_CONSUMED; }

    int _chn = -1;
};

}  // namespace mppi
