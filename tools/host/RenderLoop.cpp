/*
 * Drives a plug-in instance through a render in blocks, either on the calling thread or with one
 * thread for MIDI, one for audio and the caller's for idle ticks. For each block the due messages
 * go out first, then control changes are applied, input is filled, the plug-in renders, and its
 * output is checked before the client takes it. Idle ticks follow the count of rendered frames at
 * 60 per second, move the clock the plug-in reads and carry tempo changes. Messages and changes
 * are queues with a read position, so new entries are sorted only into the part not yet used.
 */
#include "RenderLoop.h"

#include "OutputFile.h"

#include <time.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

namespace host
{

namespace
{

// The plug-in's clock: the host moves it by one tick period per idle tick, so that timers of the
// same period fire once per tick whatever the sample rate.
std::atomic<uint64_t> clock_ns{0};
// Ticks since the last reset. Like the clock it belongs to the process, so all loops share it.
std::atomic<uint64_t> clock_ticks{0};
uint64_t              read_clock() { return clock_ns.load(std::memory_order_acquire); }
// 16666667 ns, rounded to the nearest.
const int64_t         TICK_NS = std::llround(1e9 / 60.0);

// What the outputs hold before each render: a NaN of its own that no plug-in computes, so a
// sample the plug-in did not write is found, not played as what the last block left.
constexpr uint32_t UNWRITTEN_BITS = 0x7FC0FEEDu;

// The blocks of a render, made as they are needed: each thread that walks them replays the
// schedule.
class BlockWalk
{
public:
    // Keeps its own copy of the schedule, so two walks from the same schedule and start give the
    // same blocks without sharing anything.
    BlockWalk(const BlockSchedule& sched, int64_t start, int64_t total)
        : _sched(sched), _pos(start), _end(start + total)
    {
    }
    bool next(RenderLoop::Block& b)
    {
        if (_pos >= _end) { return false; }
        // The last block is cut to what is left: 1000 frames in blocks of 512 give 512 and 488.
        b = RenderLoop::Block{_pos, int32_t(std::min<int64_t>(_sched.next(), _end - _pos))};
        _pos += b.len;
        return true;
    }

private:
    BlockSchedule _sched;
    int64_t       _pos;
    int64_t       _end;
};

}  // namespace

// The test is written as a negation so that NaN, for which every comparison is false, is refused
// too.
void check_render_length(double length_s)
{
    if (!(length_s <= 3600)) { throw HostError("render of more than one hour refused"); }
}

// All packets cut from one event carry that event's frame, and they stay in the order of the
// events.
std::vector<TimedPacket> make_packets(const std::vector<MidiEvent>& events, int32_t sample_rate)
{
    std::vector<TimedPacket> packets;
    for (const MidiEvent& e : events)
    {
        if (e.bytes.empty()) { continue; }
        const int64_t frame = frame_of(e.time_s, sample_rate);
        for_each_packet(e.bytes.data(), e.bytes.size(),
                        [&](const DirectMidiPacket& p) {
                            packets.push_back(TimedPacket{frame, p});
                        });
    }
    return packets;
}

void check_chunk_record(const std::vector<uint8_t>& rec, const std::string& what)
{
    if (rec.size() < size_t(rtas::CHUNK_HEADER_SIZE))
    {
        throw HostError(what + ": " + std::to_string(rec.size()) +
                        " bytes, shorter than the 56-byte chunk header");
    }
    int32_t size_field = 0;
    std::memcpy(&size_field, rec.data(), sizeof(size_field));
    // The sign is tested first, since a negative field cast to size_t would become a huge length.
    // A record of 60 bytes must begin with the int32 value 60.
    if (size_field < 0 || size_t(size_field) != rec.size())
    {
        throw HostError(what + ": its length " + std::to_string(rec.size()) +
                        " disagrees with its size field " + std::to_string(size_field));
    }
}

// Counts the CPU time of all threads of the process, so it can run faster than real time; only the
// difference between two calls tells a cost.
double get_process_cpu_s()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

RenderLoop::RenderLoop(const RtasEntryTable& api, RtasInstance* inst_ptr, const Format& fmt)
    : _api(api), _inst_ptr(inst_ptr), _fmt(fmt)
{
    // At least one sample per channel, so that every channel has a real buffer even for a maximum
    // block length of 0.
    const size_t len = size_t(std::max(fmt.max_block_len, 1));
    _in_buf.assign(size_t(std::max(fmt.nbr_in, 0)), std::vector<float>(len, 0.f));
    _out_buf.assign(size_t(std::max(fmt.nbr_out, 0)), std::vector<float>(len, 0.f));
    for (auto& chn : _in_buf) { _in_ptr_arr.push_back(chn.data()); }
    for (auto& chn : _out_buf) { _out_ptr_arr.push_back(chn.data()); }
    // The library takes two pointers of each side whatever the format.
    _in_ptr_arr.resize(std::max<size_t>(_in_ptr_arr.size(), 2), nullptr);
    _out_ptr_arr.resize(std::max<size_t>(_out_ptr_arr.size(), 2), nullptr);
}

RtasTimeSource RenderLoop::get_time_source() noexcept { return &read_clock; }

// The first tick after a reset runs with the clock at 0 again.
void RenderLoop::reset_clock() noexcept
{
    clock_ticks.store(0);
    clock_ns.store(0);
}

// Builds its message only on failure: the audio thread allocates nothing on the normal path.
void RenderLoop::check(int32_t ret, const char* what_0) const
{
    // Only negative codes are failures; zero and positive ones pass.
    if (ret < 0)
    {
        throw HostError(std::string(what_0) + " failed (plug-in code " + std::to_string(ret) + ")");
    }
}

// Messages are queued by time in seconds, so the frame is divided by the rate here and turned back
// by frame_of when it is sorted and delivered.
void RenderLoop::add_midi(int64_t frame, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) { return; }
    MidiMessages m;
    m.add(double(frame) / double(_fmt.sample_rate), bytes.data(), bytes.size());
    add_messages(std::move(m));
}

