#pragma once

#include "basic/LockFreeRingFifo.h"
#include "mppi/midi/MidiInCcMixin.h"

#include <atomic>
#include <cstdint>

namespace mppi
{

// The host's MIDI as an input device: the host's delivery thread queues messages, the render
// drains them into the channel states at the start of each block. The queue is the only link
// between the two threads: single producer, single consumer, no lock, no allocation after
// construction.
class RtasMacMidiIn : public MidiInCcMixin
{
public:
    struct Event
    {
        int32_t _status     = 0;
        int32_t _data_1     = 0;
        int32_t _data_2     = 0;
        int32_t _time_stamp = 0;
    };

    static constexpr long QUEUE_SIZE = 4000;  // records; one slot stays free

    RtasMacMidiIn();
    ~RtasMacMidiIn() override                      = default;
    RtasMacMidiIn(const RtasMacMidiIn&)            = delete;
    RtasMacMidiIn& operator=(const RtasMacMidiIn&) = delete;

    int  connect() override;     // [main]
    int  disconnect() override;  // [main]
    bool is_active() const noexcept { return _connected_flag.load(std::memory_order_relaxed); }

    // [midi] False when the queue is full and the record was dropped.
    bool push_back_midi_event(int status, int data_1, int data_2, long time_stamp) noexcept;
    // [audio] Every queued record to the MIDI client, each after its time stamp.
    void process_pre() override;
    void process_post() override {}

    // [audio] One message into the channel states; data bytes are masked to 7 bits.
    void process_midi_event(int status, int data_1, int data_2);
    // [audio] A resolved controller: a write of its bound parameter at priority 125, or a
    // scalar message for an index past the parameters.
    int control_change_2_param(long ctrl_id, int value) override;

protected:
    void do_reset_time_stamp(long) override {}

private:
    std::atomic<bool>              _connected_flag{false};
    basic::LockFreeRingFifo<Event> _queue;
};

}  // namespace mppi
