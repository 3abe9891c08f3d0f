// The factory bank generator: reads the readable bank sources and writes the bundle's
// "static_presets" and "default_preset_bank". The DSP object needs a default bank to start, so a
// one-program bank goes in first; the object started on it gives the default program every
// factory program starts from. With --list it prints every parameter's name and default text,
// the names the sources use.
#include "dsprun/BankBuilder.h"
#include "dsprun/DspSession.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace
{

constexpr int         NBR_PROG        = 12;
constexpr const char* BANK_NAME_ARR[] = {"static_presets", "default_preset_bank"};

std::string read_text(const std::string& path)
{
    std::ifstream is(path, std::ios::binary);
    if (!is) { throw dsprun::BankSource::Error("cannot read \"" + path + "\""); }
    std::ostringstream os;
    os << is.rdbuf();
    return os.str();
}

void list_params(dsprun::DspSession& session)
{
    ZDMalvarinDsp& dsp = session.use_dsp();
    for (int index = 0; index < dsp.get_nbr_param(); ++index)
    {
        char name_0[256] = {};
        char val_0[256]  = {};
        dsp.get_param_ref(index).get_name(name_0, sizeof(name_0));
        mppi::NormalizedParamInterface& param = dsp.get_param_ref(index);
        param.print_val(val_0, sizeof(val_0));
        std::printf("%d\t%s = %s", index, name_0, val_0);
        if (param.get_range_type() == mppi::NormalizedParamInterface::RangeType_STEPPED)
        {
            // The texts a stepped parameter takes, for whoever writes the sources.
            const float keep = param.get_val();
            std::string last;
            for (int step = 0; step <= dsprun::BankBuilder::NBR_SCAN_STEPS; ++step)
            {
                param.set_val(float(step) / dsprun::BankBuilder::NBR_SCAN_STEPS);
                param.print_val(val_0, sizeof(val_0));
                if (last != val_0) { std::printf("%s%s", last.empty() ? "\t| " : " | ", val_0); }
                last = val_0;
            }
            param.set_val(keep);
        }
        std::printf("\n");
    }
}

int write_banks(const std::string& vtpb_dir, const std::string& src_dir, const std::string& spl_dir,
                dsprun::DspSession& session)
{
    mppi::ProgramSlot def_prog;
    session.use_dsp().get_program(def_prog);
    dsprun::BankBuilder builder(session.use_dsp(), def_prog, spl_dir);
    for (const char* name_0 : BANK_NAME_ARR)
    {
        const dsprun::BankSource src =
            dsprun::BankSource::parse(name_0, read_text(src_dir + "/" + name_0 + ".txt"));
        if (int(src.use_prog_arr().size()) != NBR_PROG)
        {
            throw dsprun::BankSource::Error("bank \"" + std::string(name_0) +
                                            "\": " + std::to_string(src.use_prog_arr().size()) +
                                            " programs, " + std::to_string(NBR_PROG) + " needed");
        }
        mppi::BankManager bank(NBR_PROG);
        builder.build_bank(src, bank);
        const std::string path = vtpb_dir + "/" + name_0 + ".vtpb";
        const int         ret  = mppi::VtpbFileOp::save_bank(path.c_str(), bank);
        if (ret != 0)
        {
            std::fprintf(stderr, "tvx-defaultbank: cannot write %s (%d)\n", path.c_str(), ret);
            return ret;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool list_flag = (argc == 3 && std::string(argv[1]) == "--list");
    if (!list_flag && argc != 4)
    {
        std::fprintf(stderr, "usage: tvx-defaultbank <bundle folder> <bank source folder> "
                             "<factory sample folder>\n"
                             "       tvx-defaultbank --list <bundle folder>\n");
        return 2;
    }
    const std::string bundle_dir = argv[list_flag ? 2 : 1];
    // Preferences the DSP object reads go to a scratch folder, never the user's.
    const std::string scratch = bundle_dir + "/../defaultbank_prefs";
    // Listing needs only the default state: it starts on a bundle of its own, so the banks a
    // build wrote are neither replaced by the one-program bank nor removed on a failure.
    const std::string run_dir  = list_flag ? scratch + "/TessaronVX.bundle" : bundle_dir;
    const std::string vtpb_dir = run_dir + "/Contents/Resources/vtpb";
    const std::string def_path = vtpb_dir + "/default_preset_bank.vtpb";
    std::error_code   ec;
    std::filesystem::create_directories(vtpb_dir, ec);
    std::filesystem::create_directories(scratch, ec);
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, scratch.c_str(), 1);
    }

    int ret = 0;
    try
    {
        ret = dsprun::BankBuilder::write_boot_bank(def_path);
        if (ret == 0)
        {
            dsprun::DspSession session(run_dir);
            ret = session.start();
            if (ret == 0 && list_flag) { list_params(session); }
            else if (ret == 0) { ret = write_banks(vtpb_dir, argv[2], argv[3], session); }
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-defaultbank: %s\n", e.what());
        ret = 1;
    }
    std::filesystem::remove_all(scratch, ec);
    if (ret != 0)
    {
        // No half-written bank may look up to date to the build.
        for (const char* name_0 : BANK_NAME_ARR)
        {
            std::filesystem::remove(vtpb_dir + "/" + name_0 + ".vtpb", ec);
        }
        std::fprintf(stderr, "tvx-defaultbank: failed with code %d\n", ret);
        return 1;
    }
    return 0;
}
