#include "SmfReader.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

namespace host
{

namespace
{

// Reads forward inside [pos, end); every step checks what is left.
class Cursor
{
public:
    Cursor(const uint8_t* data_ptr, size_t len, std::string where)
        : _data_ptr(data_ptr), _len(len), _where(std::move(where))
    {
    }

    bool   at_end() const noexcept { return _pos >= _len; }
    size_t get_pos() const noexcept { return _pos; }
    size_t get_left() const noexcept { return _len - _pos; }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw SmfError("MIDI file: " + what + " in " + _where + " at byte " + std::to_string(_pos));
    }

    uint8_t peek() const
    {
        if (at_end()) { fail("unexpected end of data"); }
        return _data_ptr[_pos];
    }
    uint8_t byte()
    {
        const uint8_t b = peek();
        ++_pos;
        return b;
    }
    uint32_t be(int nbr_bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < nbr_bytes; ++i) { v = (v << 8) | byte(); }
        return v;
    }
    uint32_t vlq()
    {
        uint32_t v = 0;
        for (int i = 0; i < SmfReader::MAX_VLQ_BYTES; ++i)
        {
            const uint8_t b = byte();
            v               = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) { return v; }
        }
        fail("variable-length number longer than 4 bytes");
    }
    const uint8_t* take(size_t n)
    {
        if (n > get_left()) { fail("length past the end of the data"); }
        const uint8_t* p = _data_ptr + _pos;
        _pos += n;
        return p;
    }

private:
    const uint8_t* _data_ptr;
    size_t         _len;
    size_t         _pos = 0;
    std::string    _where;
};

// Calls the caller's stop check every so many events.
class StopCheck
{
public:
    explicit StopCheck(const std::function<void()>& fnc) : _fnc(fnc) {}
    void count()
    {
        if (++_nbr_events % SmfReader::STOP_CHECK_EVENTS == 0 && _fnc) { _fnc(); }
    }

private:
    const std::function<void()>& _fnc;
    size_t                       _nbr_events = 0;
};

// A message or a tempo change of a track, at its tick.
struct Item
{
    enum class Kind
    {
        MESSAGE,
        TEMPO
    };
    Kind     kind = Kind::MESSAGE;
    uint64_t tick = 0;
    // A message's bytes: a head (a channel message whole, or the 0xF0 that starts a
    // system-exclusive one) and the rest, in the file.
    uint8_t        head[3]        = {};
    uint32_t       head_len       = 0;
    const uint8_t* rest_ptr       = nullptr;
    uint32_t       rest_len       = 0;
    uint32_t       us_per_quarter = 0;  // TEMPO

    size_t get_len() const noexcept { return size_t(head_len) + rest_len; }
};

