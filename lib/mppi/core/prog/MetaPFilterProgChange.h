#pragma once

#include "mppi/midi/MidiReceiverSyncInterface.h"

namespace mppi
{

class MetaPLoaderReqInterface;

// In the DSP part's MIDI chain: a program change on any channel becomes a meta-patch load
// request and goes no further. Other events pass untouched. [audio]
class MetaPFilterProgChange : public MidiReceiverSyncInterface
{
public:
    void set_requester(MetaPLoaderReqInterface& req) noexcept { _req_ptr = &req; }

protected:
    int do_send_midi_program_change(int chn, long program) override;

private:
    MetaPLoaderReqInterface* _req_ptr = nullptr;  // not owned
};

}  // namespace mppi
