/*
 * Loads an effect plug-in from its bundle, plays MIDI, control changes and an optional input file
 * through it in blocks, and writes the sound to a WAV file. run_host() builds a Session, whose
 * run() lists what the plug-in offers, prepares events, buffers and output files, renders, and
 * saves the chunks last. A render goes through either render_offline() on one thread or
 * render_concurrent() on three; both walk the same block schedule and share deliver_block(),
 * render_block() and ticks_until(). Plug-in calls go through the entry table that PlugInModule
 * obtains, so the library stays loaded for as long as the Session lives. Failures surface as
 * HostError, and the destructors then release the instance, the group and the library in that
 * order.
 */
#include "HostSession.h"

#include <cstddef>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace host
{

namespace
{

// The plug-in's clock: the host moves it by one tick period per idle tick, so that timers of the
// same period fire once per tick whatever the sample rate.
std::atomic<uint64_t> clock_ns{0};
// Handed to the plug-in as its time source. The acquire load pairs with the release store in
// tick(), since other threads may read the clock during a concurrent render.
uint64_t              read_clock() { return clock_ns.load(std::memory_order_acquire); }
// Rounded to whole nanoseconds: 1e9 / 60 gives 16,666,667.
const int64_t         TICK_NS = std::llround(1e9 / 60.0);

// 67,108,864 bytes, well inside the int32_t length that set_chunk() takes.
constexpr size_t MAX_CHUNK_FILE = size_t(64) << 20;
constexpr size_t MAX_MIDI_FILE  = size_t(64) << 20;

// Counts the plug-in's control callbacks. The counters are atomic because a concurrent render
// calls the plug-in from three threads, and a callback may arrive on any of them.
struct ControlCounters
{
    std::atomic<int> touched{0};
    std::atomic<int> set{0};
    std::atomic<int> released{0};
};

// data_ptr is the address of the session's _counters, passed as the first field of the callbacks
// in run().
void on_touched(void* data_ptr, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->touched; }
void on_value(void* data_ptr, int32_t, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->set; }
void on_released(void* data_ptr, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->released; }

// stat() follows symbolic links, so a link to a regular file counts as a file. A folder or a path
// that cannot be examined gives false.
bool is_file(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Nearest frame to a time in seconds: 0.01 s at 44,100 Hz is frame 441. MIDI, control changes and
// the total length all use it, so equal times land on equal frames.
int64_t frame_of(double t, int32_t sample_rate) { return std::llround(t * double(sample_rate)); }

// Holds one plug-in run from loading to saved files. Member order matters: _module is declared
// before _api, which refers to its table, and _out_file_uptr before _wav_uptr, so the WAV writer
// is destroyed before the file it was built on.
class Session
{
public:
    Session(const HostOptions& opt, std::ostream& out)
        : _opt(opt), _out(out), _module(opt.bundle_path), _api(_module.api())
    {
    }
    // The instance goes before the group it came from. _module is destroyed after this body, so
    // the functions called here are still mapped. Pointers still null, after an early failure or a
    // plain listing, are skipped.
    ~Session()
    {
        if (_inst_ptr != nullptr) { _api.destroy_instance(_inst_ptr); }
        if (_group_ptr != nullptr) { _api.unload(_group_ptr); }
    }

    void run();

private:
    // Covers the frames from start up to, but not including, start + len.
    struct Block
    {
        int64_t start;
        int32_t len;
    };

    void    check(int32_t ret, const std::string& what) const;
    void    setup_host();
    void    list_types();
    void    list_controls();
    int32_t select_type() const;
    void    load_chunks();
    void    save_chunks();
    void    open_input(int32_t nbr_in, size_t max_len);
    void    read_input(const Block& b);
    void    tick();
    void    run_editor();
    void    ticks_until(int64_t frames_done);
    void    render_block(const Block& b, size_t& auto_pos);
    void    deliver_block(const Block& b, size_t& pkt_pos);
    void    render_offline();
    void    render_concurrent();

    // The blocks of the render, made as they are needed: the schedule is replayed by each
    // thread that walks them.
    class BlockWalk
    {
    public:
        // The schedule is copied, so every walk begins from the same state and yields the same
        // blocks. The two threads of render_concurrent() depend on this to agree on block borders
        // without exchanging them.
        BlockWalk(const BlockSchedule& sched, int64_t total) : _sched(sched), _total(total) {}
        bool next(Block& b)
        {
            if (_pos >= _total) { return false; }
            // The last block is cut to what remains: with a total of 1000 and lengths of 512, the
            // blocks are 0 to 511 and 512 to 999, the second 488 frames long.
            b = Block{_pos, int32_t(std::min<int64_t>(_sched.next(), _total - _pos))};
            _pos += b.len;
            return true;
        }

    private:
        BlockSchedule _sched;
        int64_t       _total;
        int64_t       _pos = 0;
    };

    // Held by reference, like the output stream, so both must outlive the session.
    const HostOptions&       _opt;
    std::ostream&            _out;
    PlugInModule             _module;
    const RtasEntryTable&    _api;
    RtasPlugIn*              _group_ptr = nullptr;
    RtasInstance*            _inst_ptr  = nullptr;
    RtasTypeInfo             _type{};
    ControlCounters          _counters;
    // Counts every idle tick, including those of the pre-roll and the editor, and sets the
    // plug-in's clock.
    int64_t                  _tick_count     = 0;
    // Counts just the ticks owed to rendered frames. Kept apart from _tick_count because
    // ticks_until() compares it with the render position.
    int64_t                  _rendered_ticks = 0;
    BlockSchedule            _sched          = BlockSchedule::fixed(512);
    int64_t                  _total          = 0;
    int64_t                  _nbr_blocks     = 0;
    std::vector<TimedPacket> _packets;
    // Memory independent of the length: the input is read and the output written a block
    // at a time.
    std::unique_ptr<AudioReader>             _in_file_uptr;
    std::vector<float>                       _in_inter;
    std::vector<std::vector<float>>          _in_buf;
    std::vector<std::vector<float>>          _out_buf;
    // Points into the channels of _out_buf, which must not be resized once these pointers are
    // taken.
    std::vector<const float*>                _out_ptr_arr;
    std::unique_ptr<OutputFile>              _out_file_uptr;
    std::unique_ptr<WavWriter>               _wav_uptr;
    // Runs parallel to _opt.save_chunks: the same index means the same chunk.
    std::vector<std::unique_ptr<OutputFile>> _chunk_file_arr;
};

// Turns a negative plug-in code into a HostError naming the step. Zero and positive codes pass as
// success.
void Session::check(int32_t ret, const std::string& what) const
{
    if (ret < 0) { throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")"); }
}

void Session::setup_host()
{
    // Reset before the plug-in is given the clock, so that its first reading is zero.
    clock_ns.store(0);
    check(_api.set_time_source(&read_clock), "setting the clock");
    check(_api.set_direct_midi_version(_opt.tempo_flag ? 2 : 1), "setting the MIDI interface");
    if (_opt.tempo_flag) { check(_api.set_host_tempo(_opt.tempo), "setting the tempo"); }
    check(_api.set_midi_log_in_fails(_opt.midi_log_in_fails_flag ? 1 : 0), "setting MIDI log-in");
}

void Session::list_types()
{
    RtasGroupInfo g{};
    check(_api.get_group_info(_group_ptr, &g), "reading the group");
    _out << "Group: " << g.name << ", version " << g.version << ", maker " << g.maker << " ('"
         << four_cc_text(g.maker_id) << "')\n";
    for (int32_t i = 0; i < g.type_count; ++i)
    {
        RtasTypeInfo t{};
        check(_api.get_type_info(_group_ptr, i, &t), "reading effect type " + std::to_string(i));
        _out << "Type " << i << ": '" << four_cc_text(t.type_id) << "' " << t.name << ", inputs "
             << t.inputs << ", outputs " << t.outputs << "\n";
    }
    if (g.type_count == 0) { _out << "No effect type\n"; }
}

// The instance's controls with their current value as the plug-in words it, and its chunks.
void Session::list_controls()
{
    int32_t nbr_ctrl = 0;
    check(_api.get_control_count(_inst_ptr, &nbr_ctrl), "counting the controls");
    // Controls are numbered from 1, unlike effect types and chunks, which count from 0.
    for (int32_t i = 1; i <= nbr_ctrl; ++i)
    {
        RtasControlInfo c{};
        check(_api.get_control_info(_inst_ptr, i, &c), "reading control " + std::to_string(i));
        // Zeroed first, so the value prints as an empty text if the plug-in writes nothing.
        char txt[64] = {};
        check(_api.map_control_value(_inst_ptr, i, c.value, txt, int32_t(sizeof(txt))),
              "wording the value of control " + std::to_string(i));
        _out << "Control " << i << ": '" << four_cc_text(c.id) << "' " << c.name
             << (c.master_bypass ? " (master bypass)" : "") << ", value '" << txt << "'\n";
    }
    int32_t nbr_chunk = 0;
    check(_api.get_chunk_count(_inst_ptr, &nbr_chunk), "counting the chunks");
    for (int32_t i = 0; i < nbr_chunk; ++i)
    {
        RtasChunkInfo c{};
        check(_api.get_chunk_info(_inst_ptr, i, &c), "reading chunk " + std::to_string(i));
        _out << "Chunk '" << four_cc_text(c.id) << "' " << c.name << "\n";
    }
}

// Finds the effect type by its four-character id first and by decimal index second, so a selection
// made of digits that equals an id picks that id. An empty selection takes type 0.
int32_t Session::select_type() const
{
    RtasGroupInfo g{};
    check(_api.get_group_info(_group_ptr, &g), "reading the group");
    if (g.type_count <= 0) { throw HostError("the plug-in offers no effect type"); }
    if (_opt.type_sel.empty()) { return 0; }
    for (int32_t i = 0; i < g.type_count; ++i)
    {
        RtasTypeInfo t{};
        check(_api.get_type_info(_group_ptr, i, &t), "reading effect type " + std::to_string(i));
        if (four_cc_text(t.type_id) == _opt.type_sel) { return i; }
    }
    const std::string& s = _opt.type_sel;
    // At most five digits are accepted, so the number is 99999 at the largest and neither stol()
    // nor the cast can overflow.
    if (!s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), ::isdigit))
    {
        const int32_t i = int32_t(std::stol(s));
        if (i < g.type_count) { return i; }
    }
    throw HostError("no effect type '" + s + "' in this plug-in");
}