int data_len_of(uint8_t status) noexcept
{
    switch (status & 0xF0u)
    {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

// One track's messages and tempo changes in file order; other meta events only move the time.
class TrackReader
{
public:
    TrackReader(const uint8_t* data_ptr, size_t len, uint32_t number)
        : _c(data_ptr, len, "track " + std::to_string(number))
    {
    }

    // The next message or tempo change; false once the end-of-track event is passed. Throws
    // SmfError.
    bool next(Item& it, StopCheck& stop)
    {
        while (!_end_flag)
        {
            stop.count();
            if (_c.at_end()) { _c.fail("track without end-of-track event"); }
            _tick += _c.vlq();
            uint8_t status = _c.peek();
            if (status < 0x80)
            {
                if (_running_status == 0) { _c.fail("data byte without status"); }
                status = _running_status;
            }
            else { _c.byte(); }
            it.tick = _tick;

            if (status < 0xF0)
            {
                _running_status = status;
                it.kind         = Item::Kind::MESSAGE;
                it.head[0]      = status;
                it.head_len     = 1;
                it.rest_len     = 0;
                for (int i = 0; i < data_len_of(status); ++i)
                {
                    const uint8_t d = _c.byte();
                    if (d >= 0x80) { _c.fail("status byte where a data byte belongs"); }
                    it.head[it.head_len++] = d;
                }
                return true;
            }
            if (status == 0xF0 || status == 0xF7)
            {
                _running_status    = 0;
                const uint32_t len = _c.vlq();
                it.kind            = Item::Kind::MESSAGE;
                it.head[0]         = 0xF0;
                it.head_len = (status == 0xF0) ? 1 : 0;  // 0xF7 escapes carry their bytes raw
                it.rest_ptr = _c.take(len);
                it.rest_len = len;
                if (it.get_len() > 0) { return true; }
                continue;
            }
            if (status == 0xFF)
            {
                _running_status     = 0;
                const uint8_t  type = _c.byte();
                const uint32_t len  = _c.vlq();
                const uint8_t* p    = _c.take(len);
                if (type == 0x51)
                {
                    if (len != 3) { _c.fail("tempo event of length " + std::to_string(len)); }
                    const uint32_t us = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                    if (us == 0) { _c.fail("tempo of 0 microseconds per quarter note"); }
                    it.kind           = Item::Kind::TEMPO;
                    it.us_per_quarter = us;
                    return true;
                }
                if (type == 0x2F) { _end_flag = true; }
                continue;
            }
            _c.fail("system message that a file cannot hold");
        }
        return false;
    }

private:
    Cursor   _c;
    uint64_t _tick           = 0;
    uint8_t  _running_status = 0;
    bool     _end_flag       = false;
};

struct TrackSpan
{
    const uint8_t* data_ptr;
    uint32_t       len;
};

// Ticks to seconds as the messages come in time order: the tempo changes met so far make the
// segment the next tick falls in.
class Clock
{
public:
    Clock(uint32_t division, bool smpte_flag, double sec_per_tick_fx, MidiSong& song)
        : _division(division), _smpte_flag(smpte_flag), _sec_per_tick_fx(sec_per_tick_fx),
          _song(song)
    {
    }

    double time_of(uint64_t tick) const noexcept
    {
        if (_smpte_flag) { return double(tick) * _sec_per_tick_fx; }
        return _seg_time + double(tick - _seg_tick) * _us_per_qn / (double(_division) * 1e6);
    }

    // A tempo change at tick, which comes after every message before it; an SMPTE file keeps
    // none.
    void change(uint64_t tick, uint32_t us_per_quarter)
    {
        if (_smpte_flag) { return; }
        _seg_time  = time_of(tick);
        _seg_tick  = tick;
        _us_per_qn = us_per_quarter;
        // Several changes at one time: the last one holds.
        const TempoEvent te{_seg_time, 60e6 / double(_us_per_qn)};
        if (!_song.tempos.empty() && _song.tempos.back().time_s == te.time_s)
        {
            _song.tempos.back() = te;
        }
        else { _song.tempos.push_back(te); }
    }

private:
    uint32_t  _division;
    bool      _smpte_flag;
    double    _sec_per_tick_fx;
    MidiSong& _song;
    uint64_t  _seg_tick  = 0;       // start of the current tempo segment
    double    _seg_time  = 0;       // its time in seconds
    uint32_t  _us_per_qn = 500000;  // 120 beats per minute until the first tempo event
};

// Every track's messages and tempo changes in time order, file order among equal ticks: the
// track whose next event comes first gives it.
void take_in_order(const std::vector<TrackSpan>& tracks, Clock& clock, StopCheck& stop,
                   MidiMessages& messages)
{
    std::vector<TrackReader> readers;
    std::vector<Item>        heads(tracks.size());
    std::vector<uint32_t>    heap;  // tracks with an event left, the earliest on top
    readers.reserve(tracks.size());
    for (uint32_t i = 0; i < uint32_t(tracks.size()); ++i)
    {
        readers.emplace_back(tracks[i].data_ptr, tracks[i].len, i + 1);
        if (readers[i].next(heads[i], stop)) { heap.push_back(i); }
    }
    const auto later = [&heads](uint32_t a, uint32_t b)
    { return (heads[a].tick != heads[b].tick) ? heads[a].tick > heads[b].tick : a > b; };
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty())
    {
        std::pop_heap(heap.begin(), heap.end(), later);
        const uint32_t i  = heap.back();
        const Item&    it = heads[i];
        if (it.kind == Item::Kind::TEMPO) { clock.change(it.tick, it.us_per_quarter); }
        else
        {
            messages.add(clock.time_of(it.tick), it.head, it.head_len, it.rest_ptr, it.rest_len);
        }
        if (readers[i].next(heads[i], stop)) { std::push_heap(heap.begin(), heap.end(), later); }
        else { heap.pop_back(); }
    }
}

// Whole megabytes, rounded up or down.
std::string megabytes(size_t bytes, bool up_flag)
{
    constexpr size_t MB = size_t(1) << 20;
    return std::to_string(bytes / MB + ((up_flag && bytes % MB != 0) ? 1 : 0));
}

}  // namespace

size_t SmfReader::get_song_bytes(size_t nbr_msg, size_t nbr_long_bytes, size_t nbr_tempo)
{
    // A message's 16 bytes and its share of the block it lies in.
    return nbr_msg * 17 + nbr_long_bytes + nbr_tempo * sizeof(TempoEvent);
}

