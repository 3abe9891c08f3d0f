/*
 * Presents the host's MIDI stream to the device selection as one input and forwards the traffic to
 * it. A scan adds one entry, and selecting that entry's id hands out a pointer to the member
 * input. Host packets then pass through push_back_packet and push_back_midi_event into the input's
 * queue, and process_pre drains it, both only while the input is connected. The output side and
 * the configure calls do nothing but log and answer 0.
 */
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"

#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/mppi_rtas/RtasLog.h"

namespace mppi
{

RtasMacMidiDevSelComp::RtasMacMidiDevSelComp()
{
    rtas_log::info("RtasMacMidiDevSelComp::ctor called");
}

int RtasMacMidiDevSelComp::init()
{
    rtas_log::info("RtasMacMidiDevSelComp::init begin");
    const int ret_val = _midi_in.init();
    rtas_log::info("RtasMacMidiDevSelComp::init end ret_val = %1%", ret_val);
    return ret_val;
}

void RtasMacMidiDevSelComp::set_midi_mgr(MidiMgr& mgr)
{
    rtas_log::info("RtasMacMidiDevSelComp::set_midi_mgr midi_mgr = %1%",
                   static_cast<const void*>(&mgr));
    _midi_in.set_midi_mgr(mgr);
}

void RtasMacMidiDevSelComp::process_pre()
{
    // While disconnected nothing is drained, so records still queued at that moment wait for the
    // next connect.
    if (_midi_in.is_active()) { _midi_in.process_pre(); }
}

void RtasMacMidiDevSelComp::push_back_midi_event(int status, int data_1, int data_2,
                                                 long time_stamp) noexcept
{
    if (_midi_in.is_active()) { _midi_in.push_back_midi_event(status, data_1, data_2, time_stamp); }
}

void RtasMacMidiDevSelComp::push_back_packet(const DirectMidiPacket& packet) noexcept
{
    if (packet.mLength == 0) { return; }
    int data_1 = 0;
    int data_2 = 0;
    // A packet 90 3C 64 gives data 60 and 100; C0 05 gives 5 and 0. A length other than 2 or 3
    // passes on the status with two zeros.
    if (packet.mLength == 2) { data_1 = packet.mData[1]; }
    else if (packet.mLength == 3)
    {
        data_1 = packet.mData[1];
        data_2 = packet.mData[2];
    }
    push_back_midi_event(packet.mData[0], data_1, data_2, long(packet.mTimestamp));
}

int RtasMacMidiDevSelComp::do_restore()
{
    rtas_log::info("RtasMacMidiDevSelComp::do_restore called");
    _midi_in.restore();
    return 0;
}

int RtasMacMidiDevSelComp::do_configure_dev_in(int)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_configure_dev_in called");
    return 0;
}

int RtasMacMidiDevSelComp::do_configure_dev_out(int)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_configure_dev_out called");
    return 0;
}

int RtasMacMidiDevSelComp::do_scan_dev_in(int)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_scan_dev_in begin");
    // Without a dispatcher the scan adds nothing and still answers 0.
    if (MidiDevSelDispatcher* disp_ptr = use_dispatcher())
    {
        disp_ptr->add_dev_in({DEV_NAME_IN, false});
    }
    rtas_log::info("RtasMacMidiDevSelComp::do_scan_dev_in end");
    return 0;
}

int RtasMacMidiDevSelComp::do_scan_dev_out(int)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_scan_dev_out called");
    return 0;
}

int RtasMacMidiDevSelComp::do_select_dev_in(int id, MidiInInterface*& device_ptr)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_select_dev_in called");
    // Any other id leaves device_ptr as the caller set it and also answers 0, so the pointer alone
    // tells whether a device was selected.
    if (id == get_start_id_in())
    {
        rtas_log::info("RtasMacMidiDevSelComp::do_select_dev_in selected");
        device_ptr = &_midi_in;
    }
    return 0;
}

int RtasMacMidiDevSelComp::do_select_dev_out(int, MidiOutInterface*&)
{
    rtas_log::info("RtasMacMidiDevSelComp::do_select_dev_out called");
    return 0;
}

// Removing does not disconnect: the selector disconnects its current input itself.
int RtasMacMidiDevSelComp::do_remove_dev_in()
{
    rtas_log::info("RtasMacMidiDevSelComp::do_remove_dev_in called");
    return 0;
}

int RtasMacMidiDevSelComp::do_remove_dev_out()
{
    rtas_log::info("RtasMacMidiDevSelComp::do_remove_dev_out called");
    return 0;
}

}  // namespace mppi