void Session::load_chunks()
{
    for (const ChunkFileSpec& c : _opt.load_chunks)
    {
        const std::vector<uint8_t> rec = read_whole_file(c.path, MAX_CHUNK_FILE);
        // Checked before the plug-in sees it, so a truncated file is refused with its path in the
        // message.
        check_chunk_record(rec, "chunk file " + c.path);
        check(_api.set_chunk(_inst_ptr, c.id, rec.data(), int32_t(rec.size())),
              "restoring chunk '" + four_cc_text(c.id) + "' from " + c.path);
    }
}

// Asks for the size, fetches the record into a buffer of that size, then trims it to the length
// stated in the record's first four bytes. A plug-in that announces 1000 bytes but writes a record
// of 600 thus yields a 600-byte file.
void Session::save_chunks()
{
    for (const ChunkFileSpec& c : _opt.save_chunks)
    {
        const std::string what = "saving chunk '" + four_cc_text(c.id) + "'";
        int32_t           size = 0;
        check(_api.get_chunk_size(_inst_ptr, c.id, &size), what);
        std::vector<uint8_t> rec(size_t(size), 0);
        check(_api.get_chunk(_inst_ptr, c.id, rec.data(), size), what);
        int32_t size_field = 0;
        std::memcpy(&size_field, rec.data(), sizeof(size_field));
        rec.resize(size_t(size_field));  // the library checked it against the room given
        // The index comes from the element's address, which works because c refers into the
        // contiguous vector itself. Iterating over copies would break it.
        OutputFile& f = *_chunk_file_arr[size_t(&c - _opt.save_chunks.data())];
        f.write(rec.data(), rec.size());
        f.commit();
    }
}

