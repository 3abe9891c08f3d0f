/*
 * Hosts a plug-in's editor in an X11 window and obeys text commands from a file descriptor, one
 * answer for each finished or failed command. The main thread owns the display, the idle ticks and
 * the command queue, while a second thread renders audio blocks at the pace of the sample rate. A
 * recording passes between them through one job: the main thread prepares and posts it, the audio
 * thread fills it and marks it done, and the main thread writes the file and resets it. Setup runs
 * from loading the plug-in through restoring its state to opening the editor and starting audio,
 * and teardown undoes this with the editor leaving first.
 */
#include "EditorSession.h"

#include "HostSession.h"
#include "OutputFile.h"
#include "WavFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace host
{

// Must run while the audio thread is not working on the job, because these fields have no lock.
// The frame buffer gets its full size here, so that run_block only writes into it and does not
// allocate.
void RenderJob::prepare(int nbr_chn, int64_t nbr_frames, int key, int velocity, int64_t hold_frames)
{
    _nbr_chn     = nbr_chn;
    _nbr_frames  = nbr_frames;
    _key         = key;
    _velocity    = velocity;
    _hold_frames = hold_frames;
    _pos         = 0;
    _off_sent    = false;
    _frames.assign(size_t(nbr_chn) * size_t(nbr_frames), 0.f);
}

// Renders one block whether or not a job is posted, and copies the output only while one runs. A
// negative code from the plug-in returns at once and leaves the job short of DONE, so the caller
// has to report the failure by another way.
int32_t RenderJob::run_block(BlockRenderer& r, float* const* in_arr, float* const* out_arr,
                             int32_t len)
{
    int state = POSTED;
    if (_state.load(std::memory_order_acquire) == POSTED)
    {
        _state.compare_exchange_strong(state, RUNNING, std::memory_order_acq_rel);
        // A negative key means a recording without a note, just of what the plug-in plays by
        // itself.
        if (_key >= 0)
        {
            DirectMidiPacket p{};
            p.mLength  = 3;
            p.mData[0] = 0x90;
            p.mData[1] = uint8_t(_key);
            p.mData[2] = uint8_t(_velocity);
            if (const int32_t ret = r.deliver(p); ret < 0) { return ret; }
        }
    }
    const bool running = (_state.load(std::memory_order_relaxed) == RUNNING);
    // True in the block that contains the note's end. With a hold of 1000 and blocks of 512, the
    // second block has 1000 < 1024 and the note-off gets the offset 1000 - 512 = 488. A hold of
    // exactly 1024 falls to the third block at offset 0.
    if (running && _key >= 0 && !_off_sent && _hold_frames < _pos + len)
    {
        DirectMidiPacket p{};
        p.mLength    = 3;
        p.mData[0]   = 0x80;
        p.mData[1]   = uint8_t(_key);
        p.mTimestamp = uint32_t(std::max<int64_t>(_hold_frames - _pos, 0));
        _off_sent    = true;
        if (const int32_t ret = r.deliver(p); ret < 0) { return ret; }
    }
    if (const int32_t ret = r.render(in_arr, out_arr, len); ret < 0) { return ret; }
    if (!running) { return 0; }
    // The last block may be used only in part: for 1000 frames in blocks of 512 the second one
    // gives 488.
    const int64_t n = std::min<int64_t>(len, _nbr_frames - _pos);
    for (int64_t i = 0; i < n; ++i)
    {
        for (int c = 0; c < _nbr_chn; ++c)
        {
            // Channels are interleaved, frame by frame, as the WAV writer and the level
            // measurement take them.
            _frames[size_t((_pos + i) * _nbr_chn + c)] = out_arr[c][i];
        }
    }
    _pos += n;
    if (_pos >= _nbr_frames)
    {
        // A note held past the end is let go with the last block, so nothing hangs.
        if (_key >= 0 && !_off_sent)
        {
            DirectMidiPacket p{};
            p.mLength  = 3;
            p.mData[0] = 0x80;
            p.mData[1] = uint8_t(_key);
            _off_sent  = true;
            r.deliver(p);
        }
        // Stored after the last write to the frames, with release order, so a thread that sees
        // DONE through an acquire load also sees the whole recording.
        _state.store(DONE, std::memory_order_release);
    }
    return 0;
}

// Takes peak and RMS over all channels together. The sum is kept in double so that long recordings
// do not lose small samples, and empty input skips the division by zero.
Level measure_level(const std::vector<float>& inter)
{
    Level  l;
    double sum = 0;
    for (float v : inter)
    {
        l.peak = std::max(l.peak, double(std::fabs(v)));
        sum += double(v) * double(v);
    }
    if (!inter.empty()) { l.rms = std::sqrt(sum / double(inter.size())); }
    return l;
}

void write_ppm(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb)
{
    // Checked before the output file is opened, so a bad picture does not touch the path.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height))
    {
        throw HostError("no picture to write to " + path);
    }
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> body;
    body.reserve(rgb.size() * 3);
    for (uint32_t p : rgb)
    {
        // Each pixel is packed as 0xRRGGBB, and the casts keep the low byte of each shift. The top
        // byte of the word is ignored.
        body.push_back(uint8_t(p >> 16));
        body.push_back(uint8_t(p >> 8));
        body.push_back(uint8_t(p));
    }
    OutputFile f(path);
    f.write(head.data(), head.size());
    f.write(body.data(), body.size());
    f.commit();
}

namespace
{

constexpr double TICK_S = 1.0 / 60;  // the idle path's period, twice the editor's fast timer

// The host's own connection: its errors are reported, never fatal; a lost server ends the
// session in order.
std::atomic<bool> display_lost_flag{false};

// Replaces Xlib's default handler, which would end the process on the first protocol error. Xlib
// ignores the value returned here.
int on_x_error(Display* dpy, XErrorEvent* e)
{
    char txt[128] = {};
    XGetErrorText(dpy, e->error_code, txt, int(sizeof(txt)));
    std::fprintf(stderr, "tvx-host: X error: %s (request %d, resource 0x%lx)\n", txt,
                 int(e->request_code), e->resourceid);
    return 0;
}

// Only notes the loss. Xlib goes on to the exit handler after this returns, which is why
// open_display sets one too.
int on_x_io_error(Display*)
{
    display_lost_flag.store(true);
    return 0;
}

// Lets RenderJob drive the plug-in's function table through the BlockRenderer interface. It owns
// neither the table nor the instance, so the audio thread must have stopped before the instance is
// destroyed.
class EntryRenderer : public BlockRenderer
{
public:
    EntryRenderer(const RtasEntryTable& api, RtasInstance* inst_ptr)
        : _api(api), _inst_ptr(inst_ptr)
    {
    }
    int32_t deliver(const DirectMidiPacket& packet) override
    {
        return _api.deliver_midi(_inst_ptr, &packet);
    }
    int32_t render(float* const* in_arr, float* const* out_arr, int32_t nbr_spl) override
    {
        return _api.render(_inst_ptr, in_arr, out_arr, nbr_spl);
    }

private:
    const RtasEntryTable& _api;
    RtasInstance*         _inst_ptr;
};

// Splits at any run of white space, so no word is ever empty, and a file name in a command cannot
// contain a space.
std::vector<std::string> split_words(const std::string& line)
{
    std::istringstream       in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) { words.push_back(w); }
    return words;
}

class EditorSession
{
public:
    EditorSession(const HostOptions& opt, int cmd_fd, std::ostream& out)
        : _opt(opt), _cmd_fd(cmd_fd), _out(out), _module(opt.bundle_path), _api(_module.api())
    {
    }
    // Also covers a run() that threw halfway. After a normal run() everything is already cleared
    // and this does nothing.
    ~EditorSession() { teardown(); }
    EditorSession(const EditorSession&)            = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    void run();
    const SampleReport& get_sample_report() const noexcept { return _sample_report; }

private:
    using Clock = std::chrono::steady_clock;

    void    check(int32_t ret, const std::string& what) const;
    void    open_display();
    void    open_editor();
    void    start_audio();
    void    stop_audio() noexcept;
    void    audio_loop() noexcept;
    void    tick();
    void    read_commands();
    void    handle_x_events();
    // False while the command waits for the audio thread or for idle ticks.
    bool run_command(const std::vector<std::string>& words);
    bool finish_render();
    void cmd_render(const std::vector<std::string>& words);
    void cmd_param(const std::vector<std::string>& words);
    void cmd_screenshot(const std::vector<std::string>& words);
    void answer(const std::string& line);
    void teardown() noexcept;

    // Held by reference, as is the output stream: both must outlive the session.
    const HostOptions&    _opt;
    int                   _cmd_fd;
    std::ostream&         _out;
    // Declared before _api, which refers to the module's table and is initialised from it.
    PlugInModule          _module;
    const RtasEntryTable& _api;
    RtasPlugIn*           _group_ptr = nullptr;
    RtasInstance*         _inst_ptr  = nullptr;
    RtasTypeInfo          _type{};
    Display*              _dpy       = nullptr;
    Window                _win       = 0;
    Atom                  _wm_proto  = 0;
    Atom                  _wm_del    = 0;
    int32_t               _width     = 0;
    int32_t               _height    = 0;
    bool                  _attached  = false;
    bool                  _quit      = false;
    int64_t               _nbr_ticks = 0;

    // Text read so far that has no newline yet.
    std::string                          _cmd_buf;
    bool                                 _cmd_eof = false;
    std::deque<std::vector<std::string>> _cmd_queue;
    int64_t                              _sync_until = -1;  // tick count a sync waits for
    std::string                          _render_path;

    std::unique_ptr<EntryRenderer> _renderer_uptr;
    SampleReport                   _sample_report;
    RenderJob                      _job;
    std::thread                    _audio_thread;
    std::atomic<bool>              _audio_stop{false};
    // Zero while the audio thread works, otherwise the negative plug-in code that ended it.
    std::atomic<int32_t>           _audio_err{0};
    std::atomic<int64_t>           _audio_frames{0};
};

// Turns a negative plug-in code into an exception. Zero and positive results pass.
void EditorSession::check(int32_t ret, const std::string& what) const
{
    if (ret < 0) { throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")"); }
}