std::vector<MidiEvent> SmfReader::read(const uint8_t* data_ptr, size_t len)
{
    const MidiSong         song = read_song(data_ptr, len);
    std::vector<MidiEvent> events;
    events.reserve(song.messages.size());
    for (size_t i = 0; i < song.messages.size(); ++i)
    {
        const MidiMessage& m = song.messages[i];
        const uint8_t*     p = song.messages.bytes_of(m);
        events.push_back(MidiEvent{m.time_s, std::vector<uint8_t>(p, p + m.len)});
    }
    return events;
}

MidiSong SmfReader::read_song(const uint8_t* data_ptr, size_t len, const SmfReadOptions& opt)
{
    if (data_ptr == nullptr) { len = 0; }
    Cursor file(data_ptr, len, "file");
    if (len < 8 || std::string(reinterpret_cast<const char*>(data_ptr), 4) != "MThd")
    {
        file.fail("no MThd header");
    }
    file.take(4);
    const uint32_t hdr_len = file.be(4);
    if (hdr_len < 6) { file.fail("header shorter than 6 bytes"); }
    Cursor         hdr(file.take(hdr_len), hdr_len, "header");
    const uint32_t format     = hdr.be(2);
    const uint32_t nbr_tracks = hdr.be(2);
    const uint32_t division   = hdr.be(2);
    if (format > 1) { file.fail("format " + std::to_string(format) + " is not supported"); }
    if (nbr_tracks == 0) { file.fail("no track"); }
    if (format == 0 && nbr_tracks != 1) { file.fail("format 0 with more than one track"); }

    // First walk: every fault found, in file order, and what the song will hold counted.
    StopCheck              stop(opt.check_stop);
    std::vector<TrackSpan> tracks;
    size_t                 nbr_msg        = 0;
    size_t                 nbr_long_bytes = 0;
    size_t                 nbr_tempo      = 0;
    while (tracks.size() < nbr_tracks)
    {
        stop.count();
        if (file.get_left() < 8)
        {
            file.fail("missing track " + std::to_string(tracks.size() + 1));
        }
        const uint8_t* id_ptr    = file.take(4);
        const uint32_t chunk_len = file.be(4);
        const uint8_t* body_ptr  = file.take(chunk_len);
        if (std::string(reinterpret_cast<const char*>(id_ptr), 4) != "MTrk") { continue; }
        tracks.push_back(TrackSpan{body_ptr, chunk_len});
        TrackReader track(body_ptr, chunk_len, uint32_t(tracks.size()));
        Item        it;
        while (track.next(it, stop))
        {
            if (it.kind == Item::Kind::TEMPO) { ++nbr_tempo; }
            else
            {
                ++nbr_msg;
                nbr_long_bytes += (it.get_len() > MidiMessage::IN_PLACE) ? it.get_len() : 0;
            }
        }
    }

    // Ticks to seconds: a tempo map for quarter-note divisions, a fixed rate for SMPTE ones.
    const bool smpte_flag      = (division & 0x8000u) != 0;
    double     sec_per_tick_fx = 0;
    if (smpte_flag)
    {
        const int fps             = 256 - int((division >> 8) & 0xFFu);
        const int ticks_per_frame = int(division & 0xFFu);
        if (fps <= 0 || ticks_per_frame == 0) { file.fail("bad SMPTE division"); }
        const double frame_rate = (fps == 29) ? 30000.0 / 1001.0 : double(fps);
        sec_per_tick_fx         = 1.0 / (frame_rate * ticks_per_frame);
    }
    else if (division == 0) { file.fail("division of 0 ticks per quarter note"); }

    if (nbr_long_bytes > UINT32_MAX)
    {
        throw SmfError("MIDI file: system-exclusive messages of more than 4 GB");
    }
    const size_t need = get_song_bytes(nbr_msg, nbr_long_bytes, smpte_flag ? 0 : nbr_tempo);
    if (need > opt.max_bytes)
    {
        throw SmfError("MIDI file: its " + std::to_string(nbr_msg) + " messages would take " +
                       megabytes(need, true) + " MB of memory, more than the " +
                       megabytes(opt.max_bytes, false) + " MB available");
    }
    // Second walk: the song, in time order. Memory that runs out on the way is given back before
    // the error is told.
    try
    {
        MidiSong song;
        song.messages.reserve_long_bytes(nbr_long_bytes);
        song.tempos.reserve(smpte_flag ? 0 : nbr_tempo);
        Clock clock(division, smpte_flag, sec_per_tick_fx, song);
        take_in_order(tracks, clock, stop, song.messages);
        return song;
    }
    catch (const std::bad_alloc&)
    {
        throw SmfError("MIDI file: not enough memory for its " + std::to_string(nbr_msg) +
                       " messages (" + megabytes(need, true) + " MB)");
    }
}

}  // namespace host
