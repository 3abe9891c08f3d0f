#pragma once

#include "dsprun/BankSource.h"

#include "presets/samples/DbPathSplChn.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <map>
#include <string>

class ZDMalvarinDsp;
namespace mppi
{
class NormalizedParamInterface;
}

namespace dsprun
{

// Turns bank sources into programs: each program starts from the DSP object's default program,
// each setting goes through its parameter's own text reader and mapping. Faults throw
// BankSource::Error naming bank, program and line.
class BankBuilder
{
public:
    static constexpr char AUTHOR_0[]      = "Tessaron VX factory";
    static constexpr char FACTORY_DIR_0[] = "/usr/local/share/Vantrel/TessaronVX/samples/";

    // spl_dir: where the factory files are now, to check the names; empty: not checked.
    BankBuilder(ZDMalvarinDsp& dsp, const mppi::ProgramSlot& default_prog, std::string spl_dir);

    // The one-program bank a DSP object needs to start before the real banks exist. 0 or the
    // writer's code.
    static int write_boot_bank(const std::string& path);

    void build_bank(const BankSource& src, mppi::BankManager& bank);
    void build_prog(const std::string& bank_name, const BankSource::Program& prog,
                    mppi::ProgramSlot& slot);

    // -1: unknown; -2: the name is not unique.
    int find_param(const std::string& name) const;

    // The normalised value of the first step printing txt; -1: none.
    static float find_step(mppi::NormalizedParamInterface& param, const std::string& txt);

    static constexpr int NBR_SCAN_STEPS = 1024;

private:
    ZDMalvarinDsp&             _dsp;
    const mppi::ProgramSlot&   _default_prog;
    std::string                _spl_dir;
    std::map<std::string, int> _name_map;
    ZdmPresetCodec             _codec;
    DbPathSplChn               _id_db;
};

}  // namespace dsprun
