/*
 * Carries MIDI messages from the host's delivery thread to the audio thread and turns them into
 * channel states and parameter writes. push_back_midi_event fills the queue; process_pre empties
 * it at the start of a block, stamps the client and decodes each message. The connected flag is
 * not tested here: callers ask is_active before they push or drain.
 */
#include "mppi/mppi_rtas/RtasMacMidiIn.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/PluginCmdInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/MidiReceiverInterface.h"

namespace mppi
{

namespace
{
constexpr int PRIORITY_MIDI_CC = 125;
}

RtasMacMidiIn::RtasMacMidiIn() : _queue(QUEUE_SIZE) {}

int RtasMacMidiIn::connect()
{
    _connected_flag.store(true, std::memory_order_relaxed);
    return 0;
}

int RtasMacMidiIn::disconnect()
{
    _connected_flag.store(false, std::memory_order_relaxed);
    return 0;
}

bool RtasMacMidiIn::push_back_midi_event(int status, int data_1, int data_2,
                                         long time_stamp) noexcept
{
    return _queue.push(
        Event{int32_t(status), int32_t(data_1), int32_t(data_2), int32_t(time_stamp)});
}

void RtasMacMidiIn::process_pre()
{
    reset_time_stamp(0);
    take_pending_pitch_bend_range();
    MidiReceiverInterface* client_ptr = use_midi_client();
    Event                  e;
    // Popped before the client is looked at, so the queue empties even when nobody listens and old
    // messages cannot fill it.
    while (_queue.pop(e))
    {
        // Without a client, and for system messages, which decode to nothing, nothing is sent.
        if (client_ptr == nullptr || ((e._status >> 4) & 15) == 15) { continue; }
        client_ptr->set_time_stamp(e._time_stamp);
        process_midi_event(e._status, e._data_1, e._data_2);
    }
}

void RtasMacMidiIn::process_midi_event(int status, int data_1, int data_2)
{
    const int kind = (status >> 4) & 15;
    data_1 &= 0x7F;
    data_2 &= 0x7F;
    if (kind == 15) { return; }  // system messages are not for the synth
    // Status 0x93 has kind 9 and is dispatched whole, channel included; 0x53 has kind 5 and goes
    // raw to channel 3.
    if (kind >= 8)
    {
        dispatch_chn_msg(status & 0xFF, data_1, data_2);
        return;
    }
    // Not a status byte: nothing to decode, the raw command still goes on.
    use_channel(status & 15).transmit_channel_command(kind, data_1, data_2);
}

int RtasMacMidiIn::control_change_2_param(long ctrl_id, int value)
{
    MidiMgr* mgr_ptr = use_midi_mgr();
    if (mgr_ptr == nullptr) { return 0; }
    int   index = -1;
    float norm  = 0;
    mgr_ptr->autobind_cc_2_param(ctrl_id, value, index, norm);
    // The index stays -1 when the controller resolves to no parameter, and the message ends here.
    if (index < 0) { return 0; }
    DspInterface* dsp_ptr = use_dsp();
    if (dsp_ptr == nullptr) { return 0; }
    // With 100 parameters, index 99 is written as a parameter and index 100 goes out as a scalar
    // message.
    if (index < dsp_ptr->get_nbr_param())
    {
        if (PluginCmdInterface* cmd_ptr = mgr_ptr->use_plugin_cmd())
        {
            cmd_ptr->set_param_pi_and_host(index, norm, PRIORITY_MIDI_CC);
        }
    }
    else { dsp_ptr->send_scalar_msg(index, norm); }
    return 0;
}

}  // namespace mppi
