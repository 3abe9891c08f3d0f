// Renders every factory program through the DSP object, one WAV file each, and a walk through
// the Malvarin zone over the Malvarin set, and prints each file's levels. The samples come from
// a factory folder given here, loaded before the phrase starts.
#include "dsprun/BankSource.h"
#include "dsprun/DspSession.h"

#include "engine/voice/SynthCore.h"
#include "presets/SampleLoadObj.h"
#include "presets/SplPathTweakerInterface.h"
#include "presets/ZdmPreset.h"
#include "presets/ZdmPresetCodec.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/BankManager.h"
#include "mppi/core/VtpbFileOp.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr float FS     = 44100.f;
constexpr long  BLOCK  = 256;
constexpr float TAIL_S = 8.f;

struct Step
{
    int   _note;
    float _start_s;
    float _len_s;
};

class NoTweaker : public SplPathTweakerInterface
{
protected:
    bool do_tweak_path(std::string&, const int&) override { return false; }
};

// Bass low, leads from note 60, the rest as chords from note 48: never in the zone 36-47.
std::vector<Step> make_phrase(const std::string& category)
{
    if (category == "Bass")
    {
        return {{28, 0.f, 0.4f}, {28, 0.5f, 0.4f}, {31, 1.f, 0.4f}, {33, 1.5f, 1.f}};
    }
    if (category == "Lead")
    {
        return {{60, 0.f, 0.5f}, {64, 0.5f, 0.5f}, {67, 1.f, 0.5f}, {69, 1.5f, 1.5f}};
    }
    return {{48, 0.f, 2.5f}, {55, 0.f, 2.5f}, {60, 0.f, 2.5f}, {64, 0.f, 2.5f}, {69, 2.6f, 1.f}};
}

class Audition
{
public:
    Audition(dsprun::DspSession& session, std::string spl_dir)
        : _session(session), _spl_dir(std::move(spl_dir))
    {
    }
    ~Audition() { unload(); }

    void load_samples(const mppi::ProgramSlot& slot)
    {
        unload();
        auto preset_uptr = std::make_unique<ZdmPreset>();
        _codec.program_slot_to_zdm_preset(slot, *preset_uptr);
        SynthCore& core = *_session.use_dsp().use_synth_core();
        for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
        {
            const ZdmPresetSampleSet& spl = preset_uptr->get_spl_set(k);
            if (!spl.is_active()) { continue; }
            const std::string port = spl.use_name();
            const auto        pos  = port.rfind('/');
            const std::string path = _spl_dir + "/" + port.substr(pos + 1);
            // A stereo file gives each oscillator its own channel; a mono one its only channel.
            for (int chn : {k, 0})
            {
                _info_arr[k].set_info(spl.get_id(), path.c_str(), chn);
                _spl_uptr_arr[k] = std::make_unique<SampleLoadObj>(_info_arr[k], _tweaker);
                _spl_uptr_arr[k]->load();
                if (_spl_uptr_arr[k]->get_load_result() == 0) { break; }
            }
            if (_spl_uptr_arr[k]->get_load_result() != 0)
            {
                std::fprintf(stderr, "tvx-audition: cannot load %s\n", path.c_str());
                continue;
            }
            core.set_sample_data(k, *_spl_uptr_arr[k]);
        }
    }

    void unload()
    {
        SynthCore& core = *_session.use_dsp().use_synth_core();
        for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
        {
            if (_spl_uptr_arr[k]) { core.remove_sample_data(k); }
            _spl_uptr_arr[k].reset();
        }
    }

    // Interleaved stereo of the phrase and its tail.
    std::vector<float> render(const std::vector<Step>& phrase)
    {
        float end_s = 0;
        for (const Step& s : phrase) { end_s = std::max(end_s, s._start_s + s._len_s); }
        const long         total = long((end_s + TAIL_S) * FS);
        std::vector<float> inter;
        std::vector<float> l(BLOCK), r(BLOCK);
        for (long pos = 0; pos < total; pos += BLOCK)
        {
            const long n = std::min(BLOCK, total - pos);
            for (const Step& s : phrase)
            {
                const long on  = long(s._start_s * FS);
                const long off = long((s._start_s + s._len_s) * FS);
                if (on >= pos && on < pos + n) { _session.note_on(on - pos, 0, s._note, 0.8f); }
                if (off >= pos && off < pos + n) { _session.note_off(off - pos, 0, s._note); }
            }
            _session.render(l.data(), r.data(), n);
            for (long i = 0; i < n; ++i)
            {
                inter.push_back(l[size_t(i)]);
                inter.push_back(r[size_t(i)]);
            }
        }
        return inter;
    }

private:
    dsprun::DspSession&            _session;
    std::string                    _spl_dir;
    ZdmPresetCodec                 _codec;
    NoTweaker                      _tweaker;
    dsp::SplLoadObjInfo            _info_arr[ZdmPreset::NBR_SPL_SET];
    std::unique_ptr<SampleLoadObj> _spl_uptr_arr[ZdmPreset::NBR_SPL_SET];
};

