#pragma once

#include "MidiMessages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace host
{

// One message to send to the plug-in, at its time in seconds from the start of the song: the
// form of a few messages given one by one (notes of a command line, tests).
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

// What a file holds for a host: its messages in time order (channel messages, and
// system-exclusive ones from 0xF0) and its tempo map. Before the map's first entry (and in a file
// without tempo events) the tempo is 120, the file format's default; a file counting time in
// SMPTE frames has no map.
struct MidiSong
{
    MidiMessages            messages;
    std::vector<TempoEvent> tempos;
};

class SmfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How a read goes besides the file.
struct SmfReadOptions
{
    // Called every SmfReader::STOP_CHECK_EVENTS events: a caller stops a long read by throwing
    // from it.
    std::function<void()> check_stop;
    // The memory the song may take: a file that needs more is refused before any of it is kept.
    size_t max_bytes = SIZE_MAX;
};

// Standard MIDI File reader, formats 0 and 1. Tempo changes of every track make one tempo map;
// channel messages and system-exclusive messages come out ordered by time (file order among
// equal times); other meta events only count for timing. A damaged file throws SmfError naming
// the fault; nothing is read past the end of the data.
//
// The file is walked twice: once to check it and count what it holds, then to take its messages
// from every track at once in time order, so nothing is sorted or copied afterwards. A song takes
// about get_song_bytes() of memory, 17 bytes a message.
class SmfReader
{
public:
    static MidiSong read_song(const uint8_t* data_ptr, size_t len, const SmfReadOptions& opt = {});
    // The messages one by one, for small files.
    static std::vector<MidiEvent> read(const uint8_t* data_ptr, size_t len);

    // What a song of these takes, about: its messages, the bytes of its long ones and its tempo
    // changes.
    static size_t get_song_bytes(size_t nbr_msg, size_t nbr_long_bytes, size_t nbr_tempo);

    // Longest delta time or length: four bytes of seven bits.
    static constexpr int    MAX_VLQ_BYTES     = 4;
    static constexpr size_t STOP_CHECK_EVENTS = size_t(1) << 14;
};

}  // namespace host
