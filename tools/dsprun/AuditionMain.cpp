// Renders every factory program through the DSP object, one WAV file each, and a walk through
// the Malvarin zone over the Malvarin set, and prints each file's levels. The samples come from
// a factory folder given here, loaded before the phrase starts. Every failure stops the run with
// one line; a file that could not be written completely is not left behind.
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

#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using dsprun::ProgramRender;
// The session runs at this rate and the WAV header is written with it; if the two differed, the
// files would play at the wrong pitch.
constexpr float FS = ProgramRender::FS;

// inter holds interleaved stereo, the same buffer that write() puts in the file, so the printed
// levels are those of the file.
void report(const std::string& file, const std::vector<float>& inter)
{
    const ProgramRender::Levels lvl = ProgramRender::measure(inter);
    std::printf("%-48s peak %6.1f dBFS  loudest 400 ms %6.1f dBFS  DC %.5f\n", file.c_str(),
                lvl._peak_db, lvl._loud_db, lvl._dc);
}

// Makes a program name usable in a file name: "Pad 7/A" becomes "Pad_7_A". Different names can
// give the same result, so the caller also puts the program number in the file name.
std::string file_part(const std::string& name)
{
    std::string out;
    // The cast matters: isalnum() is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char c : name) { out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_'; }
    return out;
}

struct Options
{
    std::string bundle_dir;
    std::string src_dir;
    std::string spl_dir;
    std::string out_dir;
    bool        warn_missing_flag = false;
};

// A program whose samples did not load plays something else than it should: an error naming the
// files, or with --warn-missing-samples a warning and the render goes on.
bool check_samples(const ProgramRender& aud, const Options& opt, const std::string& what)
{
    const std::vector<std::string>& missing = aud.use_missing_files();
    if (missing.empty()) { return true; }
    std::string names;
    // Builds a quoted list, "a.wav", "b.wav", with a comma before each name but the first.
    for (const std::string& f : missing) { names += (names.empty() ? "\"" : ", \"") + f + "\""; }
    std::fprintf(stderr, "tvx-audition: %s%s: sample%s %s not found in %s\n",
                 opt.warn_missing_flag ? "warning: " : "", what.c_str(),
                 (missing.size() > 1) ? "s" : "", names.c_str(), opt.spl_dir.c_str());
    // False makes run() return 1 at once; files already rendered for earlier programs stay in the
    // output folder.
    return opt.warn_missing_flag;
}

void write(const std::string& path, const std::vector<float>& inter)
{
    host::write_wav(path, int32_t(FS), 2, inter);
}