void RenderLoop::add_packets(const std::vector<TimedPacket>& packets)
{
    MidiMessages m;
    for (const TimedPacket& tp : packets)
    {
        // The length is capped at the packet's capacity, so a wrong mLength cannot make the copy
        // read past mData.
        m.add(double(tp.frame) / double(_fmt.sample_rate), tp.packet.mData,
              std::min(tp.packet.mLength, DirectMidiPacket::MAX_BYTES));
    }
    add_messages(std::move(m));
}

// Must not run during render_concurrent, whose MIDI thread reads the same queue without a lock.
void RenderLoop::add_messages(MidiMessages&& messages)
{
    // Once everything is played the queue starts afresh, so that played messages do not pile up
    // over repeated calls.
    if (_midi_pos == _midi.size())
    {
        _midi.clear();
        _midi_pos = 0;
    }
    const int32_t rate = _fmt.sample_rate;
    // Sorting begins at the first unplayed message, which leaves delivered ones alone. The key is
    // the frame, not the time, so messages falling on one frame keep the order they were added in.
    _midi.merge(std::move(messages), _midi_pos,
                [rate](const MidiMessage& m) { return frame_of(m.time_s, rate); });
}

void RenderLoop::add_control_change(int64_t frame, int32_t control, double value)
{
    _changes.push_back(Change{frame, control, value});
    // Only changes not yet applied are sorted. The sort is stable, so of two changes to one
    // control at one frame the one added last takes effect last.
    std::stable_sort(_changes.begin() + std::ptrdiff_t(_change_pos), _changes.end(),
                     [](const Change& a, const Change& b) { return a.frame < b.frame; });
}

