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

    // Longest delta time or length: four bytes of seven bits.
    static constexpr int MAX_VLQ_BYTES = 4;
};

}  // namespace host