double to_db(double x) { return 20 * std::log10(std::max(x, 1e-10)); }

void report(const std::string& file, const std::vector<float>& inter)
{
    double     peak = 0, dc = 0, loud = 0;
    const long win  = long(0.4f * FS);
    const long nbr  = long(inter.size() / 2);
    double     sum  = 0;
    for (long i = 0; i < nbr; ++i)
    {
        const double x = 0.5 * (double(inter[size_t(2 * i)]) + inter[size_t(2 * i + 1)]);
        peak = std::max({peak, double(std::fabs(inter[size_t(2 * i)])),
                         double(std::fabs(inter[size_t(2 * i + 1)]))});
        dc += x;
        sum += x * x;
        if (i >= win)
        {
            const double y = 0.5 * (double(inter[size_t(2 * (i - win))]) + inter[size_t(2 * (i - win) + 1)]);
            sum -= y * y;
        }
        if (i >= win - 1) { loud = std::max(loud, std::sqrt(std::max(sum, 0.0) / double(win))); }
    }
    std::printf("%-48s peak %6.1f dBFS  loudest 400 ms %6.1f dBFS  DC %.5f\n", file.c_str(),
                to_db(peak), to_db(loud), std::fabs(dc / double(std::max(nbr, 1L))));
}

bool write_wav(const std::string& path, const std::vector<float>& inter)
{
    SF_INFO info{};
    info.samplerate = int(FS);
    info.channels   = 2;
    info.format     = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f      = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) { return false; }
    const sf_count_t frames = sf_count_t(inter.size() / 2);
    const bool       ok     = sf_writef_float(f, inter.data(), frames) == frames;
    return (sf_close(f) == 0) && ok;
}

std::string read_text(const std::string& path)
{
    std::ifstream      is(path, std::ios::binary);
    std::ostringstream os;
    os << is.rdbuf();
    return os.str();
}

std::string file_part(const std::string& name)
{
    std::string out;
    for (char c : name) { out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_'; }
    return out;
}

int run(const std::string& bundle_dir, const std::string& src_dir, const std::string& spl_dir,
        const std::string& out_dir)
{
    dsprun::DspSession session(bundle_dir, FS);
    if (session.start() != 0)
    {
        std::fprintf(stderr, "tvx-audition: the DSP object did not start\n");
        return 1;
    }
    Audition aud(session, spl_dir);
    for (const char* bank_0 : {"static_presets", "default_preset_bank"})
    {
        const dsprun::BankSource src =
            dsprun::BankSource::parse(bank_0, read_text(src_dir + "/" + bank_0 + ".txt"));
        mppi::BankManager bank;
        const std::string path = bundle_dir + "/Contents/Resources/vtpb/" + bank_0 + ".vtpb";
        if (mppi::VtpbFileOp::load_bank(path.c_str(), bank, nullptr, false) != 0)
        {
            std::fprintf(stderr, "tvx-audition: cannot load %s\n", path.c_str());
            return 1;
        }
        const int nbr = std::min<int>(bank.get_nbr_prog(), int(src.use_prog_arr().size()));
        for (int prog = 0; prog < nbr; ++prog)
        {
            session.use_dsp().set_program(bank[prog]);
            aud.load_samples(bank[prog]);
            const auto  inter = aud.render(make_phrase(src.use_prog_arr()[size_t(prog)]._category));
            char        num_0[8];
            std::snprintf(num_0, sizeof(num_0), "%02d", prog);
            const std::string file = std::string(bank_0) + "_" + num_0 + "_"
                                     + file_part(bank[prog].get_name()) + ".wav";
            if (!write_wav(out_dir + "/" + file, inter)) { return 1; }
            report(file, inter);
        }
        if (std::string(bank_0) == "default_preset_bank")
        {
            // A chord held above the zone while the twelve keys are stepped through.
            session.use_dsp().set_program(bank[0]);
            aud.load_samples(bank[0]);
            std::vector<Step> walk = {{60, 0.f, 12.5f}, {64, 0.f, 12.5f}, {67, 0.f, 12.5f}};
            for (int key = 0; key < 12; ++key) { walk.push_back({36 + key, 0.5f + key, 0.8f}); }
            const auto inter = aud.render(walk);
            if (!write_wav(out_dir + "/malvarin_walk.wav", inter)) { return 1; }
            report("malvarin_walk.wav", inter);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: tvx-audition <bundle folder> <bank source folder> "
                             "<factory sample folder> <output folder>\n");
        return 2;
    }
    const std::string out_dir = argv[4];
    std::error_code   ec;
    std::filesystem::create_directories(out_dir, ec);
    const std::string scratch = out_dir + "/.prefs";
    std::filesystem::create_directories(scratch, ec);
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, scratch.c_str(), 1);
    }
    int ret = 1;
    try
    {
        ret = run(argv[1], argv[2], argv[3], out_dir);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-audition: %s\n", e.what());
    }
    std::filesystem::remove_all(scratch, ec);
    return ret;
}
