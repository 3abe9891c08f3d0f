// Renders a short phrase through the DSP object into a WAV file and reports its length and
// levels.
#include "dsprun/DspSession.h"

#include "engine/voice/SynthCore.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr float FS    = 44100.f;
constexpr long  BLOCK = 256;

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tvx-dspdemo <bundle folder> <output.wav>\n");
        return 2;
    }
    const std::string bundle_dir = argv[1];
    const std::string out_path   = argv[2];
    std::error_code   ec;
    const std::string scratch = out_path + ".prefs";
    std::filesystem::create_directories(scratch, ec);
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, scratch.c_str(), 1);
    }

    std::vector<float> inter;
    {
        dsprun::DspSession session(bundle_dir, FS);
        const int          ret = session.start();
        if (ret != 0)
        {
            std::fprintf(stderr, "tvx-dspdemo: the DSP object did not start (%d)\n", ret);
            return 1;
        }
        // The sample side loads nothing yet: both oscillators play a sample made here.
        dsprun::SynthSample spl(44100, FS, 168.5, 2500);
        SynthCore&          core = *session.use_dsp().use_synth_core();
        core.set_sample_data(0, spl);
        core.set_sample_data(1, spl);

        float end_s = 0;
        for (const Step& s : PHRASE) { end_s = std::max(end_s, s._start_s + s._len_s); }
        const long         total = long((end_s + TAIL_S) * FS);
        std::vector<float> l(BLOCK), r(BLOCK);
        for (long pos = 0; pos < total; pos += BLOCK)
        {
            const long n = std::min(BLOCK, total - pos);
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
        core.remove_sample_data(0);
        core.remove_sample_data(1);
    }
    std::filesystem::remove_all(scratch, ec);

    double peak = 0, sum = 0;
    for (float x : inter)
    {
        peak = std::max(peak, double(std::fabs(x)));
        sum += double(x) * x;
    }
    const double rms = std::sqrt(sum / double(std::max<size_t>(inter.size(), 1)));

    SF_INFO info{};
    info.samplerate = int(FS);
    info.channels   = 2;
    info.format     = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f      = sf_open(out_path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
    {
        std::fprintf(stderr, "tvx-dspdemo: cannot write %s: %s\n", out_path.c_str(),
                     sf_strerror(nullptr));
        return 1;
    }
    sf_writef_float(f, inter.data(), sf_count_t(inter.size() / 2));
    sf_close(f);

    const auto db = [](double v) { return (v > 0) ? 20 * std::log10(v) : -999.0; };
    std::printf("Wrote %s\n", out_path.c_str());
    std::printf("Length: %.3f s (%zu frames, stereo, %.0f Hz)\n", double(inter.size() / 2) / FS,
                inter.size() / 2, double(FS));
    std::printf("Peak: %.4f (%.1f dBFS)  RMS: %.4f (%.1f dBFS)\n", peak, db(peak), rms, db(rms));
    return 0;
}
