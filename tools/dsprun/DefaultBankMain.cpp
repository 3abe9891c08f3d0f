// Writes the bundle's "default_preset_bank": twelve programs of the DSP object's default state.
// The DSP object needs a default bank to start, so a one-program bank goes in first; the object
// started on it then gives the programs of the real bank.
#include "dsprun/DspSession.h"

#include "mppi/core/BankManager.h"
#include "mppi/core/VtpbFileOp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr int NBR_PROG = 12;

int write_bank(const std::string& bundle_dir, const std::string& path)
{
    mppi::BankManager boot(1);
    boot[0].set_nbr_param(ZDMalvarinDsp::NBR_PARAM);
    int ret = mppi::VtpbFileOp::save_bank(path.c_str(), boot);
    if (ret != 0) { return ret; }

    dsprun::DspSession session(bundle_dir);
    ret = session.start();
    if (ret != 0) { return ret; }
    mppi::ProgramSlot prog;
    session.use_dsp().get_program(prog);
    prog.set_name("Init");
    mppi::BankManager bank(NBR_PROG);
    for (int i = 0; i < NBR_PROG; ++i) { bank.store(i, prog); }
    return mppi::VtpbFileOp::save_bank(path.c_str(), bank);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tvx-defaultbank <bundle folder>\n");
        return 2;
    }
    const std::string bundle_dir = argv[1];
    const std::string dir        = bundle_dir + "/Contents/Resources/vtpb";
    std::error_code   ec;
    std::filesystem::create_directories(dir, ec);
    // Preferences the DSP object reads go to a scratch folder, never the user's.
    const std::string scratch = bundle_dir + "/../defaultbank_prefs";
    std::filesystem::create_directories(scratch, ec);
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, scratch.c_str(), 1);
    }
    const int ret = write_bank(bundle_dir, dir + "/default_preset_bank.vtpb");
    std::filesystem::remove_all(scratch, ec);
    if (ret != 0)
    {
        std::fprintf(stderr, "tvx-defaultbank: failed with code %d\n", ret);
        return 1;
    }
    return 0;
}
