/*
 * Encodes the editor's actions as three-byte channel messages, queues them in a lock-free ring and
 * decodes them again on the audio side. The push helpers all go through push_chn_msg(), which
 * checks the status and masks the data. drain() pops until the ring is empty and hands each
 * message to send(), which makes the typed call and then the raw one.
 */
#include "mppi/midi/queue/MidiGuiFifo.h"

#include "mppi/midi/MidiReceiverInterface.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

MidiGuiFifo::MidiGuiFifo() : _ring(_capacity + 1)  // one slot always stays free
{
}

bool MidiGuiFifo::push_chn_msg(int status, int data1, int data2) noexcept
{
    if (status < 0x80 || status > 0xEF) { return false; }
    Msg msg;
    msg._status = uint8_t(status);
    // Data is masked, not clamped: 128 would become 0, so callers bring values into range first.
    msg._data1  = uint8_t(data1 & 127);
    msg._data2  = uint8_t(data2 & 127);
    return _ring.push(msg);
}

bool MidiGuiFifo::push_note_on(int chn, int note, float velo) noexcept
{
    // lround() has no defined result for NaN or infinity, so these are refused before conversion.
    if (!std::isfinite(velo)) { return false; }
    // Velocity 0 would read as a note off.
    const int v = std::clamp(int(std::lround(velo * 64.f)), 1, 127);
    return push_chn_msg(0x90 | (chn & 15), note, v);
}

bool MidiGuiFifo::push_note_off(int chn, int note) noexcept
{
    return push_chn_msg(0x80 | (chn & 15), note, 64);
}

bool MidiGuiFifo::push_all_notes_off(int chn) noexcept
{
    return push_chn_msg(0xB0 | (chn & 15), 123, 0);
}

bool MidiGuiFifo::push_pitch_bend_pos(int chn, float pos) noexcept
{
    if (!std::isfinite(pos)) { return false; }
    // Position -1 gives 0 and 0 gives the centre, 8192; +1 would give 16384, which needs 15 bits,
    // so it is clamped to 16383.
    const int v = std::clamp(int(std::lround(pos * 8192.f)) + 8192, 0, 16383);
    return push_chn_msg(0xE0 | (chn & 15), v & 127, v >> 7);
}

bool MidiGuiFifo::push_mod_wheel(int chn, float val) noexcept
{
    if (!std::isfinite(val)) { return false; }
    const int  v  = std::clamp(int(std::lround(16384.f * val)), 0, 16383);
    const bool ok = push_chn_msg(0xB0 | (chn & 15), 1, v >> 7);
    // The push stands before ok so that the LSB is tried even if the MSB was dropped; the result
    // is true only if both were queued.
    return push_chn_msg(0xB0 | (chn & 15), 33, v & 127) && ok;
}

void MidiGuiFifo::set_pitch_bend_range(float semitones) noexcept
{
    if (std::isfinite(semitones)) { _bend_range.store(semitones, std::memory_order_relaxed); }
}

int MidiGuiFifo::drain(MidiReceiverInterface& receiver) noexcept
{
    int count = 0;
    Msg msg;
    while (_ring.pop(msg))
    {
        send(receiver, msg);
        ++count;
    }
    return count;
}

void MidiGuiFifo::send(MidiReceiverInterface& receiver, const Msg& msg) noexcept
{
    const int chn = msg._status & 15;
    const int cmd = msg._status >> 4;
    const int d1  = msg._data1;
    const int d2  = msg._data2;
    receiver.set_time_stamp(0);
    switch (cmd)
    {
    case 8: receiver.send_midi_note_off(chn, d1, float(d2) * MIDI_VELO_SCALE); break;
    case 9:
        // A note-on with velocity 0 is a note-off in MIDI; raw messages can still bring one here.
        if (d2 > 0)
        {
            receiver.send_midi_note_on(chn, d1, float(d1), 0.f, float(d2) * MIDI_VELO_SCALE, true);
        }
        else { receiver.send_midi_note_off(chn, d1, 0.f); }
        break;
    case 10: receiver.send_midi_velo(chn, d1, float(d2) * MIDI_VELO_SCALE); break;
    case 11: receiver.send_midi_cc(chn, d1, d2); break;
    case 12: receiver.send_midi_program_change(chn, d1); break;
    case 14:
    {
        // The range is read when draining, not when pushing. At range 2, data 0/0 gives -2
        // semitones, 8192 gives 0 and 16383 gives about 1.9998.
        const double bend = double(d2 * 128 + d1 - 8192) * double(get_pitch_bend_range()) / 8192.0;
        receiver.send_midi_pitch_bend(chn, float(bend));
        break;
    }
    default: break;  // channel pressure travels as the raw message only
    }
    receiver.send_midi_chn_cmd(chn, cmd, d1, d2);
}

}  // namespace mppi
