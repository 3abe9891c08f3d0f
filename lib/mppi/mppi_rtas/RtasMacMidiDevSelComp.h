#pragma once

#include "mppi/midi/dev/MidiDevSelCompInterface.h"
#include "mppi/mppi_rtas/RtasMacMidiIn.h"
#include "rtas/RtasTypes.h"

namespace mppi
{

class MidiMgr;

// The host's MIDI as the one input device of the device selection: "RTAS MIDI In interface",
// no output. It owns the input, which lives as long as it does. [main] unless marked.
class RtasMacMidiDevSelComp : public MidiDevSelCompInterface
{
public:
    static constexpr const char* DEV_NAME_IN = "RTAS MIDI In interface";

    RtasMacMidiDevSelComp();
    ~RtasMacMidiDevSelComp() override                              = default;
    RtasMacMidiDevSelComp(const RtasMacMidiDevSelComp&)            = delete;
    RtasMacMidiDevSelComp& operator=(const RtasMacMidiDevSelComp&) = delete;

    int  init() override;  // after set_midi_mgr, so the channel states have their client
    void set_midi_mgr(MidiMgr& mgr);

    RtasMacMidiIn&       use_midi_in() noexcept { return _midi_in; }
    const RtasMacMidiIn& use_midi_in() const noexcept { return _midi_in; }

    void process_pre();  // [audio]
    void process_post() {}
    void push_back_midi_event(int status, int data_1, int data_2,
                              long time_stamp) noexcept;  // [midi]
    // [midi] One host packet as one record: status, then the data bytes of a two- or three-byte
    // message (0 otherwise). An empty packet has no status and is ignored.
    void push_back_packet(const DirectMidiPacket& packet) noexcept;

protected:
    int do_restore() override;
    int do_configure_dev_in(int id) override;
    int do_configure_dev_out(int id) override;
    int do_scan_dev_in(int first) override;
    int do_scan_dev_out(int first) override;
    int do_select_dev_in(int id, MidiInInterface*& device_ptr) override;
    int do_select_dev_out(int id, MidiOutInterface*& device_ptr) override;
    int do_remove_dev_in() override;
    int do_remove_dev_out() override;

private:
    RtasMacMidiIn _midi_in;
};

}  // namespace mppi
