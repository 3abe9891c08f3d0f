// Renders every factory program through the DSP object, one WAV file each, and a walk through
// the Malvarin zone over the Malvarin set, and prints each file's levels. The samples come from
// a factory folder given here, loaded before the phrase starts.
#include "dsprun/BankSource.h"
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"

#include "engine/voice/SynthCore.h"
#include "presets/banks/BankConverter.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/codec/StateChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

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

using dsprun::ProgramRender;
constexpr float FS = ProgramRender::FS;

void report(const std::string& file, const std::vector<float>& inter)
{
    const ProgramRender::Levels lvl = ProgramRender::measure(inter);
    std::printf("%-48s peak %6.1f dBFS  loudest 400 ms %6.1f dBFS  DC %.5f\n", file.c_str(),
                lvl._peak_db, lvl._loud_db, lvl._dc);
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
    ProgramRender aud(session, spl_dir);
    for (const char* bank_0 : {"static_presets", "default_preset_bank"})
    {
        const dsprun::BankSource src =
            dsprun::BankSource::parse(bank_0, read_text(src_dir + "/" + bank_0 + ".txt"));
        mppi::BankManager bank;
        BankConverter     converter;
        const std::string path = bundle_dir + "/Contents/Resources/vtpb/" + bank_0 + ".vtpb";
        if (mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false) != 0)
        {
            std::fprintf(stderr, "tvx-audition: cannot load %s\n", path.c_str());
            return 1;
        }
        const int nbr = std::min<int>(bank.get_nbr_prog(), int(src.use_prog_arr().size()));
        for (int prog = 0; prog < nbr; ++prog)
        {
            aud.use_program(bank[prog]);
            const auto inter =
                aud.render(ProgramRender::make_phrase(src.use_prog_arr()[size_t(prog)]._category));
            char num_0[16];
            std::snprintf(num_0, sizeof(num_0), "%02d", prog);
            const std::string file =
                std::string(bank_0) + "_" + num_0 + "_" + file_part(bank[prog].get_name()) + ".wav";
            if (!write_wav(out_dir + "/" + file, inter)) { return 1; }
            report(file, inter);
            if (aud.has_clipped()) { std::printf("    the clip detector latched\n"); }
            // Note 69 alone: the tuning.
            const std::string& unpitched = src.use_prog_arr()[size_t(prog)]._unpitched;
            if (!unpitched.empty())
            {
                std::printf("    note 69: unpitched (%s)\n", unpitched.c_str());
                continue;
            }
            aud.use_program(bank[prog]);
            const auto   a4   = aud.render({{69, 0.f, 1.5f}});
            const double freq = ProgramRender::estimate_held_freq(a4, 0.f, 1.5f, 300, 600);
            if (freq > 0)
            {
                std::printf("    note 69: %.2f Hz (%+.1f cents)\n", freq,
                            1200 * std::log2(freq / 440));
            }
            else { std::printf("    note 69: no pitch found\n"); }
        }
        if (std::string(bank_0) == "default_preset_bank")
        {
            // A chord held above the zone while the twelve keys are stepped through.
            aud.use_program(bank[0]);
            // Mode 0, "Morphing".
            aud.set_malvarin_mode(0);
            const auto inter = aud.render(ProgramRender::make_walk());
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
