// Renders a Standard MIDI File through the DSP object with one factory program into a WAV file
// and prints the CPU seconds of the render loop alone, for speed measurements beside other
// synthesizers. Program changes in the file are dropped: the program comes from the options.
// Otherwise it plays as the plug-in does in a host: every channel message goes through the
// plug-in's own MIDI input (channel states with sustain, bend and the rest, controller bindings),
// the file's tempo map is the host's tempo, taken at idle ticks, and each program plays with its
// own polyphony; but with the Malvarin zone off, so every key plays notes.
#include "dsprun/DspSession.h"
#include "dsprun/HostMidiPort.h"
#include "dsprun/ProgramRender.h"

#include "engine/FastLoops.h"
#include "presets/banks/BankConverter.h"

#include "FileRoles.h"
#include "RenderLoop.h"
#include "SmfReader.h"
#include "Spool.h"
#include "StopSignals.h"
#include "SystemMemory.h"
#include "TailWatch.h"
#include "WavFile.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace
{

constexpr float  FS            = dsprun::ProgramRender::FS;
constexpr size_t MAX_MIDI_SIZE = size_t(64) << 20;
constexpr int    MAX_VOICES    = 32;
constexpr int    MAX_BLOCK     = 4096;
constexpr double MAX_TAIL_S    = 600;

struct Options
{
    std::string _bundle             = TVX_BUNDLE_DIR;
    std::string _spl_dir            = TVX_LOCAL_SAMPLE_DIR;
    std::string _bank               = "default_preset_bank";
    int         _prog               = 0;
    int         _poly               = 0;  // 0: the program's own
    long        _block              = 256;
    double      _tail_s             = -1;  // < 0: until the output is silent (TailWatch)
    bool        _fast_flag          = true;
    bool        _allow_missing_flag = false;
    std::string _in;
    std::string _out;
};

const char USAGE[] =
    "usage: tvx-midirender --in <file.mid> --out <file.wav> [--bank <name>] [--program <0-11>]\n"
    "       [--polyphony <1-32>] [--block <1-4096>] [--tail <s>] [--bundle <folder>]\n"
    "       [--samples <folder>] [--allow-missing-samples] [--plain]\n"
    "  --bank: default_preset_bank (default) or static_presets\n"
    "  --polyphony: voices, instead of the program's own number (speed measurements pass 32)\n"
    "  --tail: seconds rendered after the last event (default: until the output stays below\n"
    "          -90 dBFS for 0.1 s, at most 30 s)\n"
    "  --samples: the factory samples folder; a sample of the program missing or damaged there\n"
    "             stops the run, naming it, unless --allow-missing-samples (then it plays\n"
    "             without it)\n"
    "  --plain: the engine's plain loops, not the fast ones\n"
    "Plays as the plug-in does at 44100 Hz: every channel message of the file through the\n"
    "plug-in's MIDI input (velocity, sustain pedal, pitch bend, controllers), the file's\n"
    "tempo map as the host's tempo (120 where it has none; a change is taken at the plug-in's\n"
    "next idle tick, one each sixtieth of a second), the program's own polyphony, except that\n"
    "program changes are dropped (the program is --program) and the Malvarin key zone is off\n"
    "(the plug-in's default zone, keys 36-47, plays no notes).\n"
    "The same through the plug-in:\n"
    "tvx-host <bundle> --type msRT --rate 44100 --block 256 --bank <name> --program <n> \\\n"
    "    --zone off ...\n"
    "An option given twice and an output that would replace an input are refused. Ctrl-C\n"
    "(SIGTERM, SIGHUP) stops the run, leaves the old output as it was and exits with 130\n"
    "(143, 129).\n"
    "Exit codes: 0 done, 1 failed, 2 wrong options, 130 (143, 129) interrupted.\n";

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Set in main, once the options are read.
const std::atomic<int>* stop_ptr = nullptr;

void check_stop()
{
    if (const int sig = (stop_ptr != nullptr) ? stop_ptr->load(std::memory_order_relaxed) : 0)
    {
        throw host::RenderInterrupted(sig);
    }
}

long parse_int(const std::string& key, const char* txt_0, long lo, long hi)
{
    char* end_0  = nullptr;
    errno        = 0;
    const long v = std::strtol(txt_0, &end_0, 10);
    if (end_0 == txt_0 || *end_0 != '\0' || errno != 0 || v < lo || v > hi)
    {
        throw UsageError(key + ": '" + txt_0 + "' is not a whole number from " +
                         std::to_string(lo) + " to " + std::to_string(hi));
    }
    return v;
}

double parse_seconds(const std::string& key, const char* txt_0, double hi)
{
    char* end_0    = nullptr;
    errno          = 0;
    const double v = std::strtod(txt_0, &end_0);
    if (end_0 == txt_0 || *end_0 != '\0' || errno != 0 || !(v >= 0 && v <= hi))
    {
        throw UsageError(key + ": '" + txt_0 + "' is not a number of seconds from 0 to " +
                         std::to_string(int(hi)));
    }
    return v;
}

Options parse(int argc, char** argv)
{
    Options                  opt;
    std::vector<std::string> given;  // the options with a value
    for (int i = 1; i < argc; ++i)
    {
        const std::string key = argv[i];
        if (key == "--plain")
        {
            opt._fast_flag = false;
            continue;
        }
        if (key == "--allow-missing-samples")
        {
            opt._allow_missing_flag = true;
            continue;
        }
        static const char* const with_value[] = {"--in",        "--out",     "--bank",
                                                 "--bundle",    "--samples", "--program",
                                                 "--polyphony", "--block",   "--tail"};
        if (std::find(std::begin(with_value), std::end(with_value), key) == std::end(with_value))
        {
            throw UsageError("unknown option " + key);
        }
        if (i + 1 >= argc) { throw UsageError(key + " needs a value"); }
        // The last would win without a word.
        if (std::find(given.begin(), given.end(), key) != given.end())
        {
            throw UsageError(key + " is given more than once: give it once");
        }
        given.push_back(key);
        const char* val_0 = argv[++i];
        if (key == "--in") { opt._in = val_0; }
        else if (key == "--out") { opt._out = val_0; }
        else if (key == "--bank") { opt._bank = val_0; }
        else if (key == "--bundle") { opt._bundle = val_0; }
        else if (key == "--samples") { opt._spl_dir = val_0; }
        else if (key == "--program") { opt._prog = int(parse_int(key, val_0, 0, 11)); }
        else if (key == "--polyphony") { opt._poly = int(parse_int(key, val_0, 1, MAX_VOICES)); }
        else if (key == "--block") { opt._block = parse_int(key, val_0, 1, MAX_BLOCK); }
        else { opt._tail_s = parse_seconds(key, val_0, MAX_TAIL_S); }
    }
    if (opt._in.empty()) { throw UsageError("no --in given: the MIDI file to play"); }
    if (opt._out.empty()) { throw UsageError("no --out given: the WAV file to write"); }
    if (opt._bank != "default_preset_bank" && opt._bank != "static_presets")
    {
        throw UsageError("--bank: '" + opt._bank +
                         "' is neither default_preset_bank nor static_presets");
    }
    host::FileRoles roles;
    roles.add_input("--in", opt._in);
    roles.add_input_folder("--bundle", opt._bundle);
    roles.add_input_folder("--samples", opt._spl_dir);
    roles.add_output("--out", opt._out);
    if (const std::string clash = roles.find_clash(); !clash.empty()) { throw UsageError(clash); }
    return opt;
}

// The samples the program plays without: those not in the folder, and those there but damaged
// (cut, or not a sample file at all). Empty when there are none.
std::string describe_missing(const std::vector<std::string>& names, const std::string& spl_dir)
{
    std::string absent, damaged;
    int         nbr_damaged = 0;
    for (const std::string& name : names)
    {
        struct stat st
        {
        };
        const bool there  = ::stat((spl_dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        std::string& list = there ? damaged : absent;
        list += (list.empty() ? "" : ", ") + name;
        nbr_damaged += there ? 1 : 0;
    }
    std::string why;
    if (!absent.empty()) { why = absent + " not found in " + spl_dir; }
    if (!damaged.empty())
    {
        why += (why.empty() ? "" : "; ") + damaged + " in " + spl_dir +
               (nbr_damaged == 1 ? " is" : " are") + " damaged";
    }
    return why;
}

double cpu_s()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The host's tempo from each frame on, starting at frame 0.
std::vector<std::pair<int64_t, double>> make_tempo_map(const std::vector<host::TempoEvent>& tempos)
{
    std::vector<std::pair<int64_t, double>> map{{0, 120.0}};
    for (const host::TempoEvent& t : tempos)
    {
        const int64_t frame = host::frame_of(t.time_s, int32_t(FS));
        if (frame == map.back().first) { map.back().second = t.bpm; }
        else { map.emplace_back(frame, t.bpm); }
    }
    return map;
}

// The file's song; Ctrl-C stops the reading.
host::MidiSong read_song(const std::string& path)
{
    host::SmfReadOptions read_opt;
    read_opt.check_stop             = check_stop;
    read_opt.max_bytes              = host::get_available_memory();
    const std::vector<uint8_t> file = host::read_whole_file(path, MAX_MIDI_SIZE, check_stop);
    return host::SmfReader::read_song(file.data(), file.size(), read_opt);
}

int run(const Options& opt)
{
    const host::MidiSong song = read_song(opt._in);

    // Up to the file's last event and the tail; a file without notes makes no sound and renders
    // nothing, so that a run on it measures everything but the render. A song's length comes
    // from the file: refused as tvx-host refuses it, before anything is made for it.
    const host::MidiMessages& msg_arr   = song.messages;
    bool                      has_notes = false;
    for (size_t i = 0; i < msg_arr.size() && !has_notes; ++i)
    {
        const host::MidiMessage& m = msg_arr[i];
        const uint8_t*           b = msg_arr.bytes_of(m);
        has_notes                  = m.len >= 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0;
    }
    const double song_s =
        msg_arr.empty() ? 0.0 : msg_arr.back().time_s + std::max(opt._tail_s, 0.0);
    host::check_render_length(song_s);
    const double end_s = has_notes ? song_s : 0.0;

    const std::string bundle_err = dsprun::DspSession::check_bundle(opt._bundle);
    if (!bundle_err.empty())
    {
        std::fprintf(stderr, "tvx-midirender: %s\n", bundle_err.c_str());
        return 1;
    }
    check_stop();
    // The MIDI input goes after the session it feeds.
    std::unique_ptr<dsprun::HostMidiPort> port_uptr;
    dsprun::DspSession                    session(opt._bundle, FS);
    port_uptr = std::make_unique<dsprun::HostMidiPort>(session);
    if (session.start() != 0 || port_uptr->start() != 0)
    {
        std::fprintf(stderr, "tvx-midirender: the DSP object did not start\n");
        return 1;
    }
    check_stop();
    ZDMalvarinDsp&    dsp = session.use_dsp();
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string bank_path = opt._bundle + "/Contents/Resources/vtpb/" + opt._bank + ".vtpb";
    if (mppi::VtpbFileOp::load_bank(bank_path.c_str(), bank, &converter, false) != 0 ||
        opt._prog >= bank.get_nbr_prog())
    {
        std::fprintf(stderr, "tvx-midirender: cannot load program %d of %s\n", opt._prog,
                     bank_path.c_str());
        return 1;
    }
    dsprun::ProgramRender loader(session, opt._spl_dir);
    loader.use_program(bank[opt._prog]);
    check_stop();
    if (const std::string why = describe_missing(loader.use_missing_files(), opt._spl_dir);
        !why.empty())
    {
        std::fprintf(stderr, "tvx-midirender: %s%s%s\n", opt._allow_missing_flag ? "warning: " : "",
                     why.c_str(),
                     opt._allow_missing_flag ? "" : " (--allow-missing-samples plays without)");
        if (!opt._allow_missing_flag) { return 1; }
    }
    loader.play_all_keys(opt._poly);
    const int poly = int(std::lround(dsp.use_hp_dsp_mgr().use_param_ref(0).get_val_nat()));

    const bool                                    auto_tail_flag = has_notes && opt._tail_s < 0;
    const int64_t                                 main_len       = std::llround(end_s * double(FS));
    const std::vector<std::pair<int64_t, double>> tempo_map = make_tempo_map(song.tempos);

    // The destination is checked before the render, so a wrong path costs no render time, and
    // made once the render is over, so a killed run leaves no empty file. Meanwhile the frames
    // wait in a spool file beside it, so memory does not grow with the song's length.
    host::OutputFile out_file(opt._out, host::OutputFile::Create::ON_FIRST_WRITE);
    host::Spool      spool(2, out_file.get_folder(), ".tvx-midirender-spool-");
    // Said before the render: a caller sees what plays while it plays.
    std::printf("program: %s %d \"%s\"\n", opt._bank.c_str(), opt._prog,
                bank[opt._prog].get_name());
    std::printf("polyphony: %d%s\n", poly, opt._poly > 0 ? " (--polyphony)" : "");
    std::fflush(stdout);

    std::vector<float> l(size_t(opt._block), 0.f), r(size_t(opt._block), 0.f);
    host::TailWatch    tail{int32_t(FS)};

    FastLoops::set_on(opt._fast_flag);
    // Flush-to-zero and denormals-are-zero, as hosts set them.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    int64_t pos       = 0;
    size_t  msg_pos   = 0;
    size_t  tempo_pos = 0;
    int64_t nbr_ticks = 0;
    double  told_bpm  = tempo_map[0].second;
    dsp.set_tempo(float(told_bpm));
    // The plug-in asks for the host's tempo at its idle ticks, which a host gives between blocks
    // (tvx-host one for each sixtieth of a second rendered): a change is heard from the block
    // after the first tick at or after it, as through the plug-in.
    const auto idle_ticks = [&]
    {
        while ((nbr_ticks + 1) * int64_t(FS) <= pos * 60)
        {
            ++nbr_ticks;
            while (tempo_pos + 1 < tempo_map.size() && tempo_map[tempo_pos + 1].first <= pos)
            {
                ++tempo_pos;
            }
            if (tempo_map[tempo_pos].second != told_bpm)
            {
                told_bpm = tempo_map[tempo_pos].second;
                dsp.set_tempo(float(told_bpm));
            }
        }
    };
    const auto render_to = [&](int64_t end, bool tail_flag)
    {
        while (pos < end)
        {
            check_stop();
            const int64_t n = std::min<int64_t>(opt._block, end - pos);
            for (; msg_pos < msg_arr.size(); ++msg_pos)
            {
                const host::MidiMessage& m     = msg_arr[msg_pos];
                const int64_t            frame = host::frame_of(m.time_s, int32_t(FS));
                if (frame >= pos + n) { break; }
                host::for_each_packet(msg_arr.bytes_of(m), m.len,
                                      [&](DirectMidiPacket& p)
                                      {
                                          // The program is the option's.
                                          if ((p.mData[0] & 0xF0) == 0xC0) { return; }
                                          p.mTimestamp =
                                              uint32_t(std::max<int64_t>(frame - pos, 0));
                                          port_uptr->send(p);
                                      });
            }
            port_uptr->process_pre();
            session.render(l.data(), r.data(), long(n));
            const float* const chn_arr[2] = {l.data(), r.data()};
            spool.write_planar(chn_arr, int32_t(n));
            if (tail_flag) { tail.take(chn_arr, 2, n); }
            pos += n;
            idle_ticks();
        }
    };
    const double t0 = cpu_s();
    render_to(main_len, false);
    if (auto_tail_flag)
    {
        while (const int64_t n = tail.get_next_len()) { render_to(pos + n, true); }
    }
    const double cpu = cpu_s() - t0;

    spool.copy_to(out_file, int32_t(FS));
    out_file.finish();
    check_stop();
    out_file.commit();
    std::printf("audio s: %.3f\n", double(pos) / double(FS));
    std::printf("cpu s: %.4f\n", cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wherever it stands: a user adds it to the line that failed.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(USAGE, stdout);
            return 0;
        }
    }
    if (argc < 2)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    int ret = 1;
    try
    {
        const Options opt = parse(argc, argv);
        stop_ptr          = &host::catch_stop_signals();
        // Preferences, logs and caches of the DSP object go to a scratch folder of its own.
        const dsprun::ScratchPrefs prefs("tvx-midirender");
        ret = run(opt);
    }
    catch (const UsageError& e)
    {
        std::fprintf(stderr, "tvx-midirender: %s (tvx-midirender --help lists the options)\n",
                     e.what());
        ret = 2;
    }
    catch (const host::RenderInterrupted& e)
    {
        std::fprintf(stderr, "tvx-midirender: %s by SIG%s; no output was written\n", e.what(),
                     ::sigabbrev_np(e.signal()));
        ret = 128 + e.signal();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-midirender: %s\n", e.what());
    }
    return ret;
}
