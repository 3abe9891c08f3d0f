// Renders a short phrase through the DSP object into a WAV file and reports its length and
// levels.
#include "dsprun/DspSession.h"

#include "engine/voice/SynthCore.h"

#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr float FS    = 44100.f;
constexpr long  BLOCK = 256;

// One note of the phrase, with its start and length in seconds. Steps may overlap: the first ends
// at 0.30 s, after the second has begun at 0.25 s.
struct Step
{
    int   _note;
    float _start_s;
    float _len_s;
};

// A rising arpeggio, then a chord.
constexpr Step  PHRASE[] = {{60, 0.00f, 0.30f}, {64, 0.25f, 0.30f}, {67, 0.50f, 0.30f},
                            {72, 0.75f, 0.45f}, {60, 1.25f, 1.00f}, {64, 1.25f, 1.00f},
                            {67, 1.25f, 1.00f}};
constexpr float TAIL_S   = 0.75f;

const char USAGE[] =
    "usage: tvx-dspdemo <bundle folder> <output.wav>\n"
    "Renders a short phrase through the DSP object into a WAV file (32-bit float,\n"
    "stereo) and prints its length and levels.\n";

std::vector<float> render_phrase(const std::string& bundle_dir)
{
    const std::string bundle_err = dsprun::DspSession::check_bundle(bundle_dir);
    if (!bundle_err.empty()) { throw std::runtime_error(bundle_err); }
    // Declared before the session, so the folder exists before the DSP object starts and is
    // removed only after the session is gone.
    const dsprun::ScratchPrefs scratch("tvx-dspdemo");
    dsprun::DspSession         session(bundle_dir, FS);
    const int                  ret = session.start();
    if (ret != 0)
    {
        throw std::runtime_error("the DSP object did not start (code " + std::to_string(ret) + ")");
    }
    // The sample side loads nothing yet: both oscillators play a sample made here.
    dsprun::SynthSample spl(44100, FS, 168.5, 2500);
    SynthCore&          core = *session.use_dsp().use_synth_core();
    core.set_sample_data(0, spl);
    core.set_sample_data(1, spl);

    float end_s = 0;
    for (const Step& s : PHRASE) { end_s = std::max(end_s, s._start_s + s._len_s); }
    // The last notes end at 2.25 s, so with the tail the render takes 3 s, or 132300 frames: 516
    // full blocks and a last one of 204.
    const long         total = long((end_s + TAIL_S) * FS);
    std::vector<float> inter;
    std::vector<float> l(BLOCK), r(BLOCK);
    for (long pos = 0; pos < total; pos += BLOCK)
    {
        const long n = std::min(BLOCK, total - pos);
        // The whole phrase is scanned for each block. The half-open range puts each event in
        // exactly one block, with its stamp counted from the block's start: the chord at 1.25 s is
        // frame 55125, so it falls in the block at 55040 with stamp 85.
        for (const Step& s : PHRASE)
        {
            const long on  = long(s._start_s * FS);
            const long off = long((s._start_s + s._len_s) * FS);
            if (on >= pos && on < pos + n) { session.note_on(on - pos, 0, s._note, 1.f); }
            if (off >= pos && off < pos + n) { session.note_off(off - pos, 0, s._note); }
        }
        session.render(l.data(), r.data(), n);
        for (long i = 0; i < n; ++i)
        {
            inter.push_back(l[size_t(i)]);
            inter.push_back(r[size_t(i)]);
        }
    }
    // spl is destroyed before session, so the core has to let go of it here, while it still
    // exists.
    core.remove_sample_data(0);
    core.remove_sample_data(1);
    return inter;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (dsprun::print_help(args, USAGE)) { return 0; }
    if (args.size() != 2)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string& out_path = args[1];
    std::vector<float> inter;
    try
    {
        inter = render_phrase(args[0]);
        // Reached only when the whole phrase has rendered, so a failed render leaves the output
        // path untouched.
        host::write_wav(out_path, int32_t(FS), 2, inter);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-dspdemo: %s\n", e.what());
        return 1;
    }

    double peak = 0, sum = 0;
    for (float x : inter)
    {
        peak = std::max(peak, double(std::fabs(x)));
        sum += double(x) * x;
    }
    // inter holds the samples of both channels, so the levels cover the pair. The floor of 1
    // avoids a division by zero when it is empty.
    const double rms = std::sqrt(sum / double(std::max<size_t>(inter.size(), 1)));
    // Zero has no finite logarithm, so silence shows as -999; 0.5 gives about -6.0.
    const auto   db  = [](double v) { return (v > 0) ? 20 * std::log10(v) : -999.0; };
    std::printf("Wrote %s\n", out_path.c_str());
    std::printf("Length: %.3f s (%zu frames, stereo, %.0f Hz)\n", double(inter.size() / 2) / FS,
                inter.size() / 2, double(FS));
    std::printf("Peak: %.4f (%.1f dBFS)  RMS: %.4f (%.1f dBFS)\n", peak, db(peak), rms, db(rms));
    return 0;
}
