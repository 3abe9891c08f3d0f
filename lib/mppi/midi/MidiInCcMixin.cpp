/*
 * Turns raw MIDI bytes into calls on the channel states, the MIDI client and the parameter
 * bindings. process_midi_bytes rebuilds messages and hands them to dispatch_chn_msg, which updates
 * the channel and routes control changes through process_control_change. There the channel state
 * gathers the halves of RPN and NRPN ids and values, and control_change_2_param gets the result.
 * The running status and the exclusive flag carry over between calls, so buffers must arrive in
 * stream order.
 */
#include "mppi/midi/MidiInCcMixin.h"

#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/midi/PersistentMidiSettings.h"

namespace mppi
{

// Without a manager there is no setting to ask, so the standard order applies.
int MidiInCcMixin::get_nrpn_compatibility() const
{
    const MidiMgr* mgr_ptr = use_midi_mgr();
    if (mgr_ptr == nullptr) { return PersistentMidiSettings::NrpnCompatibility_STANDARD; }
    return mgr_ptr->use_persistent_midi_settings().get_nrpn_compatibility();
}

int MidiInCcMixin::process_control_change(int chn, int cc, int value)
{
    MidiChannelState&      state      = use_channel(chn);
    MidiReceiverInterface* client_ptr = use_midi_client();
    // With controller 99 = 2 and 98 = 44, the standard order gives NRPN 2 * 128 + 44 = 300, the
    // old one 44 * 128 + 2 = 5634.
    const bool             std_flag =
        (get_nrpn_compatibility() != PersistentMidiSettings::NrpnCompatibility_OLD);

    switch (cc)
    {
    case 99: std_flag ? state.set_nrpn_id_msb(value) : state.set_nrpn_id_lsb(value); break;
    case 98: std_flag ? state.set_nrpn_id_lsb(value) : state.set_nrpn_id_msb(value); break;
    case 101: std_flag ? state.set_rpn_id_msb(value) : state.set_rpn_id_lsb(value); break;
    case 100: std_flag ? state.set_rpn_id_lsb(value) : state.set_rpn_id_msb(value); break;
    case 6: state.set_xrpn_msb(value); break;
    case 38: state.set_xrpn_lsb(value); break;
    default: break;
    }

    int ret = 0;
    // Each data entry byte reports at once, without waiting for its other half: 6 followed by 38
    // gives two events.
    if (cc == 6 || cc == 38)
    {
        long ctrl_id = 0;
        int  val     = 0;
        if (state.get_data_entry_type() == MidiChannelState::DataEntryType_RPN)
        {
            const int id = state.get_rpn_id();
            val          = state.get_rpn_val();
            if (client_ptr != nullptr) { ret = client_ptr->send_midi_rpn(chn, id, val); }
            ctrl_id = _ctrl_id_rpn + id;
        }
        else
        {
            const int id = state.get_nrpn_id();
            val          = state.get_nrpn_val();
            if (client_ptr != nullptr) { ret = client_ptr->send_midi_nrpn(chn, id, val); }
            ctrl_id = _ctrl_id_nrpn + id;
        }
        ret = control_change_2_param(ctrl_id, val);
    }
    else
    {
        if (client_ptr != nullptr) { ret = client_ptr->send_midi_cc(chn, cc, value); }
        // Controllers 98 to 101 only select a number, so they reach the client but no binding.
        // Others are scaled to 14 bits: controller 7 at 100 becomes id 458752, value 12800.
        if (cc < 98 || cc > 101) { ret = control_change_2_param(long(cc) * 65536, value * 128); }
    }
    return ret;
}

void MidiInCcMixin::process_midi_bytes(const uint8_t* data_ptr, long len)
{
    // Taken before the null test and the decoding, so a waiting range applies even to an empty
    // call.
    take_pending_pitch_bend_range();
    if (data_ptr == nullptr) { return; }
    int  data_arr[2] = {0, 0};
    int  nbr_data    = 0;
    long pos         = 0;
    while (pos < len)
    {
        const int b = data_ptr[pos];
        ++pos;
        if (b >= 0xF8) { continue; }  // real-time bytes may fall anywhere
        if (b >= 0x80)
        {
            nbr_data     = 0;
            _sys_ex_flag = (b == 0xF0);
            // System common messages cancel the running status; their data bytes are skipped.
            _running_status = (b < 0xF0) ? b : 0;
            continue;
        }
        if (_sys_ex_flag || _running_status == 0) { continue; }  // stray data byte

        data_arr[nbr_data] = b;
        ++nbr_data;
        const int kind   = _running_status >> 4;
        const int needed = (kind == 0xC || kind == 0xD) ? 1 : 2;
        if (nbr_data == needed)
        {
            dispatch_chn_msg(_running_status, data_arr[0], (needed == 2) ? data_arr[1] : 0);
            // The status stays, so 0x90 60 100 62 100 gives two note-ons.
            nbr_data = 0;
        }
    }
}

void MidiInCcMixin::dispatch_chn_msg(int status, int data1, int data2)
{
    const int         cmd   = status >> 4;
    const int         chn   = status & 15;
    MidiChannelState& state = use_channel(chn);
    switch (cmd)
    {
    case 8: state.midi_note_off(data1, data2); break;
    case 9:
        // A note-on with velocity 0 is a note-off in MIDI.
        if (data2 > 0) { state.midi_note_on(data1, data2, 0.f); }
        else { state.midi_note_off(data1, 0); }
        break;
    case 10: state.set_aftertouch(data1, data2); break;
    case 11: process_control_change(chn, data1, data2); break;
    case 12: state.set_program(data1); break;
    case 13: state.set_chn_pressure(data1); break;
    case 14: state.set_pitch_bend(data1, data2); break;
    default: break;
    }
    state.transmit_channel_command(cmd, data1, data2);
}

}  // namespace mppi