// Makes one buffer per plug-in input even without an input file, so read_input() can feed silence.
// A file must match the render's sample rate, as nothing here resamples.
void Session::open_input(int32_t nbr_in, size_t max_len)
{
    _in_buf.assign(size_t(nbr_in), std::vector<float>(max_len, 0.f));
    if (_opt.in_path.empty()) { return; }
    _in_file_uptr = std::make_unique<AudioReader>(_opt.in_path);
    if (_in_file_uptr->get_sample_rate() != _opt.sample_rate)
    {
        throw HostError("input " + _opt.in_path + " is at " +
                        std::to_string(_in_file_uptr->get_sample_rate()) + " Hz, the render at " +
                        std::to_string(_opt.sample_rate) + " Hz");
    }
    const int nbr_file = _in_file_uptr->get_nbr_chn();
    // A mono file suits any number of inputs; otherwise the counts must be equal, so a stereo file
    // is refused for a one-input type.
    if (nbr_file != 1 && nbr_file != nbr_in)
    {
        throw HostError("input " + _opt.in_path + " has " + std::to_string(nbr_file) +
                        " channels; the effect type takes " + std::to_string(nbr_in));
    }
    // Room for the longest block with its channels interleaved: 512 stereo frames need 1024
    // samples.
    _in_inter.assign(max_len * size_t(nbr_file), 0.f);
}

