#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace host
{

// One message to send to the plug-in, at its time in seconds from the start of the song.
struct MidiEvent
{
    double               time_s = 0;
    std::vector<uint8_t> bytes;  // a channel message, or a system-exclusive message from 0xF0
};

// A tempo from its time on, in quarter notes per minute.
struct TempoEvent
{
    double time_s = 0;
    double bpm    = 120;
};

// What a file holds for a host: its messages and its tempo map. Before the map's first entry (and
// in a file without tempo events) the tempo is 120, the file format's default; a file counting
// time in SMPTE frames has no map.
struct MidiSong
{
    std::vector<MidiEvent>  events;
    std::vector<TempoEvent> tempos;
};

class SmfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Standard MIDI File reader, formats 0 and 1. Tempo changes of every track make one tempo map;
// channel messages and system-exclusive messages come out ordered by time (file order among
// equal times); other meta events only count for timing. A damaged file throws SmfError naming
// the fault; nothing is read past the end of the data.
class SmfReader
{
public:
    static std::vector<MidiEvent> read(const uint8_t* data_ptr, size_t len);
    static MidiSong               read_song(const uint8_t* data_ptr, size_t len);

    // Longest delta time or length: four bytes of seven bits.
    static constexpr int MAX_VLQ_BYTES = 4;
};

}  // namespace host
