#pragma once

#include "basic/LockFreeRingFifo.h"

#include <atomic>
#include <cstdint>

namespace mppi
{

class MidiReceiverInterface;

// Carries the editor's keyboard, wheels and all-notes-off to the audio thread, which must be the
// only thread pushing into its time-stamped queue. One producer (the editor's thread), one
// consumer (the render call, before the host MIDI). A push onto a full ring drops the message.
class MidiGuiFifo
{
public:
    static constexpr int _capacity = 256;  // messages held at once

    struct Msg
    {
        uint8_t _status = 0;  // 0x80..0xEF: channel message with its channel
        uint8_t _data1  = 0;
        uint8_t _data2  = 0;
    };

    MidiGuiFifo();

    // [gui] Raw channel message; false when refused (not a channel status) or dropped (full).
    bool push_chn_msg(int status, int data1, int data2) noexcept;

    // [gui] The editor's own operations, as MIDI.
    bool push_note_on(int chn, int note, float velo) noexcept;  // velo = MIDI velocity / 64
    bool push_note_off(int chn, int note) noexcept;             // release velocity 64 (1.0)
    bool push_all_notes_off(int chn) noexcept;                  // control change 123, value 0
    bool push_pitch_bend_pos(int chn, float pos) noexcept;      // -1..1
    bool push_mod_wheel(int chn, float val) noexcept;           // 0..1, controllers 1 and 33

    // [gui] Range in semitones used to turn wheel positions into bends. Non-finite values are
    // ignored.
    void  set_pitch_bend_range(float semitones) noexcept;
    float get_pitch_bend_range() const noexcept
    {
        return _bend_range.load(std::memory_order_relaxed);
    }

    // [audio] Sends every pending message to the receiver with time stamp 0, each in its decoded
    // form followed by the raw channel message. Returns the number of messages sent.
    int drain(MidiReceiverInterface& receiver) noexcept;

private:
    void send(MidiReceiverInterface& receiver, const Msg& msg) noexcept;

    basic::LockFreeRingFifo<Msg> _ring;
    std::atomic<float>           _bend_range{2.f};
};

}  // namespace mppi