void EditorSession::open_display()
{
    // These handlers apply to the whole process and are set before the connection is opened, so
    // they cover it from the start.
    XSetErrorHandler(&on_x_error);
    XSetIOErrorHandler(&on_x_io_error);
    _dpy = XOpenDisplay(nullptr);
    if (_dpy == nullptr)
    {
        const char* name = std::getenv("DISPLAY");
        throw HostError(std::string("cannot open the X display '") + (name != nullptr ? name : "") +
                        "'");
    }
    // Xlib's default exit handler ends the process after a lost connection. With this one the
    // failing call returns, and the main loop sees the flag and leaves.
    XSetIOErrorExitHandler(
        _dpy, [](Display*, void*) { display_lost_flag.store(true); }, nullptr);
}

// The host's top-level window, made before the view so that the view can open inside it, then
// sized to the view and shown.
void EditorSession::open_editor()
{
    // table_size tells how much of the table the plug-in provides. The whole detach_view member
    // must lie inside it before the entry may be read.
    if (_api.table_size < offsetof(RtasEntryTable, detach_view) + sizeof(_api.detach_view))
    {
        throw HostError("the plug-in offers no editor view");
    }
    const int screen = DefaultScreen(_dpy);
    _win             = XCreateSimpleWindow(_dpy, RootWindow(_dpy, screen), 0, 0, 1, 1, 0,
                                           BlackPixel(_dpy, screen), BlackPixel(_dpy, screen));
    // Asks for DestroyNotify among others, by which handle_x_events learns that the window is
    // gone.
    XSelectInput(_dpy, _win, StructureNotifyMask);
    _wm_proto = XInternAtom(_dpy, "WM_PROTOCOLS", False);
    _wm_del   = XInternAtom(_dpy, "WM_DELETE_WINDOW", False);
    // With this protocol set, the window manager sends a message when the user closes the window,
    // and does not cut the connection.
    XSetWMProtocols(_dpy, _win, &_wm_del, 1);
    RtasGroupInfo g{};
    check(_api.get_group_info(_group_ptr, &g), "reading the group");
    XStoreName(_dpy, _win, g.name);
    // The window must exist on the server before its id is handed over, since a view with its own
    // connection could otherwise name it too early.
    XSync(_dpy, False);

    RtasViewPort port{};
    port.native_window = uint64_t(_win);
    check(_api.attach_view(_inst_ptr, &port, &_width, &_height), "attaching the editor");
    // Set before the size is checked, so that teardown also detaches a view that reported no size.
    _attached = true;
    if (_width <= 0 || _height <= 0) { throw HostError("the editor has no size"); }
    XResizeWindow(_dpy, _win, unsigned(_width), unsigned(_height));
    // A fixed size: the editor does not resize.
    XSizeHints* hints_ptr = XAllocSizeHints();
    if (hints_ptr != nullptr)
    {
        hints_ptr->flags     = PMinSize | PMaxSize;
        hints_ptr->min_width = hints_ptr->max_width = _width;
        hints_ptr->min_height = hints_ptr->max_height = _height;
        XSetWMNormalHints(_dpy, _win, hints_ptr);
        XFree(hints_ptr);
    }
    XMapRaised(_dpy, _win);
    XSync(_dpy, False);
}

