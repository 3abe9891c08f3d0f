/*
 * Renders one plug-in from the command line: it loads the shared object, creates an instance,
 * plays MIDI, automation, tempo and input audio into it, and writes a WAV file plus the state
 * chunks asked for. Session::run fixes the order: the MIDI is read first because it gives the
 * render length and the starting tempo, the host settings precede the plug-in's own load call, and
 * the state is restored before the pre-roll. RenderLoop drives the blocks and FileClient passes
 * the audio on, to a WavWriter when the length is known beforehand or to a Spool when silence ends
 * the render. Errors leave as exceptions, so cleanup rests on destructors and on the order of
 * Session's members.
 */
#include "HostSession.h"

#include "Spool.h"
#include "StateEdit.h"
#include "SystemMemory.h"
#include "TailWatch.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace host
{

namespace
{

// 64 MiB, as 64 << 20 = 67,108,864 bytes. restore_state applies the same limit to bank files.
constexpr size_t MAX_CHUNK_FILE = size_t(64) << 20;
constexpr size_t MAX_MIDI_FILE  = size_t(64) << 20;
// How long the pre-roll waits for the samples, whatever their number and size.
constexpr double PREROLL_LIMIT_S = 30.0;

// Totals of the plug-in's calls back to the host. They are atomic so that no count is lost if the
// calls come from several threads.
struct ControlCounters
{
    std::atomic<int> touched{0};
    std::atomic<int> set{0};
    std::atomic<int> released{0};
};

// data_ptr is the pointer given in RtasHostCallbacks and must point to a ControlCounters. The
// control index and value are dropped, as only totals are reported.
void on_touched(void* data_ptr, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->touched; }
void on_value(void* data_ptr, int32_t, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->set; }
void on_released(void* data_ptr, int32_t) { ++static_cast<ControlCounters*>(data_ptr)->released; }

// Follows symbolic links, so a link to a regular file counts. A folder or a missing path gives
// false.
bool is_file(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The render's files: the input read and the output written a block at a time, so memory does
// not grow with the length.
class FileClient : public BlockClient
{
public:
    // Nothing is resampled, so the file must be at the render's rate. Its channels must match the
    // type's inputs, except that one channel suits any number: a two-input type takes a mono or a
    // stereo file, not one of four channels.
    FileClient(const std::string& in_path, int32_t sample_rate, int32_t nbr_in, size_t max_len)
    {
        if (in_path.empty()) { return; }
        _in_file_uptr = std::make_unique<AudioReader>(in_path);
        if (_in_file_uptr->get_sample_rate() != sample_rate)
        {
            throw HostError("input " + in_path + " is at " +
                            std::to_string(_in_file_uptr->get_sample_rate()) +
                            " Hz, the render at " + std::to_string(sample_rate) + " Hz");
        }
        const int nbr_file = _in_file_uptr->get_nbr_chn();
        if (nbr_file != 1 && nbr_file != nbr_in)
        {
            throw HostError("input " + in_path + " has " + std::to_string(nbr_file) +
                            " channels; the effect type takes " + std::to_string(nbr_in));
        }
        // Interleaved scratch for one block: 512 frames of a stereo file need 1024 floats.
        // fill_input reads up to len frames into it, so len must not exceed max_len.
        _in_inter.assign(max_len * size_t(nbr_file), 0.f);
    }

    // Either a writer or a spool must be set before the first block. When both are set the spool
    // gets the audio. The pointers are borrowed and must stay valid while rendering goes on.
    void set_writer(WavWriter* wav_ptr) noexcept { _wav_ptr = wav_ptr; }
    void set_spool(Spool* spool_ptr) noexcept { _spool_ptr = spool_ptr; }
    // From now on every output frame also goes to the watch.
    void set_tail_watch(TailWatch* watch_ptr) noexcept { _watch_ptr = watch_ptr; }

    // The file's frames (a mono file feeds every input); silence after its end.
    void fill_input(float* const* chn_arr, int nbr_chn, int64_t, int32_t len) override
    {
        // Null means either that no input was given or that the file has ended; the buffers are
        // then left as the caller prepared them.
        if (!_in_file_uptr) { return; }
        const size_t got      = size_t(_in_file_uptr->read(_in_inter.data(), len));
        const size_t nbr_file = size_t(_in_file_uptr->get_nbr_chn());
        for (size_t c = 0; c < size_t(nbr_chn); ++c)
        {
            const size_t src = (nbr_file == 1) ? 0 : c;
            // Takes one channel out of the interleaved frames: in a stereo file, frame 3 of
            // channel 1 is at 3 * 2 + 1 = 7. Only the frames read are written, so the silence
            // after them depends on the caller's buffers being cleared.
            for (size_t i = 0; i < got; ++i) { chn_arr[c][i] = _in_inter[i * nbr_file + src]; }
        }
        // A short read marks the end of the file. Dropping the reader here makes every later call
        // return at once.
        if (got < size_t(len)) { _in_file_uptr.reset(); }
    }

    void take_output(const float* const* chn_arr, int nbr_chn, int64_t, int32_t len) override
    {
        if (_spool_ptr != nullptr) { _spool_ptr->write_planar(chn_arr, len); }
        else { _wav_ptr->write_planar(chn_arr, len); }
        // The watch sees the same block that was just stored, so its verdict on silence covers
        // exactly what goes into the file.
        if (_watch_ptr != nullptr) { _watch_ptr->take(chn_arr, nbr_chn, len); }
    }

private:
    std::unique_ptr<AudioReader> _in_file_uptr;
    std::vector<float>           _in_inter;
    WavWriter*                   _wav_ptr   = nullptr;
    Spool*                       _spool_ptr = nullptr;
    TailWatch*                   _watch_ptr = nullptr;
};

// One run, from reading the inputs to committing the outputs. The member order matters: _module
// comes before _api, which refers to its table, and _out_file_uptr comes before _wav_uptr, so the
// writer is destroyed before the file it writes to.
class Session
{
public:
    Session(const HostOptions& opt, std::ostream& out, const std::atomic<int>* stop_ptr)
        : _opt(opt), _out(out), _stop_ptr(stop_ptr), _module(opt.bundle_path), _api(_module.api())
    {
    }
    // Tears down in reverse order of creation: the loop that uses the instance, the instance, then
    // the group. The library itself is closed later, when _module is destroyed, so its code is
    // still mapped for these calls. The null tests cover runs that ended early.
    ~Session()
    {
        _loop_uptr.reset();
        if (_inst_ptr != nullptr) { _api.destroy_instance(_inst_ptr); }
        if (_group_ptr != nullptr) { _api.unload(_group_ptr); }
    }

    void run();
    const SampleReport& get_sample_report() const noexcept { return _sample_report; }

private:
    void    check(int32_t ret, const std::string& what) const;
    void    setup_host();
    void    list_types();
    void    list_controls();
    void    save_chunks();
    void    tick() { _loop_uptr->tick(); }
    void    check_stop() const;
    void    read_midi();
    void    render_tail(const BlockSchedule& sched);
    void    finish_wav();
    void    run_editor();
    void    report(double cpu_s) const;

    // Held by reference, so the caller's options must outlive the session.
    const HostOptions&                       _opt;
    std::ostream&                            _out;
    const std::atomic<int>*                  _stop_ptr;
    PlugInModule                             _module;
    const RtasEntryTable&                    _api;
    RtasPlugIn*                              _group_ptr = nullptr;
    RtasInstance*                            _inst_ptr  = nullptr;
    RtasTypeInfo                             _type{};
    ControlCounters                          _counters;
    // Length in frames. With an automatic tail it first covers only the time up to the last
    // message, and render_tail replaces it with the real end.
    int64_t                                  _total = 0;
    std::unique_ptr<RenderLoop>              _loop_uptr;
    std::unique_ptr<FileClient>              _files_uptr;
    std::unique_ptr<OutputFile>              _out_file_uptr;
    std::unique_ptr<WavWriter>               _wav_uptr;
    std::unique_ptr<Spool>                   _spool_uptr;  // instead of _wav_uptr: length unknown
    std::unique_ptr<TailWatch>               _tail_uptr;
    MidiSong                                 _song;  // with the command line's notes
    double                                   _length_s       = 0;
    bool                                     _auto_tail_flag = false;
    // Runs parallel to _opt.save_chunks: entry i receives the chunk named by entry i there.
    std::vector<std::unique_ptr<OutputFile>> _chunk_file_arr;
    SampleReport                             _sample_report;
};

void Session::check(int32_t ret, const std::string& what) const
{
    // Only negative codes are failures; zero and positive ones pass.
    if (ret < 0) { throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")"); }
}

void Session::setup_host()
{
    // This needs _song filled by read_midi, and run calls it before the plug-in's load.
    RenderLoop::reset_clock();
    check(_api.set_time_source(RenderLoop::get_time_source()), "setting the clock");
    // A song brings its tempo, as it does in a host, unless the command line sets one.
    const bool song_tempo_flag = !_opt.tempo_flag && !_opt.midi_path.empty();
    // Version 2 is chosen whenever the host has a tempo to give, from the command line or from a
    // song; otherwise version 1.
    check(_api.set_direct_midi_version((_opt.tempo_flag || song_tempo_flag) ? 2 : 1),
          "setting the MIDI interface");
    if (_opt.tempo_flag) { check(_api.set_host_tempo(_opt.tempo), "setting the tempo"); }
    else if (song_tempo_flag)
    {
        // A song's first tempo holds from the start only if it stands at time 0. If it comes at 2
        // s, the render starts at 120, the same default that run puts at the head of the tempo
        // map.
        const bool first_flag = !_song.tempos.empty() && _song.tempos.front().time_s <= 0;
        check(_api.set_host_tempo(first_flag ? _song.tempos.front().bpm : 120.0),
              "setting the tempo");
    }
    check(_api.set_midi_log_in_fails(_opt.midi_log_in_fails_flag ? 1 : 0), "setting MIDI log-in");
}

void Session::list_types()
{
    RtasGroupInfo g{};
    check(_api.get_group_info(_group_ptr, &g), "reading the group");
    _out << "Group: " << g.name << ", version " << g.version << ", maker " << g.maker << " ('"
         << four_cc_text(g.maker_id) << "')\n";
    // The positions printed count from 0 and are the ones select_type accepts.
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
    // Controls are numbered from 1, while the chunks below are numbered from 0.
    for (int32_t i = 1; i <= nbr_ctrl; ++i)
    {
        RtasControlInfo c{};
        check(_api.get_control_info(_inst_ptr, i, &c), "reading control " + std::to_string(i));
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

}  // namespace

// Returns the position of the chosen type. Identifiers are tried before positions, so a text of
// four digits that equals an identifier selects that type. An empty text gives the first type.
int32_t select_type(const RtasEntryTable& api, RtasPlugIn* group_ptr, const std::string& type_sel)
{
    const auto check = [](int32_t ret, const std::string& what)
    {
        if (ret < 0)
        {
            throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")");
        }
    };
    RtasGroupInfo g{};
    check(api.get_group_info(group_ptr, &g), "reading the group");
    if (g.type_count <= 0) { throw HostError("the plug-in offers no effect type"); }
    if (type_sel.empty()) { return 0; }
    for (int32_t i = 0; i < g.type_count; ++i)
    {
        RtasTypeInfo t{};
        check(api.get_type_info(group_ptr, i, &t), "reading effect type " + std::to_string(i));
        if (four_cc_text(t.type_id) == type_sel) { return i; }
    }
    const std::string& s = type_sel;
    // At most five digits, so the value is no more than 99999 and the conversion cannot overflow.
    // With three types, "2" selects the last one and "3" falls through to the error.
    if (s.size() < 6 && std::all_of(s.begin(), s.end(), ::isdigit))
    {
        const int32_t i = int32_t(std::stol(s));
        if (i < g.type_count) { return i; }
    }
    throw HostError("no effect type '" + s + "' in this plug-in");
}

// Works in two stages: the chunk files are restored in the order given, then the bank, program and
// zone options edit the state that results. The options therefore win over what a loaded chunk
// set.
void restore_state(const RtasEntryTable& api, RtasInstance* inst_ptr, const HostOptions& opt,
                   std::ostream& out, const std::function<void()>& check_stop)
{
    const auto check = [](int32_t ret, const std::string& what)
    {
        if (ret < 0)
        {
            throw HostError(what + " failed (plug-in code " + std::to_string(ret) + ")");
        }
    };
    for (const ChunkFileSpec& c : opt.load_chunks)
    {
        const std::vector<uint8_t> rec = read_whole_file(c.path, MAX_CHUNK_FILE, check_stop);
        // The record is checked before the plug-in is given it, and an error can name the file.
        check_chunk_record(rec, "chunk file " + c.path);
        restore_instance_chunk(api, inst_ptr, c.id, rec, c.path);
    }
    // A program of a bank and the key zone, chosen as a host's librarian does: the instance's
    // state saved, changed there and restored.
    if (opt.bank.empty() && opt.program < 0 && opt.zone == HostOptions::ZONE_UNSET) { return; }
    int32_t nbr_chunk = 0;
    check(api.get_chunk_count(inst_ptr, &nbr_chunk), "counting the chunks");
    if (nbr_chunk <= 0) { throw HostError("the plug-in has no state to choose a program in"); }
    RtasChunkInfo info{};
    // Only the first chunk is edited; it is taken as the one that holds the bank and the settings.
    check(api.get_chunk_info(inst_ptr, 0, &info), "reading chunk 0");
    StateRecord state(save_instance_chunk(api, inst_ptr, info.id),
                      "the plug-in's state '" + four_cc_text(info.id) + "'");
    if (!opt.bank.empty() || opt.program >= 0)
    {
        std::string what = "the instance's bank";
        std::vector<uint8_t> bank;
        if (!opt.bank.empty())
        {
            const bool is_path = is_bank_path(opt.bank);
            // A factory name is looked up inside the bundle: "Foo" becomes
            // <bundle>/Contents/Resources/vtpb/Foo.vtpb. A path is used as given.
            what = is_path ? opt.bank
                           : opt.bundle_path + "/Contents/Resources/vtpb/" + opt.bank + ".vtpb";
            bank = read_bank_file(read_whole_file(what, MAX_CHUNK_FILE, check_stop),
                                  "bank " + what);
            what = "bank " + what;
            state.replace("Bank", bank);
        }
        else if (const std::vector<uint8_t>* own_ptr = state.find("Bank")) { bank = *own_ptr; }
        else { throw HostError("the plug-in's state holds no bank"); }
        // A bank given without a program leaves program at -1, which becomes 0, the bank's first
        // program.
        const int         index = std::max(opt.program, 0);
        const BankProgram prog  = get_bank_program(bank, index, what);
        // Replacing the bank alone would leave the old settings in place, so the program's image
        // is put in as well.
        state.replace("Sett", prog.image);
        out << "Program " << index << " '" << prog.name << "' of "
            << (opt.bank.empty() ? std::string("the instance's bank") : opt.bank) << "\n";
    }
    if (opt.zone != HostOptions::ZONE_UNSET)
    {
        // Comes after the program's settings are replaced, so the zone is set on the final state.
        state.set_zone(opt.zone);
        if (opt.zone == HostOptions::ZONE_OFF) { out << "Malvarin zone: off\n"; }
        else
        {
            // Shown counting from 1: zone 2 prints as 3, with keys 24-35.
            out << "Malvarin zone: " << opt.zone + 1 << ", keys " << 12 * opt.zone << "-"
                << 12 * opt.zone + 11 << "\n";
        }
    }
    // One restore for all the edits, so the plug-in gets bank, program and zone together.
    restore_instance_chunk(api, inst_ptr, info.id, state.make_record(),
                           "the state chosen by the options");
}

namespace
{

// Called after the render, so the chunks hold the state as playing and automation left it. The
// files are only created by these writes.
void Session::save_chunks()
{
    for (size_t i = 0; i < _opt.save_chunks.size(); ++i)
    {
        const std::vector<uint8_t> rec = _loop_uptr->save_chunk(_opt.save_chunks[i].id);
        _chunk_file_arr[i]->write(rec.data(), rec.size());
    }
}

// The editor in a host window of its own size, pumped as the host's idle time goes.
void Session::run_editor()
{
    // The constructor accepts tables that end before the newer calls, so the table must be seen to
    // reach past detach_view before a view call is read from it.
    if (_api.table_size < offsetof(RtasEntryTable, detach_view) + sizeof(_api.detach_view))
    {
        throw HostError("the plug-in offers no editor view");
    }
    RtasViewPort port{};
    int32_t      w = 0;
    int32_t      h = 0;
    check(_api.attach_view(_inst_ptr, &port, &w, &h), "attaching the editor");
    std::vector<int32_t> status_arr;
    // A click in the middle of the view, to see how the editor answers. The halves are whole
    // pixels: a width of 801 gives x = 400.
    for (uint32_t kind : {uint32_t(1), uint32_t(2)})  // mouse down, mouse up
    {
        RtasViewEvent ev{};
        ev.ev_class    = uint32_t('m') << 24 | uint32_t('o') << 16 | uint32_t('u') << 8 | 's';
        ev.kind        = kind;
        ev.x           = float(w / 2);
        ev.y           = float(h / 2);
        ev.button      = 1;
        ev.click_count = 1;
        int32_t status = 0;
        check(_api.send_view_event(_inst_ptr, &ev, &status), "an editor event");
        status_arr.push_back(status);
    }
    // With 0 ticks the editor is still attached, clicked and detached, just without idle time.
    for (int i = 0; i < _opt.editor_ticks; ++i) { tick(); }
    check(_api.detach_view(_inst_ptr), "detaching the editor");
    _out << "Editor " << w << " x " << h << ": click answered " << status_arr[0] << " "
         << status_arr[1] << ", " << _opt.editor_ticks << " idle ticks, detached\n";
}

// The render's figures: its audio, its peak and the CPU time the whole process spent on it.
void Session::report(double cpu_s) const
{
    const float peak = _loop_uptr->get_peak();
    char        line[160];
    // Silence is worded apart because the logarithm of 0 is not finite. A peak of 0.5 prints as
    // -6.02 dBFS.
    if (peak > 0.f)
    {
        std::snprintf(line, sizeof(line), "Peak %.6f (%.2f dBFS)\n", double(peak),
                      20.0 * std::log10(double(peak)));
    }
    else { std::snprintf(line, sizeof(line), "Peak 0 (silence)\n"); }
    _out << line;
    std::snprintf(line, sizeof(line), "Rendered audio: %.3f s, process CPU time: %.3f s\n",
                  _loop_uptr->get_rendered_s(), cpu_s);
    _out << line;
}

void Session::check_stop() const
{
    // 0 means that no stop was asked for; another value is the signal number, carried on in the
    // exception. Without a pointer the run cannot be stopped this way.
    if (const int sig = (_stop_ptr != nullptr) ? _stop_ptr->load() : 0)
    {
        throw RenderInterrupted(sig);
    }
}

// The file's messages, then the notes of the command line, in time order, and the render's
// length, refused when too long before anything is made for it. Ctrl-C stops the reading.
void Session::read_midi()
{
    SmfReadOptions read_opt;
    read_opt.check_stop = [this] { check_stop(); };
    // Caps the reader's memory use by what the machine has available at this moment.
    read_opt.max_bytes  = get_available_memory();
    if (!_opt.midi_path.empty())
    {
        const std::vector<uint8_t> smf =
            read_whole_file(_opt.midi_path, MAX_MIDI_FILE, read_opt.check_stop);
        _song = SmfReader::read_song(smf.data(), smf.size(), read_opt);
    }
    MidiMessages notes;
    for (const MidiEvent& e : notes_to_events(_opt.notes))
    {
        notes.add(e.time_s, e.bytes.data(), e.bytes.size());
    }
    // Merging by time keeps the list sorted, which the use of back() below depends on to find the
    // last message.
    _song.messages.merge(std::move(notes), 0, [](const MidiMessage& m) { return m.time_s; });
    _auto_tail_flag = _opt.length_s < 0 && _opt.tail_s < 0;
    _length_s       = _opt.length_s;
    if (_length_s < 0)
    {
        // Last message plus tail: a message at 10 s with a tail of 2 s gives 12 s. Without a tail
        // option this is 10 s, and render_tail adds the rest. Without messages only the tail
        // counts.
        _length_s = (_song.messages.empty() ? 0.0 : _song.messages.back().time_s) +
                    std::max(_opt.tail_s, 0.0);
    }
    check_render_length(_length_s);
    check_stop();
}

// After the last event, blocks until the output has fallen silent (or the watch's limit).
void Session::render_tail(const BlockSchedule& sched)
{
    // The watch exists only with an automatic tail; a render of known length ends here.
    if (!_tail_uptr) { return; }
    _files_uptr->set_tail_watch(_tail_uptr.get());
    // The watch sets the length of each further stretch from the output it has seen, and 0 ends
    // the tail.
    while (const int64_t n = _tail_uptr->get_next_len())
    {
        if (_opt.concurrent_flag) { _loop_uptr->render_concurrent(n, sched); }
        else { _loop_uptr->render_offline(n, sched); }
    }
    _total = _loop_uptr->get_pos();
}

void Session::finish_wav()
{
    // The spooled audio becomes a WAV file only now, since its length was not known before the
    // tail ended.
    if (_spool_uptr) { _spool_uptr->copy_to(*_out_file_uptr, _opt.sample_rate); }
    else { _wav_uptr->finish(); }
}

void Session::run()
{
    read_midi();
    setup_host();
    check(_api.load(&_group_ptr), "loading the plug-in");
    list_types();
    // Without an output path the run only lists the types, just as with the list flag; no instance
    // is created.
    if (_opt.list_flag || _opt.out_path.empty()) { return; }
    check_stop();

    const int32_t type_index = select_type(_api, _group_ptr, _opt.type_sel);
    check(_api.get_type_info(_group_ptr, type_index, &_type), "reading the effect type");
    // The callbacks point into this session, whose destructor destroys the instance before
    // _counters goes away.
    const RtasHostCallbacks cb{&_counters, &on_touched, &on_value, &on_released};
    const int32_t           ret =
        _api.create_instance(_group_ptr, type_index, _opt.sample_rate, &cb, &_inst_ptr);
    // A success code without an instance counts as a refusal too.
    if (ret < 0 || _inst_ptr == nullptr)
    {
        // Keeps the destructor from destroying an instance after a failed creation.
        _inst_ptr = nullptr;
        // The plug-in's own reason, when it gave one, says more than its code.
        char reason[512] = {};
        _api.get_refusal_text(_group_ptr, reason, int32_t(sizeof(reason)));
        throw HostError("the plug-in refused an instance of '" + four_cc_text(_type.type_id) +
                        "' at " + std::to_string(_opt.sample_rate) + " Hz (plug-in code " +
                        std::to_string(ret) + ")" +
                        (reason[0] != '\0' ? std::string(": ") + reason : std::string()));
    }

    list_controls();
    check_stop();

    _total                      = frame_of(_length_s, _opt.sample_rate);
    const BlockSchedule sched   = _opt.random_flag
                                      ? BlockSchedule::random(_opt.random_seed, _opt.random_max)
                                      : BlockSchedule::fixed(_opt.block_len);
    // At least 1, so a maximum of 0 still gives the loop and the input buffer room for a frame.
    const int32_t       max_len = std::max(_opt.random_flag ? _opt.random_max : _opt.block_len, 1);
    _loop_uptr                  = std::make_unique<RenderLoop>(
        _api, _inst_ptr,
        RenderLoop::Format{_opt.sample_rate, _type.inputs, _type.outputs, max_len});
    // The messages are moved out, which is why read_midi worked out the length beforehand.
    _loop_uptr->add_messages(std::move(_song.messages));
    if (!_opt.tempo_flag && !_opt.midi_path.empty())
    {
        // Tempos from a song, placed by frame. The entry at frame 0 covers the time before the
        // song's first tempo.
        std::vector<std::pair<int64_t, double>> tempo_map{{0, 120.0}};
        for (const TempoEvent& t : _song.tempos)
        {
            const int64_t frame = frame_of(t.time_s, _opt.sample_rate);
            // Of several tempos on one frame the last wins: a tempo of 90 at 0 s overwrites the
            // 120 put there above.
            if (frame == tempo_map.back().first) { tempo_map.back().second = t.bpm; }
            else { tempo_map.emplace_back(frame, t.bpm); }
        }
        _song.tempos = {};
        _loop_uptr->set_tempo_map(std::move(tempo_map));
    }
    for (const AutomationSpec& a : _opt.automation)
    {
        _loop_uptr->add_control_change(frame_of(a.time_s, _opt.sample_rate), a.control, a.value);
    }
    // Made before the output file, so an input with the wrong rate or channels stops the run
    // before a destination is opened.
    _files_uptr =
        std::make_unique<FileClient>(_opt.in_path, _opt.sample_rate, _type.inputs, size_t(max_len));

    // Every destination is opened before the render, so a wrong path costs no render time.
    // Files written only once the render is over are made then, so a killed run leaves none.
    _out_file_uptr = std::make_unique<OutputFile>(
        _opt.out_path,
        _auto_tail_flag ? OutputFile::Create::ON_FIRST_WRITE : OutputFile::Create::AT_ONCE);
    for (const ChunkFileSpec& c : _opt.save_chunks)
    {
        _chunk_file_arr.push_back(
            std::make_unique<OutputFile>(c.path, OutputFile::Create::ON_FIRST_WRITE));
    }
    if (_auto_tail_flag)
    {
        _tail_uptr  = std::make_unique<TailWatch>(_opt.sample_rate);
        _spool_uptr = std::make_unique<Spool>(_type.outputs, _out_file_uptr->get_folder(),
                                              ".tvx-host-spool-");
        _files_uptr->set_spool(_spool_uptr.get());
    }
    else
    {
        // The writer is told the frame count at the start, so it serves only renders whose length
        // is already settled.
        _wav_uptr = std::make_unique<WavWriter>(*_out_file_uptr, _opt.sample_rate, _type.outputs,
                                                _total, WavFormat::FLOAT32);
        _files_uptr->set_writer(_wav_uptr.get());
    }
    _loop_uptr->set_client(_files_uptr.get());

    _loop_uptr->set_stop_flag(_stop_ptr);
    // Must come before the pre-roll, so that the wait covers the samples of the state chosen here
    // and not just those of the initial one.
    restore_state(_api, _inst_ptr, _opt, _out, [this] { check_stop(); });
    check_stop();
    // The first notes are played with their samples: the pre-roll lasts until they are loaded.
    if (!_loop_uptr->pre_roll(_opt.preroll_ticks, PREROLL_LIMIT_S))
    {
        std::cerr << "tvx-host: warning: the plug-in was still loading samples after "
                  << PREROLL_LIMIT_S << " s of pre-roll; the render starts without them\n";
    }
    // Runs ahead of the CPU measurement, so the editor's work does not count in the render's
    // figure.
    if (_opt.editor_ticks >= 0) { run_editor(); }
    const double cpu_start = get_process_cpu_s();
    if (_opt.concurrent_flag) { _loop_uptr->render_concurrent(_total, sched); }
    else { _loop_uptr->render_offline(_total, sched); }
    render_tail(sched);
    const double cpu_s = get_process_cpu_s() - cpu_start;
    finish_wav();
    save_chunks();
    // Every output whole on disk before the first takes an old file's place.
    _out_file_uptr->finish();
    for (const auto& f : _chunk_file_arr) { f->finish(); }
    // The last point where a stop is honoured here: after it the new files take their places one
    // by one.
    check_stop();
    _out_file_uptr->commit();
    for (const auto& f : _chunk_file_arr) { f->commit(); }
    _out << "Rendered " << _total << " frames in " << _loop_uptr->get_nbr_blocks() << " blocks to "
         << _opt.out_path << "\n";
    report(cpu_s);
    _out << "Host controls: " << _counters.touched.load() << " touched, " << _counters.set.load()
         << " set, " << _counters.released.load() << " released\n";
    // The instance must still exist for this. The outputs are already committed, so missing
    // samples do not undo the render; the caller gets the report and decides.
    _sample_report = ask_missing_samples(_api, _inst_ptr);
}

}  // namespace

// Each failure after dlopen closes the library by hand, because the destructor does not run for an
// object whose constructor throws.
PlugInModule::PlugInModule(const std::string& bundle_path)
{
    const std::string so_path = so_path_of(bundle_path);
    if (!is_file(so_path)) { throw HostError("no plug-in at " + so_path); }
    // RTLD_NOW resolves the functions at once, so an unresolved one shows up as an error here and
    // not in the middle of a render.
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
    // The table belongs to the library and is valid only while the handle is open. The test below
    // guarantees just the calls that stand before get_missing_samples.
    _table_ptr = entry(RTAS_HOST_API_VERSION);
    // Calls appended since the first table are looked for by table_size where they are used.
    if (_table_ptr == nullptr || _table_ptr->api_version != RTAS_HOST_API_VERSION ||
        _table_ptr->table_size < offsetof(RtasEntryTable, get_missing_samples))
    {
        ::dlclose(_handle_ptr);
        throw HostError(so_path + " speaks another version of the plug-in interface");
    }
}

PlugInModule::~PlugInModule()
{
    if (_handle_ptr != nullptr) { ::dlclose(_handle_ptr); }
}

// "/x/Foo.bundle/" gives "/x/Foo.bundle/Contents/Linux-x86_64/Foo.so". Only the text of the path
// is examined; the constructor checks that the file exists.
std::string PlugInModule::so_path_of(const std::string& bundle_path)
{
    std::string path = bundle_path;
    // Trailing slashes would leave an empty last component. One character is kept, so "/" stays as
    // it is and is refused below.
    while (path.size() > 1 && path.back() == '/') { path.pop_back(); }
    const size_t      slash = path.rfind('/');
    const std::string base  = (slash == std::string::npos) ? path : path.substr(slash + 1);
    const std::string ext   = ".bundle";
    // The <= also refuses a bare ".bundle", which would give an empty name.
    if (base.size() <= ext.size() || base.compare(base.size() - ext.size(), ext.size(), ext) != 0)
    {
        throw HostError("'" + bundle_path + "' is not a folder named <name>.bundle");
    }
    const std::string name = base.substr(0, base.size() - ext.size());
    return path + "/Contents/Linux-x86_64/" + name + ".so";
}

// The report is copied out before the session is destroyed. After a run that only listed types it
// is still in its initial state.
SampleReport run_host(const HostOptions& opt, std::ostream& out, const std::atomic<int>* stop_ptr)
{
    Session s(opt, out, stop_ptr);
    s.run();
    return s.get_sample_report();
}

}  // namespace host
