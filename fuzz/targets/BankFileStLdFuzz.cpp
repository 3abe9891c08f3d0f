// Bank files loaded and saved through the preset browser's operations, and banks reported to the
// editor's preset manager: whatever the bytes, the editor bank keeps 12 programs, a refused file
// is left as it was, and nothing is read or written past a bank's end.
#include "InputFile.h"
#include "PresetEditorDoubles.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "presets/banks/BankFileStLd.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "presets/mgr/ZdmPresetMgr.h"
#include "presets/mgr/ZdmPresetStLdMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

using namespace tvx::test;

const std::string& file_path()
{
    static const std::string path =
        "/tmp/tvx_fuzz_bank_stld_" + std::to_string(::getpid()) + ".zdm";
    return path;
}

std::string read_all(const std::string& path)
{
    std::string res;
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char   buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) { res.append(buf, n); }
        std::fclose(f);
    }
    return res;
}

// Without a message-box back end every box answers its default button (Yes, OK) at once.
struct Rig
{
    Rig()
    {
        dsp.set_bkg(bkg);
        gui.dsp_ptr  = &dsp;
        gui.host_ptr = &host;
        pmgr.init(gui, nullptr);
        toolkit.set_stld_mgr(pmgr.use_stld_mgr());
        toolkit.set_stld_data(pmgr.use_stld_data());
        stld.set_toolkit(toolkit);
    }

    ProgDsp              dsp{std::string(16, 'c')};
    ZDMalvarinBkg        bkg;
    RecHostGui           host;
    GuiDouble            gui;
    ZdmPresetMgr         pmgr{12, std::make_unique<PanePresetMgrDouble>(),
                      std::make_unique<BrowserPresetMgrDouble>()};
    BrowserToolkitDouble toolkit;
    BankFileStLd         stld;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig               rig;
    const int         n      = (size > 0) ? int(data[0] % 14) - 1 : 0;
    const long        filter = (size > 1) ? long(data[1]) << 8 : 0;
    mppi::BankManager bank;
    if (mppi::VtpbFileOp::load_bank_mem(data, long(size), bank, nullptr, false) == 0)
    {
        rig.pmgr.set_bank(bank);
    }
    if (rig.pmgr.use_bank().get_nbr_prog() != 12) { std::abort(); }

    if (write_input_file(file_path(), data, size))
    {
        rig.toolkit.filter.set_exclusion_filter(filter);
        rig.stld.load_bank(file_path(), true);
        rig.stld.load_bank_preset(file_path(), n);
        const std::string before = read_all(file_path());
        if (rig.stld.save_cur_preset(file_path(), n) != 0 && read_all(file_path()) != before)
        {
            std::abort();
        }
        if (rig.pmgr.use_bank().get_nbr_prog() != 12) { std::abort(); }
        rig.pmgr.use_interpolator().stop_interpolation();
    }
    ::unlink(file_path().c_str());
    return 0;
}