void EditorSession::start_audio()
{
    // The renderer has to exist before the thread starts, because the loop uses it in its first
    // block.
    _renderer_uptr = std::make_unique<EntryRenderer>(_api, _inst_ptr);
    _audio_thread  = std::thread([this] { audio_loop(); });
}

// Can be called again or without a started thread: joinable is false in both cases.
void EditorSession::stop_audio() noexcept
{
    _audio_stop.store(true);
    if (_audio_thread.joinable()) { _audio_thread.join(); }
}

// Blocks of the host's length at the pace of the sample rate, as a sound card would ask for
// them; a slow block is not made up for by a burst.
void EditorSession::audio_loop() noexcept
{
    const int32_t                   len = std::max(_opt.block_len, 1);
    std::vector<std::vector<float>> in_buf(size_t(std::max(_type.inputs, 0)),
                                           std::vector<float>(size_t(len), 0.f));
    std::vector<std::vector<float>> out_buf(size_t(std::max(_type.outputs, 0)),
                                            std::vector<float>(size_t(len), 0.f));
    float*                          in_arr[2]  = {};
    // Room for two channels. run() refuses a type with more outputs, input channels past the
    // second are not passed on, and an unused slot stays null.
    float*                          out_arr[2] = {};
    for (size_t c = 0; c < in_buf.size() && c < 2; ++c) { in_arr[c] = in_buf[c].data(); }
    for (size_t c = 0; c < out_buf.size() && c < 2; ++c) { out_arr[c] = out_buf[c].data(); }
    // For example, 480 frames at 48000 Hz give a period of 10 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(len) / double(_opt.sample_rate)));
    auto due = Clock::now();
    while (!_audio_stop.load(std::memory_order_acquire))
    {
        // Cleared for every block, because render receives writable pointers and could leave
        // something in the input.
        for (auto& chn : in_buf) { std::fill(chn.begin(), chn.end(), 0.f); }
        const int32_t ret = _job.run_block(*_renderer_uptr, in_arr, out_arr, len);
        if (ret < 0)
        {
            _audio_err.store(ret);  // a waiting render sees it
            return;
        }
        _audio_frames.fetch_add(len, std::memory_order_relaxed);
        // The due time advances by whole periods, so sleeping a little too long does not add up.
        // If a 10 ms block takes 25 ms, due is moved from 10 to 25, and the next block starts at
        // once with its end due at 35. Left at 10, it would let several blocks run without a
        // pause.
        due += period;
        const auto now = Clock::now();
        if (due < now) { due = now; }
        std::this_thread::sleep_until(due);
    }
}