void RenderLoop::set_tempo_map(std::vector<std::pair<int64_t, double>> map)
{
    _tempo_map  = std::move(map);
    _tempo_pos  = 0;
    // Forgetting the last tempo makes the next tick tell the new map's tempo even if it is the
    // same number.
    _told_tempo = 0;
}

// The map must be in order of frame, since the position only moves forward. Before the second
// entry's frame the first entry holds, even if its own frame is still to come.
void RenderLoop::tell_tempo(int64_t frame)
{
    if (_tempo_map.empty()) { return; }
    while (_tempo_pos + 1 < _tempo_map.size() && _tempo_map[_tempo_pos + 1].first <= frame)
    {
        ++_tempo_pos;
    }
    const double bpm = _tempo_map[_tempo_pos].second;
    // The plug-in hears of a tempo only when it differs from the last one told, not on every tick.
    if (bpm != _told_tempo)
    {
        check(_api.set_host_tempo(bpm), "setting the tempo");
        _told_tempo = bpm;
    }
}

void RenderLoop::deliver(const Block& b)
{
    // Each message goes out before the block that plays it, stamped with its offset in that
    // block; one whose frame has passed plays at the block's start.
    const int64_t end = b.start + b.len;
    while (_midi_pos < _midi.size())
    {
        const MidiMessage& m     = _midi[_midi_pos];
        const int64_t      frame = frame_of(m.time_s, _fmt.sample_rate);
        if (frame >= end) { break; }
        // For a block of 512 at frame 1024, a message at 1100 gets stamp 76, one at 1000 gets 0,
        // and one at 1536 waits for the next block.
        const uint32_t stamp = uint32_t(std::max<int64_t>(frame - b.start, 0));
        for_each_packet(_midi.bytes_of(m), m.len,
                        [&](DirectMidiPacket& p)
                        {
                            p.mTimestamp = stamp;
                            // A throw here leaves _midi_pos on the message that failed, as it
                            // advances only after all its packets are out.
                            check(_api.deliver_midi(_inst_ptr, &p), "MIDI delivery");
                        });
        ++_midi_pos;
    }
}

// The buffers hold max_block_len frames, so a longer block would run past their end. A length of 0
// is allowed.
void RenderLoop::check_len(int32_t len) const
{
    if (len < 0 || len > _fmt.max_block_len)
    {
        throw HostError("block of " + std::to_string(len) + " frames: 0 to " +
                        std::to_string(_fmt.max_block_len) + " allowed");
    }
}

void RenderLoop::render(const Block& b)
{
    check_len(b.len);
    // Changes take effect only at block starts: with blocks of 512, one at frame 600 is applied
    // before the block at 1024.
    while (_change_pos < _changes.size() && _changes[_change_pos].frame <= b.start)
    {
        const Change& c   = _changes[_change_pos];
        const int32_t ret = _api.set_control(_inst_ptr, c.control, c.value);
        if (ret < 0)
        {
            throw HostError("control change of control " + std::to_string(c.control) +
                            " failed (plug-in code " + std::to_string(ret) + ")");
        }
        ++_change_pos;
    }
    const size_t len = size_t(b.len);
    // Silence is written anew for each block, because the plug-in may have changed the buffers
    // during the last one.
    for (auto& chn : _in_buf) { std::fill(chn.begin(), chn.begin() + std::ptrdiff_t(len), 0.f); }
    if (_client_ptr != nullptr && !_in_buf.empty())
    {
        _client_ptr->fill_input(_in_ptr_arr.data(), int(_in_buf.size()), b.start, b.len);
    }
    const float unwritten = std::bit_cast<float>(UNWRITTEN_BITS);
    for (auto& chn : _out_buf)
    {
        std::fill(chn.begin(), chn.begin() + std::ptrdiff_t(len), unwritten);
    }
    // The plug-in may write into its inputs, and must write every output.
    const int32_t ret = _api.render(_inst_ptr, _in_ptr_arr.data(), _out_ptr_arr.data(), b.len);
    if (ret < 0)
    {
        throw HostError("render failed at frame " + std::to_string(b.start) + " (plug-in code " +
                        std::to_string(ret) + ")");
    }
    float peak = _peak.load(std::memory_order_relaxed);
    for (size_t c = 0; c < _out_buf.size(); ++c)
    {
        const float* spl_ptr = _out_buf[c].data();
        for (size_t i = 0; i < len; ++i)
        {
            // Compared as bits, because a NaN never equals itself as a float.
            if (std::bit_cast<uint32_t>(spl_ptr[i]) == UNWRITTEN_BITS)
            {
                throw HostError("the plug-in left output " + std::to_string(c) +
                                " unwritten at frame " + std::to_string(b.start + int64_t(i)));
            }
            // With this order of arguments a NaN the plug-in computed leaves the peak as it was,
            // since comparing with it is false.
            peak = std::max(peak, std::fabs(spl_ptr[i]));
        }
    }
    _peak.store(peak, std::memory_order_relaxed);
    if (_client_ptr != nullptr)
    {
        // Reached only when every output sample was written, so the client never receives the
        // marker value.
        _client_ptr->take_output(_out_ptr_arr.data(), int(_out_buf.size()), b.start, b.len);
    }
    _nbr_blocks.fetch_add(1, std::memory_order_relaxed);
}

