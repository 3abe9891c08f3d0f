// Host MIDI bytes and stored channel images into the sixteen-channel MIDI input.
#include "mppi/midi/MidiInCcMixin.h"
#include "mppi/midi/MidiReceiverInterface.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Runs one input through a fresh MIDI input twice: first as a stored channel image, then as live
// MIDI bytes, which so meet whatever state the image left. The subclass only gives the virtual
// methods empty or zero-returning bodies and links the receiver.
class FuzzMidiIn : public mppi::MidiInCcMixin
{
public:
    explicit FuzzMidiIn(mppi::MidiReceiverInterface& client) { set_links(nullptr, nullptr, &client); }
    int  connect() override { return 0; }
    int  disconnect() override { return 0; }
    void process_pre() override {}
    void process_post() override {}
    int  control_change_2_param(long, int) override { return 0; }

protected:
    void do_reset_time_stamp(long) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Declared before the input that is given its address, so it is destroyed after it.
    mppi::MidiReceiverInterface client;
    FuzzMidiIn                  in(client);
    if (in.init() != 0) { return 0; }
    in.read_from_memory(data, long(size));
    in.process_midi_bytes(data, long(size));
    return 0;
}