// One idle pass. The count rises only after both calls succeeded, and "sync" measures its wait by
// it.
void EditorSession::tick()
{
    check(_api.pump_event_loop(), "idle tick");
    check(_api.idle(_inst_ptr), "idle tick");
    ++_nbr_ticks;
}

void EditorSession::answer(const std::string& line)
{
    _out << line << "\n";
    // Flushed per line, so that a program waiting at the other end of a pipe gets the answer at
    // once.
    _out.flush();
}

// Does a single read after poll has reported the descriptor, so it does not hold up the idle
// ticks. Only lines ended by a newline are queued; a partial one waits in _cmd_buf for the next
// read.
void EditorSession::read_commands()
{
    char          buf[4096];
    const ssize_t n = ::read(_cmd_fd, buf, sizeof(buf));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) { return; }
    // End of input and a real read error are treated alike. Commands already queued still run
    // before the session quits.
    if (n <= 0)
    {
        _cmd_eof = true;
        return;
    }
    _cmd_buf.append(buf, size_t(n));
    for (size_t nl = _cmd_buf.find('\n'); nl != std::string::npos; nl = _cmd_buf.find('\n'))
    {
        std::vector<std::string> words = split_words(_cmd_buf.substr(0, nl));
        _cmd_buf.erase(0, nl + 1);
        if (!words.empty() && words[0][0] != '#') { _cmd_queue.push_back(std::move(words)); }
    }
    if (_cmd_buf.size() > 65536) { _cmd_buf.clear(); }  // no line is that long
}

