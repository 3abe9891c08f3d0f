// Host MIDI packets as the host's delivery hands them over: queued by the RTAS MIDI input and
// drained into the MIDI framework, with controllers bound to parameters in and past the range.
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"

#include "mppi/FakeDsp.h"
#include "mppi/FakeMidiDevices.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

struct Rig
{
    Rig()
    {
        sel.register_dev_list(comp);
        mgr.connect_obj(client, dsp, sel, cmd);
        comp.set_midi_mgr(mgr);
        mgr.init();
        sel.init();
        sel.select_default_dev(true, false);
        mgr.associate_param(3, 7, 0);
        mgr.associate_param(20, 8, 0);
    }

    mppi::MidiReceiverInterface client;
    tvx::test::FakeDsp          dsp{8};
    tvx::test::FakePluginCmd    cmd;
    mppi::RtasMacMidiDevSelComp comp;
    mppi::MidiDevSelDispatcher  sel;
    mppi::MidiMgr               mgr;
};

}  // namespace

// Each packet: a length byte (its low three bits give 0 to 7 message bytes), a time-stamp byte,
// then the message bytes. A length byte with its top bit set drains the queue first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    size_t     pos = 0;
    while (pos + 2 <= size)
    {
        const uint8_t head = data[pos];
        if ((head & 0x80) != 0) { rig.comp.process_pre(); }
        DirectMidiPacket p;
        p.mTimestamp     = data[pos + 1];
        const size_t len = std::min<size_t>(head & 7, size - pos - 2);
        p.mLength        = uint32_t(len);
        std::memcpy(p.mData, data + pos + 2, len);
        rig.comp.push_back_packet(p);
        pos += 2 + len;
    }
    rig.comp.process_pre();
    return 0;
}