// The block's input: the file's frames (a mono file feeds every input), silence after its end.
void Session::read_input(const Block& b)
{
    const size_t len = size_t(b.len);
    size_t       got = 0;
    if (_in_file_uptr)
    {
        got                   = size_t(_in_file_uptr->read(_in_inter.data(), b.len));
        const size_t nbr_file = size_t(_in_file_uptr->get_nbr_chn());
        for (size_t c = 0; c < _in_buf.size(); ++c)
        {
            const size_t src = (nbr_file == 1) ? 0 : c;
            // Picks one channel out of the interleaved frames: in a stereo file, frame 3 of
            // channel 1 is sample 3 * 2 + 1 = 7. With a mono file src stays 0 for every input.
            for (size_t i = 0; i < got; ++i) { _in_buf[c][i] = _in_inter[i * nbr_file + src]; }
        }
        // A short read means the end of the file. Dropping the reader makes later blocks skip this
        // branch and get silence.
        if (got < len) { _in_file_uptr.reset(); }
    }
    // Clears what the file did not fill: with 100 frames read for a block of 512, frames 100 to
    // 511. Without it the last block's samples, or whatever the plug-in wrote into its inputs,
    // would be heard again.
    for (auto& chn : _in_buf) { std::fill(chn.begin() + got, chn.begin() + len, 0.f); }
}

// Moves the clock before the plug-in's idle calls, so its timers see the time of this tick. The
// first tick stands at 0 and the one after sixty others at 1,000,000,020 ns. Runs on the thread
// that called run(), which is why _tick_count needs no atomic.
void Session::tick()
{
    clock_ns.store(uint64_t(_tick_count * TICK_NS), std::memory_order_release);
    check(_api.pump_event_loop(), "idle tick");
    check(_api.idle(_inst_ptr), "idle tick");
    ++_tick_count;
}

// The editor in a host window of its own size, pumped as the host's idle time goes.
void Session::run_editor()
{
    if (_api.table_size < offsetof(RtasEntryTable, detach_view) + sizeof(_api.detach_view))
    {
        throw HostError("the plug-in offers no editor view");
    }
    RtasViewPort port{};
    int32_t      w = 0;
    int32_t      h = 0;
    check(_api.attach_view(_inst_ptr, &port, &w, &h), "attaching the editor");
    std::vector<int32_t> status_arr;
    for (uint32_t kind : {uint32_t(1), uint32_t(2)})  // mouse down, mouse up
    {
        RtasViewEvent ev{};
        ev.ev_class    = uint32_t('m') << 24 | uint32_t('o') << 16 | uint32_t('u') << 8 | 's';
        ev.kind        = kind;
        // The middle of the view. Down and up share this point, so together they form one click.
        ev.x           = float(w / 2);
        ev.y           = float(h / 2);
        ev.button      = 1;
        ev.click_count = 1;
        int32_t status = 0;
        check(_api.send_view_event(_inst_ptr, &ev, &status), "an editor event");
        status_arr.push_back(status);
    }
    // Zero ticks still attach, click and detach. These ticks move the clock but do not count
    // towards the rendered time.
    for (int i = 0; i < _opt.editor_ticks; ++i) { tick(); }
    check(_api.detach_view(_inst_ptr), "detaching the editor");
    _out << "Editor " << w << " x " << h << ": click answered " << status_arr[0] << " "
         << status_arr[1] << ", " << _opt.editor_ticks << " idle ticks, detached\n";
}