void EditorSession::handle_x_events()
{
    // Called on each pass whatever poll said, because Xlib may already have read events into its
    // own queue, where poll cannot see them.
    while (!display_lost_flag.load() && XPending(_dpy) > 0)
    {
        XEvent ev{};
        XNextEvent(_dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.window == _win &&
            Atom(ev.xclient.message_type) == _wm_proto && Atom(ev.xclient.data.l[0]) == _wm_del)
        {
            _quit = true;
        }
        else if (ev.type == DestroyNotify && ev.xdestroywindow.window == _win)
        {
            // Cleared so that teardown does not destroy a window that no longer exists.
            _win  = 0;
            _quit = true;
        }
    }
}

// True means the command is finished, also after an error, and run() drops it. False keeps it at
// the front to be called again on the next pass, so later commands wait and the order is kept.
bool EditorSession::run_command(const std::vector<std::string>& words)
{
    const std::string& cmd = words[0];
    try
    {
        if (cmd == "quit") { _quit = true; }
        else if (cmd == "sync")
        {
            // Answered once two more idle passes have run: input sent before it has been seen.
            if (_sync_until < 0)
            {
                // At tick 10 this gives 12, and the command is asked again until the count gets
                // there.
                _sync_until = _nbr_ticks + 2;
                return false;
            }
            if (_nbr_ticks < _sync_until) { return false; }
            _sync_until = -1;
            answer("ok sync " + std::to_string(_nbr_ticks));
        }
        else if (cmd == "render")
        {
            // The job's state tells the first call from the repeated ones: IDLE starts a
            // recording, anything else looks whether it has ended.
            if (_job.get_state() == RenderJob::IDLE)
            {
                cmd_render(words);
                return false;
            }
            return finish_render();
        }
        else if (cmd == "param") { cmd_param(words); }
        else if (cmd == "screenshot") { cmd_screenshot(words); }
        else if (cmd == "window")
        {
            answer("ok window " + std::to_string(_win) + " " + std::to_string(_width) + " " +
                   std::to_string(_height));
        }
        else { answer("error unknown command '" + cmd + "'"); }
    }
    catch (const std::exception& e)
    {
        // Puts both waiting commands back to their start, or the next "render" or "sync" would be
        // taken for a repeated call of the failed one.
        _job.reset();
        _sync_until = -1;
        answer("error " + cmd + ": " + e.what());
    }
    return true;
}

