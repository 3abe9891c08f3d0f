#include "SmfReader.h"

#include <algorithm>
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

struct TickEvent
{
    uint64_t             tick;
    size_t               order;
    std::vector<uint8_t> bytes;
};

struct TempoChange
{
    uint64_t tick;
    size_t   order;
    uint32_t us_per_quarter;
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

void read_track(Cursor& c, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos,
                size_t& order)
{
    uint64_t tick           = 0;
    uint8_t  running_status = 0;
    bool     end_flag       = false;
    while (!c.at_end() && !end_flag)
    {
        tick += c.vlq();
        uint8_t status = c.peek();
        if (status < 0x80)
        {
            if (running_status == 0) { c.fail("data byte without status"); }
            status = running_status;
        }
        else { c.byte(); }

        if (status < 0xF0)
        {
            running_status = status;
            std::vector<uint8_t> msg{status};
            for (int i = 0; i < data_len_of(status); ++i)
            {
                const uint8_t d = c.byte();
                if (d >= 0x80) { c.fail("status byte where a data byte belongs"); }
                msg.push_back(d);
            }
            events.push_back(TickEvent{tick, order++, std::move(msg)});
        }
        else if (status == 0xF0 || status == 0xF7)
        {
            running_status           = 0;
            const uint32_t       len = c.vlq();
            const uint8_t*       p   = c.take(len);
            std::vector<uint8_t> msg;
            if (status == 0xF0) { msg.push_back(0xF0); }  // 0xF7 escapes carry their bytes raw
            msg.insert(msg.end(), p, p + len);
            if (!msg.empty()) { events.push_back(TickEvent{tick, order++, std::move(msg)}); }
        }
        else if (status == 0xFF)
        {
            running_status      = 0;
            const uint8_t  type = c.byte();
            const uint32_t len  = c.vlq();
            const uint8_t* p    = c.take(len);
            if (type == 0x51)
            {
                if (len != 3) { c.fail("tempo event of length " + std::to_string(len)); }
                const uint32_t us = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                if (us == 0) { c.fail("tempo of 0 microseconds per quarter note"); }
                tempos.push_back(TempoChange{tick, order++, us});
            }
            else if (type == 0x2F) { end_flag = true; }
        }
        else { c.fail("system message that a file cannot hold"); }
    }
    if (!end_flag) { c.fail("track without end-of-track event"); }
}

}  // namespace

std::vector<MidiEvent> SmfReader::read(const uint8_t* data_ptr, size_t len)
{
    return read_song(data_ptr, len).events;
}

MidiSong SmfReader::read_song(const uint8_t* data_ptr, size_t len)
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

    std::vector<TickEvent>   events;
    std::vector<TempoChange> tempos;
    size_t                   order       = 0;
    uint32_t                 track_count = 0;
    while (track_count < nbr_tracks)
    {
        if (file.get_left() < 8) { file.fail("missing track " + std::to_string(track_count + 1)); }
        const uint8_t* id_ptr    = file.take(4);
        const uint32_t chunk_len = file.be(4);
        const uint8_t* body_ptr  = file.take(chunk_len);
        if (std::string(reinterpret_cast<const char*>(id_ptr), 4) != "MTrk") { continue; }
        ++track_count;
        Cursor track(body_ptr, chunk_len, "track " + std::to_string(track_count));
        read_track(track, events, tempos, order);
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

    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b)
                     { return (a.tick != b.tick) ? a.tick < b.tick : a.order < b.order; });

    MidiSong song;
    song.events.reserve(events.size());
    size_t   tempo_pos = 0;
    uint64_t seg_tick  = 0;       // start of the current tempo segment
    double   seg_time  = 0;       // its time in seconds
    uint32_t us_per_qn = 500000;  // 120 beats per minute until the first tempo event
    // Moves the segment up to tick, taking the tempo events met; answers the tick's time.
    const auto time_of = [&](uint64_t tick)
    {
        while (tempo_pos < tempos.size() && tempos[tempo_pos].tick <= tick)
        {
            seg_time +=
                double(tempos[tempo_pos].tick - seg_tick) * us_per_qn / (double(division) * 1e6);
            seg_tick  = tempos[tempo_pos].tick;
            us_per_qn = tempos[tempo_pos].us_per_quarter;
            ++tempo_pos;
            // Several changes at one time: the last one holds.
            const TempoEvent te{seg_time, 60e6 / double(us_per_qn)};
            if (!song.tempos.empty() && song.tempos.back().time_s == te.time_s)
            {
                song.tempos.back() = te;
            }
            else { song.tempos.push_back(te); }
        }
        return seg_time + double(tick - seg_tick) * us_per_qn / (double(division) * 1e6);
    };
    for (TickEvent& e : events)
    {
        const double t = smpte_flag ? double(e.tick) * sec_per_tick_fx : time_of(e.tick);
        song.events.push_back(MidiEvent{t, std::move(e.bytes)});
    }
    // Tempo changes after the last message still count for a host's tempo, up to the end.
    if (!smpte_flag && !tempos.empty()) { time_of(tempos.back().tick); }
    return song;
}

}  // namespace host