// One tick for each 1/60 s of rendered time.
void Session::ticks_until(int64_t frames_done)
{
    // Compares by cross-multiplying whole numbers, so no rounding error builds up over a long
    // render. At 44,100 Hz a tick is due every 735 frames: after 512 frames 44,100 exceeds 30,720
    // and none is due, after 1024 the product is 61,440 and one is. A long block may owe several
    // ticks, hence the loop.
    while ((_rendered_ticks + 1) * int64_t(_opt.sample_rate) <= frames_done * 60)
    {
        ++_rendered_ticks;
        tick();
    }
}

// Needs _packets in order of frame and pkt_pos kept by the caller from block to block, so that
// each packet goes out once. Packets at or beyond the end of the render stay undelivered.
void Session::deliver_block(const Block& b, size_t& pkt_pos)
{
    // Each packet goes out before the block that plays it, stamped with its offset in that block.
    while (pkt_pos < _packets.size() && _packets[pkt_pos].frame < b.start + b.len)
    {
        DirectMidiPacket p = _packets[pkt_pos].packet;
        // For a block starting at frame 512, a packet due at frame 700 gets offset 188. The stamp
        // goes into a copy and leaves the stored packet unchanged.
        p.mTimestamp       = uint32_t(_packets[pkt_pos].frame - b.start);
        check(_api.deliver_midi(_inst_ptr, &p), "MIDI delivery");
        ++pkt_pos;
    }
}

void Session::render_block(const Block& b, size_t& auto_pos)
{
    // Control changes take effect at block starts: with blocks of 512, one due at frame 441 is
    // applied before the block at 512. The list must be in time order, because the loop stops at
    // the first change not yet due.
    while (auto_pos < _opt.automation.size() &&
           frame_of(_opt.automation[auto_pos].time_s, _opt.sample_rate) <= b.start)
    {
        const AutomationSpec& a = _opt.automation[auto_pos];
        check(_api.set_control(_inst_ptr, a.control, a.value),
              "control change of control " + std::to_string(a.control));
        ++auto_pos;
    }
    read_input(b);
    // Entries without a channel stay null, as the second one does for a mono type.
    float* in_arr[2]  = {};
    float* out_arr[2] = {};
    for (size_t c = 0; c < _in_buf.size() && c < 2; ++c)
    {
        in_arr[c] = _in_buf[c].data();  // the plug-in may write into its inputs
    }
    for (size_t c = 0; c < _out_buf.size() && c < 2; ++c) { out_arr[c] = _out_buf[c].data(); }
    // Tested here instead of through check() so that the message can name the frame where the
    // render stopped.
    const int32_t ret = _api.render(_inst_ptr, in_arr, out_arr, b.len);
    if (ret < 0)
    {
        throw HostError("render failed at frame " + std::to_string(b.start) + " (plug-in code " +
                        std::to_string(ret) + ")");
    }
    _wav_uptr->write_planar(_out_ptr_arr.data(), b.len);
}

// Delivers a block's MIDI, renders it, then runs the idle ticks its frames have earned, all on the
// calling thread. The same options therefore give the same order of plug-in calls.
void Session::render_offline()
{
    size_t    pkt_pos  = 0;
    size_t    auto_pos = 0;
    BlockWalk walk(_sched, _total);
    Block     b{};
    while (walk.next(b))
    {
        deliver_block(b, pkt_pos);
        render_block(b, auto_pos);
        ++_nbr_blocks;
        ticks_until(b.start + b.len);
    }
}

