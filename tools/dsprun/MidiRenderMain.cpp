// Renders a Standard MIDI File through the DSP object with one factory program into a WAV file
// and prints the CPU seconds of the render loop alone, for speed measurements beside other
// synthesizers. Program changes in the file are dropped: the program comes from the options.
// It plays as the plug-in does (the velocity scaled as the plug-in's MIDI input scales it), but
// with the Malvarin zone off and its own polyphony, so every note of the file sounds.
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"

#include "engine/FastLoops.h"
#include "presets/banks/BankConverter.h"

#include "SmfReader.h"
#include "WavFile.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/midi/MidiReceiverInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <xmmintrin.h>

namespace
{

constexpr float  FS            = dsprun::ProgramRender::FS;
constexpr size_t MAX_MIDI_SIZE = size_t(64) << 20;
constexpr int    MAX_VOICES    = 32;
constexpr int    MAX_BLOCK     = 4096;

struct Options
{
    std::string _bundle             = TVX_BUNDLE_DIR;
    std::string _spl_dir            = TVX_LOCAL_SAMPLE_DIR;
    std::string _bank               = "default_preset_bank";
    int         _prog               = 0;
    int         _poly               = MAX_VOICES;
    long        _block              = 256;
    float       _tail_s             = 0;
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
    "  --samples: the factory samples folder; a sample of the program missing there stops the\n"
    "             run, naming it, unless --allow-missing-samples (then it plays without it)\n"
    "  --plain: the engine's plain loops, not the fast ones\n"
    "Plays as the plug-in does at 44100 Hz (velocities scaled as its MIDI input scales them),\n"
    "except that the Malvarin key zone is off (the plug-in's default zone, keys 36-47, plays no\n"
    "notes) and the polyphony is --polyphony (32 by default). The same through the plug-in:\n"
    "tvx-host <bundle> --type msRT --rate 44100 --bank <name> --program <n> --zone off ...\n";

void usage(FILE* out) { std::fputs(USAGE, out); }

bool parse_int(const char* txt_0, long lo, long hi, long& val)
{
    char*      end_0 = nullptr;
    const long v     = std::strtol(txt_0, &end_0, 10);
    if (end_0 == txt_0 || *end_0 != '\0' || v < lo || v > hi) { return false; }
    val = v;
    return true;
}

bool parse(int argc, char** argv, Options& opt)
{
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
        if (i + 1 >= argc) { return false; }
        const char* val_0 = argv[++i];
        long        v     = 0;
        if (key == "--in") { opt._in = val_0; }
        else if (key == "--out") { opt._out = val_0; }
        else if (key == "--bank") { opt._bank = val_0; }
        else if (key == "--bundle") { opt._bundle = val_0; }
        else if (key == "--samples") { opt._spl_dir = val_0; }
        else if (key == "--program" && parse_int(val_0, 0, 11, v)) { opt._prog = int(v); }
        else if (key == "--polyphony" && parse_int(val_0, 1, MAX_VOICES, v)) { opt._poly = int(v); }
        else if (key == "--block" && parse_int(val_0, 1, MAX_BLOCK, v)) { opt._block = v; }
        else if (key == "--tail" && parse_int(val_0, 0, 600, v)) { opt._tail_s = float(v); }
        else { return false; }
    }
    return !opt._in.empty() && !opt._out.empty() &&
           (opt._bank == "default_preset_bank" || opt._bank == "static_presets");
}

double cpu_s()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Channel messages only; the program is the one chosen.
void send(ZDMalvarinDsp& dsp, long stamp, const std::vector<uint8_t>& msg)
{
    if (msg.size() < 2 || msg[0] < 0x80 || msg[0] >= 0xF0) { return; }
    const int chn  = msg[0] & 0x0F;
    const int kind = msg[0] & 0xF0;
    dsp.set_time_stamp(stamp);
    if (kind == 0x90 && msg.size() >= 3 && msg[2] > 0)
    {
        dsp.send_midi_note_on(chn, msg[1], float(msg[1]), 0.f,
                              float(msg[2]) * mppi::MIDI_VELO_SCALE, true);
    }
    else if ((kind == 0x80 || kind == 0x90) && msg.size() >= 3)
    {
        dsp.send_midi_note_off(chn, msg[1], float(msg[2]) * mppi::MIDI_VELO_SCALE);
    }
    else if (kind == 0xB0 && msg.size() >= 3) { dsp.send_midi_cc(chn, msg[1], msg[2]); }
}

int run(const Options& opt)
{
    const std::vector<uint8_t>         file    = host::read_whole_file(opt._in, MAX_MIDI_SIZE);
    const std::vector<host::MidiEvent> evt_arr = host::SmfReader::read(file.data(), file.size());

    const std::string bundle_err = dsprun::DspSession::check_bundle(opt._bundle);
    if (!bundle_err.empty())
    {
        std::fprintf(stderr, "tvx-midirender: %s\n", bundle_err.c_str());
        return 1;
    }
    dsprun::DspSession session(opt._bundle, FS);
    if (session.start() != 0)
    {
        std::fprintf(stderr, "tvx-midirender: the DSP object did not start\n");
        return 1;
    }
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
    std::string missing;
    for (const std::string& name : loader.use_missing_files())
    {
        missing += (missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty())
    {
        std::fprintf(stderr, "tvx-midirender: %s%s not found in %s%s\n",
                     opt._allow_missing_flag ? "warning: " : "", missing.c_str(),
                     opt._spl_dir.c_str(),
                     opt._allow_missing_flag ? "" : " (--allow-missing-samples plays without)");
        if (!opt._allow_missing_flag) { return 1; }
    }
    loader.play_all_keys(opt._poly);
    std::vector<float> l(size_t(opt._block), 0.f), r(size_t(opt._block), 0.f);

    // Up to the file's last event; a file without notes makes no sound and renders nothing,
    // so that a run on it measures everything but the render.
    const bool has_notes =
        std::any_of(evt_arr.begin(), evt_arr.end(),
                    [](const host::MidiEvent& e) {
                        return e.bytes.size() >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
                    });
    const double    end_s = has_notes ? evt_arr.back().time_s + double(opt._tail_s) : 0.0;
    const long      total = long(std::ceil(end_s * double(FS)));
    host::AudioData out;
    out.sample_rate = int32_t(FS);
    out.nbr_frames  = total;
    out.chn_arr.assign(2, std::vector<float>(size_t(total)));

    FastLoops::set_on(opt._fast_flag);
    // Flush-to-zero and denormals-are-zero, as hosts set them.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    size_t       evt_pos = 0;
    const double t0      = cpu_s();
    for (long pos = 0; pos < total; pos += opt._block)
    {
        const long n = std::min(opt._block, total - pos);
        while (evt_pos < evt_arr.size())
        {
            const long frame = long(std::floor(evt_arr[evt_pos].time_s * double(FS)));
            if (frame >= pos + n) { break; }
            send(dsp, std::max(frame - pos, 0L), evt_arr[evt_pos].bytes);
            ++evt_pos;
        }
        session.render(l.data(), r.data(), n);
        std::copy_n(l.data(), n, out.chn_arr[0].data() + pos);
        std::copy_n(r.data(), n, out.chn_arr[1].data() + pos);
    }
    const double cpu = cpu_s() - t0;
    // The last events (All Sound Off) land in a block after the end.
    while (evt_pos < evt_arr.size()) { send(dsp, 0, evt_arr[evt_pos++].bytes); }

    host::write_wav_float(opt._out, out);
    std::printf("program: %s %d \"%s\"\n", opt._bank.c_str(), opt._prog,
                bank[opt._prog].get_name());
    std::printf("audio s: %.3f\n", double(total) / double(FS));
    std::printf("cpu s: %.4f\n", cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        usage(stdout);
        return 0;
    }
    if (!parse(argc, argv, opt))
    {
        usage(stderr);
        return 2;
    }
    int ret = 1;
    try
    {
        // Preferences, logs and caches of the DSP object go to a scratch folder of its own.
        const dsprun::ScratchPrefs prefs("tvx-midirender");
        ret = run(opt);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-midirender: %s\n", e.what());
    }
    return ret;
}
