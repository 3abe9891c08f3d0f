#pragma once

#include "mppi/midi/MidiInChn.h"

#include <cstdint>

namespace mppi
{

// Decodes control changes, RPN and NRPN into events and into controller ids for parameter
// binding, and raw MIDI bytes into channel-state calls. Runs on the thread that processes host
// MIDI (the audio thread); allocates nothing.
class MidiInCcMixin : public MidiInChn
{
public:
    static constexpr long _ctrl_id_nrpn = 99L * 65536;
    static constexpr long _ctrl_id_rpn  = 101L * 65536;

    int process_control_change(int chn, int cc, int value);

    // Decodes complete channel messages from raw bytes, keeping the running status between calls.
    // System common and exclusive messages are skipped and cancel the running status; real-time
    // bytes are skipped anywhere; data bytes without a status and an incomplete message at the
    // end are dropped. Never reads past len.
    void process_midi_bytes(const uint8_t* data_ptr, long len);
    void reset_running_status() { _running_status = 0; }

    // value is 14-bit, 0..16383.
    virtual int control_change_2_param(long ctrl_id, int value) = 0;

protected:
    // 1 = standard order of controllers 98 to 101, 0 = the older order with MSB and LSB swapped.
    int get_nrpn_compatibility() const;
    // One channel message (status 0x80 to 0xEF) into its channel state, then passed on raw.
    void dispatch_chn_msg(int status, int data1, int data2);

private:
    int  _running_status = 0;      // 0x80..0xEF, 0 for none
    bool _sys_ex_flag    = false;  // inside a system-exclusive message
};

}  // namespace mppi