// MIDI on its own thread and rendering on an audio thread, in step: the packets of a block go out
// once the block before it is rendered, and the block waits for its packets. Idle stays here.
void Session::render_concurrent()
{
    // Two counters pass the turn back and forth. MIDI for block i waits for rendered to reach i,
    // and rendering block i waits for delivered to reach i + 1. From 0 and 0, MIDI 0 makes
    // delivered 1, audio 0 makes rendered 1, then MIDI 1 may go. Delivery and rendering thus never
    // overlap, while idle calls may run beside either.
    std::atomic<size_t>  delivered{0};  // blocks whose packets are out
    std::atomic<size_t>  rendered{0};
    std::atomic<int64_t> frames_done{0};
    std::atomic<bool>    done_flag{false};
    std::atomic<bool>    abort_flag{false};
    // Each thread writes its own text, and both are read after the joins, so they need no lock.
    std::string          midi_err;
    std::string          audio_err;
    // Spins, yielding the processor, until the count reaches the target. False means some thread
    // has failed and the caller must leave; without the abort test the others would wait for a
    // turn that never comes.
    auto                 wait_for = [&](const std::atomic<size_t>& count, size_t target)
    {
        while (count.load(std::memory_order_acquire) < target && !abort_flag.load())
        {
            std::this_thread::yield();
        }
        return !abort_flag.load();
    };
    std::thread midi_thread(
        [&]
        {
            // An exception leaving a thread's function would end the whole process, so it is
            // stored as text and thrown again on the calling thread.
            try
            {
                size_t    pkt_pos = 0;
                BlockWalk walk(_sched, _total);
                Block     b{};
                for (size_t i = 0; walk.next(b); ++i)
                {
                    if (!wait_for(rendered, i)) { return; }
                    deliver_block(b, pkt_pos);
                    delivered.store(i + 1, std::memory_order_release);
                }
            }
            catch (const std::exception& e)
            {
                midi_err = e.what();
                abort_flag.store(true);
            }
        });
    std::thread audio_thread(
        [&]
        {
            try
            {
                size_t    auto_pos = 0;
                BlockWalk walk(_sched, _total);
                Block     b{};
                for (size_t i = 0; walk.next(b); ++i)
                {
                    if (!wait_for(delivered, i + 1)) { return; }
                    render_block(b, auto_pos);
                    // Stored before rendered and done_flag, so whoever sees the end of the render
                    // also sees the final frame count.
                    frames_done.store(b.start + b.len, std::memory_order_release);
                    rendered.store(i + 1, std::memory_order_release);
                }
                done_flag.store(true, std::memory_order_release);
            }
            catch (const std::exception& e)
            {
                audio_err = e.what();
                abort_flag.store(true);
            }
        });
    std::string idle_err;
    // The idle loop's own errors are caught too, because both threads must be joined before
    // leaving: destroying a joinable std::thread terminates the program.
    try
    {
        while (!done_flag.load(std::memory_order_acquire) && !abort_flag.load())
        {
            ticks_until(frames_done.load(std::memory_order_acquire));
            // Short against the tick period of about 16.7 ms, so ticks come close to their time
            // without keeping a processor busy.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    catch (const std::exception& e)
    {
        idle_err = e.what();
        abort_flag.store(true);
    }
    midi_thread.join();
    audio_thread.join();
    // If several threads failed, one error is reported: audio first, then MIDI, then idle.
    for (const std::string* e : {&audio_err, &midi_err, &idle_err})
    {
        if (!e->empty()) { throw HostError(*e); }
    }
    _nbr_blocks = int64_t(rendered.load());
    // The idle loop can end before it has seen the last frames. This makes up the missing ticks,
    // so their number equals that of an offline render.
    ticks_until(frames_done.load());
}

// The order of steps matters: the clock and the MIDI interface are set before the plug-in loads,
// state is restored before ticks or sound, and chunks are saved after the render so that they hold
// the state it left.
void Session::run()
{
    setup_host();
    check(_api.load(&_group_ptr), "loading the plug-in");
    list_types();
    if (_opt.list_flag || _opt.out_path.empty()) { return; }

    const int32_t type_index = select_type();
    check(_api.get_type_info(_group_ptr, type_index, &_type), "reading the effect type");
    const RtasHostCallbacks cb{&_counters, &on_touched, &on_value, &on_released};
    const int32_t           ret =
        _api.create_instance(_group_ptr, type_index, _opt.sample_rate, &cb, &_inst_ptr);
    if (ret < 0 || _inst_ptr == nullptr)
    {
        // Cleared so that the destructor does not destroy an instance whose creation was reported
        // as failed.
        _inst_ptr = nullptr;
        throw HostError("the plug-in refused an instance of '" + four_cc_text(_type.type_id) +
                        "' at " + std::to_string(_opt.sample_rate) + " Hz (plug-in code " +
                        std::to_string(ret) + ")");
    }

    list_controls();

    // MIDI: the file's messages, then the notes of the command line, in time order.
    std::vector<MidiEvent> events;
    if (!_opt.midi_path.empty())
    {
        const std::vector<uint8_t> smf = read_whole_file(_opt.midi_path, MAX_MIDI_FILE);
        events                         = SmfReader::read(smf.data(), smf.size());
    }
    const std::vector<MidiEvent> notes = notes_to_events(_opt.notes);
    events.insert(events.end(), notes.begin(), notes.end());
    // The sort is stable, so messages of equal time keep their order: a program change stays ahead
    // of the note that follows it in the file, and file messages stay ahead of command-line notes.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.time_s < b.time_s; });
    double length_s = _opt.length_s;
    // A negative length means automatic: with the last event at 4 s and a tail of 2 s, 6 s are
    // rendered. Without events just the tail remains.
    if (length_s < 0) { length_s = (events.empty() ? 0.0 : events.back().time_s) + _opt.tail_s; }
    if (length_s > 3600) { throw HostError("render of more than one hour refused"); }
    _total   = frame_of(length_s, _opt.sample_rate);
    _packets = make_packets(events, _opt.sample_rate);
    _sched   = _opt.random_flag ? BlockSchedule::random(_opt.random_seed, _opt.random_max)
                                : BlockSchedule::fixed(_opt.block_len);
    // Buffers are sized once for the longest block, at least one frame, so nothing is reallocated
    // during the render.
    const size_t max_len = size_t(std::max(_opt.random_flag ? _opt.random_max : _opt.block_len, 1));
    _out_buf.assign(size_t(_type.outputs), std::vector<float>(max_len, 0.f));
    for (const auto& chn : _out_buf) { _out_ptr_arr.push_back(chn.data()); }
    open_input(_type.inputs, max_len);

    // Every destination is opened before the render, so a wrong path costs no render time.
    _out_file_uptr = std::make_unique<OutputFile>(_opt.out_path);
    // Opened in list order, since save_chunks() finds its file by the same index.
    for (const ChunkFileSpec& c : _opt.save_chunks)
    {
        _chunk_file_arr.push_back(std::make_unique<OutputFile>(c.path));
    }
    _wav_uptr = std::make_unique<WavWriter>(*_out_file_uptr, _opt.sample_rate, _type.outputs,
                                            _total, WavFormat::FLOAT32);

    load_chunks();
    // The pre-roll lets the plug-in do idle work on the restored state before the first frame.
    // Sixty ticks put its clock about one second ahead of the render position.
    for (int i = 0; i < _opt.preroll_ticks; ++i) { tick(); }
    if (_opt.editor_ticks >= 0) { run_editor(); }
    if (_opt.concurrent_flag) { render_concurrent(); }
    else { render_offline(); }
    _wav_uptr->finish();
    _out_file_uptr->commit();
    save_chunks();
    _out << "Rendered " << _total << " frames in " << _nbr_blocks << " blocks to " << _opt.out_path
         << "\n";
    _out << "Host controls: " << _counters.touched.load() << " touched, " << _counters.set.load()
         << " set, " << _counters.released.load() << " released\n";
}

}  // namespace

// A destructor does not run for an object whose constructor throws, so each failure after dlopen()
// closes the handle itself.
PlugInModule::PlugInModule(const std::string& bundle_path)
{
    const std::string so_path = so_path_of(bundle_path);
    if (!is_file(so_path)) { throw HostError("no plug-in at " + so_path); }
    // RTLD_NOW resolves all functions at once, so a missing one fails here and not in the middle
    // of a render. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
    _handle_ptr = ::dlopen(so_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_handle_ptr == nullptr)
    {
        const char* err = ::dlerror();
        throw HostError("cannot load " + so_path + ": " + (err != nullptr ? err : "unknown error"));
    }
    auto entry = reinterpret_cast<RtasEntryFnc>(::dlsym(_handle_ptr, RTAS_ENTRY_NAME));
    if (entry == nullptr)
    {
        ::dlclose(_handle_ptr);
        throw HostError(so_path + " has no entry " RTAS_ENTRY_NAME);
    }
    _table_ptr = entry(RTAS_HOST_API_VERSION);
    // The version must match exactly, but the table may be larger than the one known here: entries
    // added at its end do no harm, while a shorter table would be read past its end.
    if (_table_ptr == nullptr || _table_ptr->api_version != RTAS_HOST_API_VERSION ||
        _table_ptr->table_size < sizeof(RtasEntryTable))
    {
        ::dlclose(_handle_ptr);
        throw HostError(so_path + " speaks another version of the plug-in interface");
    }
}

PlugInModule::~PlugInModule()
{
    if (_handle_ptr != nullptr) { ::dlclose(_handle_ptr); }
}

// Derives the library's path from the folder name: "/fx/Synth.bundle/" becomes
// "/fx/Synth.bundle/Contents/Linux-x86_64/Synth.so".
std::string PlugInModule::so_path_of(const std::string& bundle_path)
{
    std::string path = bundle_path;
    // Trailing slashes would leave an empty base name. The size test keeps a lone "/" from
    // becoming an empty path.
    while (path.size() > 1 && path.back() == '/') { path.pop_back(); }
    const size_t      slash = path.rfind('/');
    const std::string base  = (slash == std::string::npos) ? path : path.substr(slash + 1);
    const std::string ext   = ".bundle";
    // Testing the length first keeps the subtraction from wrapping below zero and refuses a folder
    // called just ".bundle".
    if (base.size() <= ext.size() || base.compare(base.size() - ext.size(), ext.size(), ext) != 0)
    {
        throw HostError("'" + bundle_path + "' is not a folder named <name>.bundle");
    }
    const std::string name = base.substr(0, base.size() - ext.size());
    return path + "/Contents/Linux-x86_64/" + name + ".so";
}

// Splits each message into pieces of at most MAX_BYTES, all on the message's frame and in byte
// order; one of 2 * MAX_BYTES + 1 bytes gives three packets. Order is kept, so events sorted by
// time give the frame order that deliver_block() needs.
std::vector<TimedPacket> make_packets(const std::vector<MidiEvent>& events, int32_t sample_rate)
{
    std::vector<TimedPacket> packets;
    for (const MidiEvent& e : events)
    {
        const int64_t frame = frame_of(e.time_s, sample_rate);
        for (size_t pos = 0; pos < e.bytes.size(); pos += DirectMidiPacket::MAX_BYTES)
        {
            TimedPacket tp;
            tp.frame          = frame;
            const size_t n    = std::min(e.bytes.size() - pos, size_t(DirectMidiPacket::MAX_BYTES));
            tp.packet.mLength = uint32_t(n);
            std::memcpy(tp.packet.mData, e.bytes.data() + pos, n);
            packets.push_back(tp);
        }
    }
    return packets;
}

// Accepts a record if it holds at least a full header and its leading size field equals its real
// length, so both cut and extended files are refused. The length test comes first because the
// field is read from those bytes.
void check_chunk_record(const std::vector<uint8_t>& rec, const std::string& what)
{
    if (rec.size() < size_t(rtas::CHUNK_HEADER_SIZE))
    {
        throw HostError(what + ": " + std::to_string(rec.size()) +
                        " bytes, shorter than the 56-byte chunk header");
    }
    int32_t size_field = 0;
    std::memcpy(&size_field, rec.data(), sizeof(size_field));
    if (size_field < 0 || size_t(size_field) != rec.size())
    {
        throw HostError(what + ": its length " + std::to_string(rec.size()) +
                        " disagrees with its size field " + std::to_string(size_field));
    }
}

// The session is a local object, so the plug-in is released even when run() throws; the error then
// goes on to the caller.
void run_host(const HostOptions& opt, std::ostream& out)
{
    Session s(opt, out);
    s.run();
}

}  // namespace host