// render FILE SECONDS [KEY [VELOCITY [HOLD_SECONDS]]]
void EditorSession::cmd_render(const std::vector<std::string>& words)
{
    if (words.size() < 3 || words.size() > 6)
    {
        throw UsageError("FILE SECONDS [KEY [VELOCITY [HOLD_SECONDS]]] expected");
    }
    // Builds command-line options from the words. "render a.wav 2 60" becomes "--length 2 --note
    // 60,0,2,100,1": the note starts at 0, is held for the whole length and has velocity 100.
    std::vector<std::string> args{"--length", words[2]};
    if (words.size() >= 4)
    {
        const std::string vel  = words.size() >= 5 ? words[4] : "100";
        const std::string hold = words.size() >= 6 ? words[5] : words[2];
        args.insert(args.end(), {"--note", words[3] + ",0," + hold + "," + vel + ",1"});
    }
    // Of the parsed options only the length and the first note are read below, so this name goes
    // no further.
    args.push_back("x.bundle");
    const HostOptions o = parse_args(args);  // the same checks as on the command line
    if (o.length_s <= 0 || o.length_s > 60) { throw UsageError("SECONDS outside 0 to 60"); }
    // Seconds become frames by rounding: 2.5 s at 48000 Hz are 120000 frames.
    const int64_t nbr  = std::llround(o.length_s * _opt.sample_rate);
    int           key  = -1;
    int           vel  = 100;
    int64_t       hold = nbr;
    if (!o.notes.empty())
    {
        key  = o.notes[0].key;
        vel  = o.notes[0].velocity;
        hold = std::llround(o.notes[0].length_s * _opt.sample_rate);
    }
    // Once the audio thread has ended, no block would pick up a new job.
    if (_audio_err.load() < 0) { throw HostError("the audio thread stopped"); }
    // The recording must not replace a file the session reads (the bundle, a bank file).
    HostOptions roles = _opt;
    // Changed in a copy, so the session's own options keep their output path.
    roles.out_path    = words[1];
    check_file_roles(roles);
    _render_path = words[1];
    // All fields are set before the job is posted. From then on it belongs to the audio thread
    // until it is DONE.
    _job.prepare(std::max(_type.outputs, 1), nbr, key, vel, hold);
    _job.post();
}

bool EditorSession::finish_render()
{
    // Asked before the state, because a job cut short by a plug-in error stays RUNNING and would
    // be waited for without end.
    if (_audio_err.load() < 0)
    {
        _job.reset();
        throw HostError("render failed (plug-in code " + std::to_string(_audio_err.load()) + ")");
    }
    if (_job.get_state() != RenderJob::DONE) { return false; }
    // The frames are read without a lock, which holds only after DONE, as run_block writes to them
    // just while the job is RUNNING.
    write_wav(_render_path, _opt.sample_rate, _job.get_nbr_chn(), _job.use_frames());
    const Level l = measure_level(_job.use_frames());
    _job.reset();
    char txt[160];
    std::snprintf(txt, sizeof(txt), " peak %.9g rms %.9g", l.peak, l.rms);
    answer("ok render " + std::to_string(_job.get_nbr_frames()) + " frames to " + _render_path +
           txt);
    return true;
}