int run(const Options& opt)
{
    // Paths and sources are checked before the DSP object starts, so a mistyped folder or a layout
    // fault ends the run before anything is rendered.
    const std::string bundle_err = dsprun::DspSession::check_bundle(opt.bundle_dir);
    if (!bundle_err.empty()) { throw std::runtime_error(bundle_err); }
    // With an error code the file system queries do not throw; a query that fails reads as false
    // and ends in the messages below.
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.spl_dir, ec))
    {
        throw std::runtime_error("factory sample folder " + opt.spl_dir + " does not exist");
    }
    if (!std::filesystem::is_directory(opt.out_dir, ec))
    {
        throw std::runtime_error(
            "output folder " + opt.out_dir +
            (std::filesystem::exists(opt.out_dir, ec) ? " is not a folder" : " does not exist"));
    }
    std::vector<dsprun::BankSource> src_arr;
    for (const char* bank_0 : {"static_presets", "default_preset_bank"})
    {
        src_arr.push_back(dsprun::BankSource::parse(
            bank_0, dsprun::BankSource::read_file(opt.src_dir + "/" + bank_0 + ".txt")));
    }
    // Declared before the session, so it is destroyed after it and the scratch preferences last as
    // long as the DSP object.
    const dsprun::ScratchPrefs scratch("tvx-audition");
    dsprun::DspSession         session(opt.bundle_dir, FS);
    const int                  ret = session.start();
    if (ret != 0)
    {
        throw std::runtime_error("the DSP object did not start (code " + std::to_string(ret) + ")");
    }
    ProgramRender aud(session, opt.spl_dir);
    for (const dsprun::BankSource& src : src_arr)
    {
        const std::string& bank_name = src.get_bank_name();
        mppi::BankManager  bank;
        BankConverter      converter;
        const std::string path = opt.bundle_dir + "/Contents/Resources/vtpb/" + bank_name + ".vtpb";
        // The banks are read from the bundle, not built from the sources; the sources only add
        // what the run needs to know about each program, its category and whether it has a pitch.
        const int load_ret     = mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false);
        if (load_ret != 0)
        {
            throw std::runtime_error("cannot load " + path + " (code " + std::to_string(load_ret) +
                                     ")");
        }
        // One index serves both the bank and its source, so the loop stops at the shorter: 12
        // slots and 10 source programs give 10 renders. The two must also be in the same order, or
        // a program gets another one's phrase.
        const int nbr = std::min<int>(bank.get_nbr_prog(), int(src.use_prog_arr().size()));
        for (int prog = 0; prog < nbr; ++prog)
        {
            char num_0[16];
            // Two digits keep the files in program order when sorted by name: 02 comes before 10.
            std::snprintf(num_0, sizeof(num_0), "%02d", prog);
            const std::string what = bank_name + " " + num_0 + " \"" + bank[prog].get_name() + "\"";
            aud.use_program(bank[prog]);
            aud.set_polyphony(0);
            if (!check_samples(aud, opt, what)) { return 1; }
            // The category written in the source picks the phrase, so a program is heard in the
            // kind of part it is meant for.
            const auto inter =
                aud.render(ProgramRender::make_phrase(src.use_prog_arr()[size_t(prog)]._category));
            // Program 3 of static_presets, named "Warm Pad", gives static_presets_03_Warm_Pad.wav.
            const std::string file =
                bank_name + "_" + num_0 + "_" + file_part(bank[prog].get_name()) + ".wav";
            write(opt.out_dir + "/" + file, inter);
            report(file, inter);
            // Clipping is reported but does not stop the run.
            if (aud.has_clipped()) { std::printf("    the clip detector latched\n"); }
            // Note 69 alone: the tuning.
            const std::string& unpitched = src.use_prog_arr()[size_t(prog)]._unpitched;
            // A source that gives a reason for having no pitch gets that reason printed instead of
            // a measurement that would mean nothing.
            if (!unpitched.empty())
            {
                std::printf("    note 69: unpitched (%s)\n", unpitched.c_str());
                continue;
            }
            // The program is given again because the phrase has already been played on it; the
            // tuning note should not start from what the phrase left behind.
            aud.use_program(bank[prog]);
            aud.set_polyphony(0);
            const auto   a4   = aud.render({{69, 0.f, 1.5f}});
            // Zero or less means that no pitch was found; the test below also keeps such a value
            // out of the logarithm.
            const double freq = ProgramRender::estimate_held_freq(a4, 0.f, 1.5f, 300, 600);
            if (freq > 0)
            {
                // The distance from 440 Hz, the standard pitch of note 69, at 1200 cents an
                // octave: 442 Hz prints as +7.9 cents and 880 Hz as +1200.0.
                std::printf("    note 69: %.2f Hz (%+.1f cents)\n", freq,
                            1200 * std::log2(freq / 440));
            }
            else { std::printf("    note 69: no pitch found\n"); }
        }
        // The walk needs the first program of this bank, so it is rendered here while the bank is
        // still loaded.
        if (bank_name == "default_preset_bank")
        {
            // A chord held above the zone while the twelve keys are stepped through.
            aud.use_program(bank[0]);
            aud.set_polyphony(0);
            // Mode 0, "Morphing".
            aud.set_malvarin_mode(0);
            // The mode is set after the program and before this render, since a program carries a
            // Malvarin mode of its own.
            const auto inter = aud.render(ProgramRender::make_walk());
            write(opt.out_dir + "/malvarin_walk.wav", inter);
            report("malvarin_walk.wav", inter);
        }
    }
    return 0;
}

// Printed on request by print_help, and on stderr when the number of arguments is wrong.
const char USAGE[] =
    "usage: tvx-audition [--warn-missing-samples] <bundle folder> <bank source folder>\n"
    "                    <factory sample folder> <output folder>\n"
    "Renders every factory program of the bundle's banks into one WAV file each in the output\n"
    "folder (which must exist), and a walk through the Malvarin zone, and prints their levels.\n"
    "A program whose samples are not in the sample folder stops the run, or with\n"
    "--warn-missing-samples gets a warning and plays without them.\n";

}  // namespace

// Exit codes: 0 when all is rendered or help was asked for, 1 when the run failed, 2 when the
// arguments do not fit.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (dsprun::print_help(args, USAGE)) { return 0; }
    Options opt;
    // The option is recognised in first place only. It is taken out of the list so that the four
    // folders keep the positions 0 to 3; written later, it counts as a folder and the usage text
    // appears.
    if (!args.empty() && args[0] == "--warn-missing-samples")
    {
        opt.warn_missing_flag = true;
        args.erase(args.begin());
    }
    if (args.size() != 4)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    opt.bundle_dir = args[0];
    opt.src_dir    = args[1];
    opt.spl_dir    = args[2];
    opt.out_dir    = args[3];
    try
    {
        // The helpers report faults by throwing; whatever derives from std::exception ends here as
        // one line on stderr and exit code 1.
        return run(opt);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-audition: %s\n", e.what());
        return 1;
    }
}
