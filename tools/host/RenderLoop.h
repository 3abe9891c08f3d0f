#pragma once

#include "HostOptions.h"
#include "MidiMessages.h"
#include "OutputFile.h"
#include "rtas/RtasHostApi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host
{

// One message for the plug-in, at its frame from the start of the render.
struct TimedPacket
{
    int64_t          frame = 0;
    DirectMidiPacket packet;
};

// A whole render stopped by a signal; signal() is its number.
class RenderInterrupted : public HostError
{
public:
    explicit RenderInterrupted(int sig)
        : HostError("the render was interrupted"), _sig(sig)
    {
    }
    int signal() const noexcept { return _sig; }

private:
    int _sig;
};

// Messages in time order as packets; a long system-exclusive message is cut into several.
std::vector<TimedPacket> make_packets(const std::vector<MidiEvent>& events, int32_t sample_rate);

// fnc(DirectMidiPacket&) for each packet a message goes out in: one, or for a long
// system-exclusive message several of at most DirectMidiPacket::MAX_BYTES bytes.
template <class Fnc> void for_each_packet(const uint8_t* data_ptr, size_t len, Fnc&& fnc)
{
    size_t pos = 0;
    do {
        DirectMidiPacket p;
        const size_t     n = std::min(len - pos, size_t(DirectMidiPacket::MAX_BYTES));
        p.mLength          = uint32_t(n);
        if (n > 0) { std::memcpy(p.mData, data_ptr + pos, n); }
        fnc(p);
        pos += n;
    } while (pos < len);
}

// The frame a time in seconds falls on. A file can put an event further off than a frame count
// holds (thousands of years): it stays after every frame, where llround would give a frame
// anywhere, the start included.
inline int64_t frame_of(double t, int32_t sample_rate)
{
    constexpr double LIMIT = 0x1p62;
    const double     f     = t * double(sample_rate);
    if (f >= LIMIT) { return int64_t(LIMIT); }
    if (f <= -LIMIT) { return -int64_t(LIMIT); }
    return std::llround(f);
}

// A render's length, which a file may make anything: more than an hour (or not a number) is
// refused with HostError before anything is made for it.
void check_render_length(double length_s);

// What a host does with each block around the render: fill the inputs (they come zeroed) and
// take the outputs. Called on the thread that renders.
class BlockClient
{
public:
    virtual ~BlockClient() = default;
    virtual void fill_input(float* const* /*chn_arr*/, int /*nbr_chn*/, int64_t /*start*/,
                            int32_t /*len*/)
    {
    }
    virtual void take_output(const float* const* chn_arr, int nbr_chn, int64_t start,
                             int32_t len) = 0;
};

// Throws HostError when the bytes are not one whole chunk record: shorter than the header, or a
// size field other than their length.
void check_chunk_record(const std::vector<uint8_t>& rec, const std::string& what);

// An instance's whole chunk record, cut to its size field; a record restored into it (what names
// where it came from in errors). Main thread. Throw HostError.
std::vector<uint8_t> save_instance_chunk(const RtasEntryTable& api, RtasInstance* inst_ptr,
                                         uint32_t chunk_id);
void restore_instance_chunk(const RtasEntryTable& api, RtasInstance* inst_ptr, uint32_t chunk_id,
                            const std::vector<uint8_t>& rec, const std::string& what);

// Process CPU time of every thread so far, in seconds.
double get_process_cpu_s();

// The host's side of one created instance: it hands the instance its MIDI at exact frames and its
// control changes, renders it a block at a time, runs the idle ticks that rendered time calls for
// and saves and restores its chunks. The instance stays the caller's.
//
// Threads: offline, one thread does everything (process()). In the concurrent mode deliver() runs
// on a MIDI thread, render() on an audio thread and tick(), chunks and the figures on the main
// thread; render() allocates nothing and waits for nothing.
class RenderLoop
{
public:
    struct Format
    {
        int32_t sample_rate   = 48000;
        int32_t nbr_in        = 0;
        int32_t nbr_out       = 2;
        int32_t max_block_len = 512;
    };

    struct Block
    {
        int64_t start = 0;
        int32_t len   = 0;
    };

    RenderLoop(const RtasEntryTable& api, RtasInstance* inst_ptr, const Format& fmt);
    RenderLoop(const RenderLoop&)            = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    void set_client(BlockClient* client_ptr) noexcept { _client_ptr = client_ptr; }
    // While the flag (a signal number, from a handler) is not 0, whole renders stop between
    // blocks with RenderInterrupted.
    void set_stop_flag(const std::atomic<int>* flag_ptr) noexcept { _stop_ptr = flag_ptr; }

    // What to play, before or between blocks (not while a concurrent render runs). A message or
    // change for a frame already passed goes with the next block; messages of one frame go in the
    // order they were added. A song's messages are taken as they are, not copied, and each plays
    // at the frame its time falls on (frame_of).
    void add_midi(int64_t frame, const std::vector<uint8_t>& bytes);
    void add_packets(const std::vector<TimedPacket>& packets);
    void add_messages(MidiMessages&& messages);
    // Taken at the first block that starts at or after frame.
    void add_control_change(int64_t frame, int32_t control, double value);
    // The host's tempo over the render: (frame, bpm) in order from frame 0. The plug-in asks for
    // the tempo at its idle ticks, so before each tick it is told the tempo at the frames rendered,
    // as a host answers with the tempo at its play position.
    void set_tempo_map(std::vector<std::pair<int64_t, double>> map);

    // One block of len frames (0 to max_block_len) from where the last one ended: MIDI, control
    // changes, the render, then the idle ticks up to its end. Throws HostError.
    void process(int32_t len);
    // The last block's output, max_block_len frames of room.
    const float* get_output(int chn) const { return _out_buf[size_t(chn)].data(); }

    // The same steps one at a time, for threads of their own.
    void deliver(const Block& b);  // MIDI thread: packets up to the block's end, stamped in it
    void render(const Block& b);   // audio thread
    void tick();                   // main thread: one idle tick, clock one tick period on
    void ticks_until(int64_t frames_done);  // one tick for each 1/60 s rendered

    // Main thread. Whether the instance says samples it asked for are still loading; false when
    // it cannot say (a table without the call too). Throws HostError when the call fails.
    bool is_loading_samples() const;
    // The pre-roll before the first block: min_ticks idle ticks, then more while the instance
    // loads samples, for at most max_wait_s seconds. False when it was still loading then.
    bool pre_roll(int min_ticks, double max_wait_s);

    // Whole renders of total frames from the current position in blocks of the schedule.
    void render_offline(int64_t total, BlockSchedule sched);
    // MIDI on a thread of its own and the render on an audio thread, in step; idle ticks here,
    // with main_fnc (may be empty) called between them with the frames rendered so far.
    void render_concurrent(int64_t total, BlockSchedule sched,
                           const std::function<void(int64_t)>& main_fnc = {});

    // Main thread. The whole record, cut to its size field; a record restored (what names where
    // it came from in errors). Throw HostError.
    std::vector<uint8_t> save_chunk(uint32_t chunk_id) const;
    void                 restore_chunk(uint32_t chunk_id, const std::vector<uint8_t>& rec,
                                       const std::string& what = "a chunk record");

    int64_t get_pos() const noexcept { return _pos; }
    int64_t get_nbr_blocks() const noexcept { return _nbr_blocks.load(); }
    int64_t get_nbr_ticks() const noexcept { return _tick_count; }
    float   get_peak() const noexcept { return _peak.load(std::memory_order_relaxed); }
    double  get_rendered_s() const noexcept { return double(_pos) / double(_fmt.sample_rate); }
    const Format& get_format() const noexcept { return _fmt; }

    // The host's clock for set_time_source, one for the process: moved only by idle ticks (of any
    // loop), one tick period each.
    static RtasTimeSource get_time_source() noexcept;
    static void           reset_clock() noexcept;

private:
    void check(int32_t ret, const char* what_0) const;
    int  get_stop() const noexcept
    {
        return (_stop_ptr != nullptr) ? _stop_ptr->load(std::memory_order_relaxed) : 0;
    }
    void check_len(int32_t len) const;
    void tell_tempo(int64_t frame);

    const RtasEntryTable&    _api;
    RtasInstance*            _inst_ptr;
    Format                   _fmt;
    BlockClient*             _client_ptr = nullptr;
    const std::atomic<int>*  _stop_ptr   = nullptr;
    // Each message at its time in seconds; one added at a frame is kept at frame / rate, which
    // gives the frame back exactly.
    MidiMessages _midi;
    size_t       _midi_pos = 0;  // MIDI thread: the next to deliver
    struct Change
    {
        int64_t frame;
        int32_t control;
        double  value;
    };
    std::vector<Change>             _changes;
    size_t                          _change_pos = 0;  // audio thread
    std::vector<std::pair<int64_t, double>> _tempo_map;       // main thread
    size_t                                  _tempo_pos  = 0;
    double                                  _told_tempo = 0;
    std::vector<std::vector<float>> _in_buf;
    std::vector<std::vector<float>> _out_buf;
    std::vector<float*>             _in_ptr_arr;
    std::vector<float*>             _out_ptr_arr;
    std::atomic<float>              _peak{0.f};
    std::atomic<int64_t>            _nbr_blocks{0};
    int64_t                         _pos            = 0;  // frames rendered
    int64_t                         _tick_count     = 0;
    int64_t                         _rendered_ticks = 0;  // ticks owed to rendered time, given
};

}  // namespace host