void RenderLoop::tick()
{
    // fetch_add answers the count before this tick: the first tick runs at 0 ns, the second at
    // 16666667.
    const uint64_t n = clock_ticks.fetch_add(1);
    // The clock moves before the calls below, so that timers checked in them see the new time.
    clock_ns.store(n * uint64_t(TICK_NS), std::memory_order_release);
    check(_api.pump_event_loop(), "idle tick");
    check(_api.idle(_inst_ptr), "idle tick");
    ++_tick_count;
}

// Makes up every tick due by this frame. At 48000 Hz tick 1 is due at frame 800 and tick 2 at
// 1600; whole-number products keep this exact however long the render is.
void RenderLoop::ticks_until(int64_t frames_done)
{
    while ((_rendered_ticks + 1) * int64_t(_fmt.sample_rate) <= frames_done * 60)
    {
        ++_rendered_ticks;
        tell_tempo(frames_done);
        tick();
    }
}

bool RenderLoop::is_loading_samples() const
{
    // The entry may be read only if the plug-in's table is long enough to contain it; with a
    // shorter table nothing is known to be loading.
    if (_api.table_size <
        offsetof(RtasEntryTable, get_samples_loading) + sizeof(_api.get_samples_loading))
    {
        return false;
    }
    int32_t       loading = 0;
    const int32_t ret     = _api.get_samples_loading(_inst_ptr, &loading);
    // An instance that does not tell counts as not loading, so pre_roll does not wait for it.
    if (ret == rtas::ERR_NOT_TOLD) { return false; }
    check(ret, "asking whether samples are loading");
    return loading != 0;
}

// Runs min_ticks in any case, then ticks until no samples are loading. Answers false when the time
// ran out first. These ticks do not enter _rendered_ticks, so the ticks of the render still count
// from its first frame.
bool RenderLoop::pre_roll(int min_ticks, double max_wait_s)
{
    for (int i = 0; i < min_ticks; ++i)
    {
        if (const int sig = get_stop()) { throw RenderInterrupted(sig); }
        tick();
    }
    // Each tick loads what it loads whatever the time it takes, so the render stays the same on
    // a slower machine; only the limit is in real time. Ctrl-C stops the wait too.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_wait_s);
    while (is_loading_samples())
    {
        if (const int sig = get_stop()) { throw RenderInterrupted(sig); }
        if (std::chrono::steady_clock::now() >= end) { return false; }
        tick();
    }
    return true;
}

void RenderLoop::process(int32_t len)
{
    check_len(len);  // before any packet goes out for it
    const Block b{_pos, len};
    deliver(b);
    render(b);
    _pos += len;
    // Ticks come after the block, once its frames count as rendered.
    ticks_until(_pos);
}