// param N: host control N with its value as the plug-in words it.
void EditorSession::cmd_param(const std::vector<std::string>& words)
{
    if (words.size() != 2) { throw UsageError("CONTROL expected"); }
    const int32_t   idx = int32_t(std::strtol(words[1].c_str(), nullptr, 10));
    RtasControlInfo c{};
    check(_api.get_control_info(_inst_ptr, idx, &c), "reading control " + words[1]);
    char txt[64] = {};
    check(_api.map_control_value(_inst_ptr, idx, c.value, txt, int32_t(sizeof(txt))),
          "wording control " + words[1]);
    char val[64];
    std::snprintf(val, sizeof(val), "%.9g", c.value_continuous);
    answer("ok param " + std::to_string(idx) + " '" + four_cc_text(c.id) + "' " + c.name + " = '" +
           txt + "' " + val);
}

// screenshot FILE: the host window as the screen shows it, the editor inside it included.
void EditorSession::cmd_screenshot(const std::vector<std::string>& words)
{
    if (words.size() != 2) { throw UsageError("FILE expected"); }
    XSync(_dpy, False);
    // Xlib returns null when the server refuses the request, for example while the window is not
    // viewable. on_x_error has then already printed the reason.
    XImage* img_ptr =
        XGetImage(_dpy, _win, 0, 0, unsigned(_width), unsigned(_height), AllPlanes, ZPixmap);
    if (img_ptr == nullptr) { throw HostError("the window cannot be read"); }
    // Scales one colour field of any width to 0 to 255. For the mask 0xF800 the shift is 11 and
    // the field's maximum 31, so 31 gives 255 and 16 gives 4080 / 31 = 131. An empty mask returns
    // early, since the search for its lowest bit would not end.
    auto widen = [](unsigned long pixel, unsigned long mask) -> uint32_t
    {
        if (mask == 0) { return 0; }
        int shift = 0;
        while (((mask >> shift) & 1) == 0) { ++shift; }
        return uint32_t(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    std::vector<uint32_t> rgb;
    rgb.reserve(size_t(_width) * size_t(_height));
    for (int y = 0; y < _height; ++y)
    {
        for (int x = 0; x < _width; ++x)
        {
            const unsigned long p = XGetPixel(img_ptr, x, y);
            rgb.push_back(widen(p, img_ptr->red_mask) << 16 | widen(p, img_ptr->green_mask) << 8 |
                          widen(p, img_ptr->blue_mask));
        }
    }
    // Freed before the file is written, because write_ppm can throw.
    XDestroyImage(img_ptr);
    write_ppm(words[1], _width, _height, rgb);
    answer("ok screenshot " + words[1]);
}

void EditorSession::run()
{
    // Clock, MIDI interface and tempo are set before the plug-in is loaded. A host tempo is passed
    // only together with version 2 of the interface.
    check(_api.set_time_source(nullptr), "setting the clock");
    check(_api.set_direct_midi_version(_opt.tempo_flag ? 2 : 1), "setting the MIDI interface");
    if (_opt.tempo_flag) { check(_api.set_host_tempo(_opt.tempo), "setting the tempo"); }
    open_display();
    check(_api.load(&_group_ptr), "loading the plug-in");
    const int32_t type_idx = select_type(_api, _group_ptr, _opt.type_sel);
    check(_api.get_type_info(_group_ptr, type_idx, &_type), "reading the effect type");
    // audio_loop has pointers for two output channels, and a type without outputs would give
    // nothing to record.
    if (_type.outputs <= 0 || _type.outputs > 2)
    {
        throw HostError("effect type '" + four_cc_text(_type.type_id) + "' has " +
                        std::to_string(_type.outputs) + " outputs");
    }
    check(_api.create_instance(_group_ptr, type_idx, _opt.sample_rate, nullptr, &_inst_ptr),
          "creating the instance");
    // A host reopening a project restores the state before it opens the editor. Standard output
    // carries the answers only: what was chosen goes to standard error.
    std::ostringstream chosen;
    restore_state(_api, _inst_ptr, _opt, chosen);
    std::cerr << chosen.str();
    // These ticks run before there is an editor or audio, and they count in _nbr_ticks like the
    // later ones.
    for (int i = 0; i < _opt.preroll_ticks; ++i) { tick(); }
    open_editor();
    start_audio();
    answer("ok open " + std::to_string(_width) + " x " + std::to_string(_height) + " window " +
           std::to_string(_win));

    const int  x_fd = ConnectionNumber(_dpy);
    auto       due  = Clock::now();
    const auto tick_period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(TICK_S));
    while (!_quit && !display_lost_flag.load())
    {
        const auto now     = Clock::now();
        // Waits no longer than until the next tick. The time left is cut to whole milliseconds, so
        // during the last fraction poll returns at once and the loop turns until the tick is due.
        const int  wait_ms = int(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
        pollfd     pfd[2]  = {{x_fd, POLLIN, 0}, {_cmd_fd, POLLIN, 0}};
        // After the end of input the descriptor is left out, as it would stay ready and make poll
        // return at once each time.
        const int  nbr_fd  = _cmd_eof ? 1 : 2;
        if (::poll(pfd, nfds_t(nbr_fd), wait_ms) > 0 && nbr_fd == 2 &&
            (pfd[1].revents & (POLLIN | POLLHUP)) != 0)
        {
            read_commands();
        }
        handle_x_events();
        if (Clock::now() >= due)
        {
            tick();
            due += tick_period;
            // A late loop skips the missed ticks and starts a fresh period from now, with no burst
            // to catch up.
            if (due < Clock::now()) { due = Clock::now() + tick_period; }
        }
        // The command is removed only after it returned, because run_command works on a reference
        // to the front of the queue.
        while (!_quit && !_cmd_queue.empty() && run_command(_cmd_queue.front()))
        {
            _cmd_queue.pop_front();
        }
        // Input from a pipe may end early: the session stays until the last queued command, even a
        // running recording, has been answered.
        if (_cmd_eof && _cmd_queue.empty()) { _quit = true; }
    }
    const int64_t ticks = _nbr_ticks;
    // Done before the last answer, so whoever reads that line knows the plug-in has been unloaded.
    teardown();
    answer("ok quit after " + std::to_string(ticks) + " idle ticks");
}

// The host's order: the editor leaves its window while audio still runs, audio stops, the
// instance goes, then the plug-in, then the host's window.
void EditorSession::teardown() noexcept
{
    if (_attached)
    {
        _api.detach_view(_inst_ptr);
        _attached = false;
    }
    // The audio thread calls into the instance, so it must be joined before destroy_instance.
    stop_audio();
    if (_inst_ptr != nullptr)
    {
        try
        {
            // The instance has to be alive to answer this. An exception must not leave a noexcept
            // function, which would end the process, so a failure becomes part of the report.
            _sample_report = ask_missing_samples(_api, _inst_ptr);
        }
        catch (...)
        {
            _sample_report             = SampleReport{};
            _sample_report.failed_flag = true;
            _sample_report.reason      = "the question failed";
        }
        _api.destroy_instance(_inst_ptr);
        _inst_ptr = nullptr;
    }
    if (_group_ptr != nullptr)
    {
        _api.unload(_group_ptr);
        _group_ptr = nullptr;
    }
    if (_dpy != nullptr)
    {
        // With the server lost there is nobody to take the request; only the local side of the
        // connection is closed.
        if (_win != 0 && !display_lost_flag.load()) { XDestroyWindow(_dpy, _win); }
        _win = 0;
        XCloseDisplay(_dpy);
        _dpy = nullptr;
    }
}

}  // namespace

SampleReport run_editor_session(const HostOptions& opt, int cmd_fd, std::ostream& out)
{
    EditorSession s(opt, cmd_fd, out);
    s.run();
    // The report is filled by the teardown at the end of run(), so it is read only after that. If
    // run() throws, the destructor cleans up and the caller gets the exception, not a report.
    return s.get_sample_report();
}

}  // namespace host