void RenderLoop::render_offline(int64_t total, BlockSchedule sched)
{
    // total counts from the current position, so a second call carries on where the first ended.
    BlockWalk walk(sched, _pos, total);
    Block     b{};
    while (walk.next(b))
    {
        if (const int sig = get_stop()) { throw RenderInterrupted(sig); }
        process(b.len);
    }
}

// The packets of a block go out once the block before it is rendered, and the block waits for its
// packets.
void RenderLoop::render_concurrent(int64_t total, BlockSchedule sched,
                                   const std::function<void(int64_t)>& main_fnc)
{
    // The threads work from this copy; _pos itself stays untouched until both have ended.
    const int64_t        start = _pos;
    std::atomic<size_t>  delivered{0};  // blocks whose packets are out
    std::atomic<size_t>  rendered{0};
    std::atomic<int64_t> frames_done{start};
    std::atomic<bool>    done_flag{false};
    std::atomic<bool>    abort_flag{false};
    // Bumped after every change of the counts above or of abort_flag: a thread that waits long
    // (the MIDI thread while a block renders) sleeps on it rather than spinning, which under
    // ThreadSanitizer took a core from the threads doing the work.
    std::atomic<uint32_t> progress{0};
    // Each text is written by one thread and read only after the joins, so it needs no lock.
    std::string           midi_err;
    std::string           audio_err;
    const auto            tell = [&]
    {
        progress.fetch_add(1, std::memory_order_release);
        progress.notify_all();
    };
    const auto abort_all = [&]
    {
        // The flag is set before the wake-up, so a woken thread finds it and leaves.
        abort_flag.store(true);
        tell();
    };
    // Waits until count reaches target and answers true, or false once the run is aborted, even if
    // the target was reached.
    auto wait_for = [&](const std::atomic<size_t>& count, size_t target)
    {
        constexpr int NBR_SPINS = 64;  // a short wait (the packets of a block) costs no wake-up
        for (int spin = 0;; ++spin)
        {
            // Read before the count: a change after that read ends the wait below at once.
            const uint32_t seen = progress.load(std::memory_order_acquire);
            if (count.load(std::memory_order_acquire) >= target || abort_flag.load()) { break; }
            // After 64 yields the thread sleeps until progress differs from the value seen, which
            // a change made since then already satisfies.
            if (spin < NBR_SPINS) { std::this_thread::yield(); }
            else { progress.wait(seen, std::memory_order_acquire); }
        }
        return !abort_flag.load();
    };
    std::thread midi_thread(
        [&]
        {
            try
            {
                BlockWalk walk(sched, start, total);
                Block     b{};
                for (size_t i = 0; walk.next(b); ++i)
                {
                    // Block 0 needs no rendered block and goes out at once; block i needs i of
                    // them. With the audio thread's wait this makes deliver and render take turns,
                    // never overlapping.
                    if (!wait_for(rendered, i)) { return; }
                    deliver(b);
                    delivered.store(i + 1, std::memory_order_release);
                    tell();
                }
            }
            catch (const std::exception& e)
            {
                // An exception leaving a thread's function would end the program, so its text is
                // kept and thrown after the joins.
                midi_err = e.what();
                abort_all();
            }
        });
    std::thread audio_thread(
        [&]
        {
            try
            {
                BlockWalk walk(sched, start, total);
                Block     b{};
                for (size_t i = 0; walk.next(b); ++i)
                {
                    // Block i needs i + 1 deliveries, which means its own packets are out.
                    if (!wait_for(delivered, i + 1)) { return; }
                    render(b);
                    // Stored before done_flag, so whoever sees the render done also reads the
                    // final frame count.
                    frames_done.store(b.start + b.len, std::memory_order_release);
                    rendered.store(i + 1, std::memory_order_release);
                    tell();
                }
                done_flag.store(true, std::memory_order_release);
            }
            catch (const std::exception& e)
            {
                audio_err = e.what();
                abort_all();
            }
        });
    std::string main_err;
    try
    {
        // The calling thread makes the idle ticks while the others work, so where a tick falls
        // between blocks varies from run to run, unlike in render_offline.
        while (!done_flag.load(std::memory_order_acquire) && !abort_flag.load())
        {
            if (get_stop() != 0)
            {
                abort_all();
                break;
            }
            const int64_t done = frames_done.load(std::memory_order_acquire);
            ticks_until(done);
            if (main_fnc) { main_fnc(done); }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    catch (const std::exception& e)
    {
        // Caught so that both threads are joined first; destroying a thread that is still joinable
        // would end the program.
        main_err = e.what();
        abort_all();
    }
    midi_thread.join();
    audio_thread.join();
    // A stop raised after the last block is ignored here, as the render is whole. Otherwise it
    // takes precedence over any error text.
    if (const int sig = get_stop(); sig != 0 && !done_flag.load()) { throw RenderInterrupted(sig); }
    // Only the first error found is reported, the audio thread's before the others.
    for (const std::string* e : {&audio_err, &midi_err, &main_err})
    {
        if (!e->empty()) { throw HostError(*e); }
    }
    _pos = frames_done.load();
    // The loop above may end before it has seen the last frames, so the ticks still due are made
    // here.
    ticks_until(_pos);
}

std::vector<uint8_t> RenderLoop::save_chunk(uint32_t chunk_id) const
{
    return save_instance_chunk(_api, _inst_ptr, chunk_id);
}

void RenderLoop::restore_chunk(uint32_t chunk_id, const std::vector<uint8_t>& rec,
                               const std::string& what)
{
    restore_instance_chunk(_api, _inst_ptr, chunk_id, rec, what);
}

// Asks for the size first, then has the record written into a buffer of that size.
std::vector<uint8_t> save_instance_chunk(const RtasEntryTable& api, RtasInstance* inst_ptr,
                                         uint32_t chunk_id)
{
    const std::string what  = "saving chunk '" + four_cc_text(chunk_id) + "'";
    const auto        check = [&](int32_t ret)
    {
        if (ret < 0)
        {
            throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")");
        }
    };
    int32_t size = 0;
    check(api.get_chunk_size(inst_ptr, chunk_id, &size));
    // Also refuses zero and negative sizes, before the size is used to allocate.
    if (size < rtas::CHUNK_HEADER_SIZE)
    {
        throw HostError(what + ": the plug-in gave a size of " + std::to_string(size));
    }
    std::vector<uint8_t> rec(size_t(size), 0);
    check(api.get_chunk(inst_ptr, chunk_id, rec.data(), size));
    int32_t size_field = 0;
    std::memcpy(&size_field, rec.data(), sizeof(size_field));
    rec.resize(size_t(size_field));  // the library checked it against the room given
    return rec;
}

void restore_instance_chunk(const RtasEntryTable& api, RtasInstance* inst_ptr, uint32_t chunk_id,
                            const std::vector<uint8_t>& rec, const std::string& what)
{
    // Checked before the plug-in sees it. As the length then equals an int32 field, the cast below
    // cannot overflow.
    check_chunk_record(rec, what);
    const int32_t ret = api.set_chunk(inst_ptr, chunk_id, rec.data(), int32_t(rec.size()));
    // Tested before the general failure, so that a refused state gets a message of its own.
    if (ret == rtas::ERR_CHUNK_REFUSED)
    {
        throw HostError("the plug-in refused the state in " + what + " (chunk '" +
                        four_cc_text(chunk_id) + "')");
    }
    if (ret < 0)
    {
        throw HostError("restoring chunk '" + four_cc_text(chunk_id) + "' from " + what +
                        " failed (plug-in code " + std::to_string(ret) + ")");
    }
}

}  // namespace host
