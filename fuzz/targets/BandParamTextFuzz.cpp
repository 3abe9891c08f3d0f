// Texts typed into the band and effect parameters' value boxes (or sent by a host): every
// parameter scans the text in every unit, and each value read back, plus the raw first bytes as a
// natural value, is printed into a buffer of exactly the announced size (an overrun is an ASan
// report).
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "zd_lib/param/ParamFxGlobal.h"
#include "zd_lib/param/ParamVoiceDist.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVoiceOut.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

void check(mppi::NormalizedParamInterface& param, const std::string& txt, double raw, long len)
{
    bool         ok  = false;
    const double val = param.scan_val(txt.c_str(), ok);
    auto         buf = std::make_unique<char[]>(std::size_t(len));
    for (double v : {val, raw, double(param.normalize_val(raw))})
    {
        param.set_val_nat(v);
        param.print_val(buf.get(), len);
        param.denormalize_val(param.get_val());
    }
    param.get_name(buf.get(), len);
    param.get_unit(buf.get(), len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10) { return 0; }
    const long len = 1 + data[0] % 40;
    double     raw = 0;
    std::memcpy(&raw, data + 1, sizeof(raw));
    const std::string txt(reinterpret_cast<const char*>(data + 9), size - 9);  // may hold NULs

    for (int unit = 0; unit < 3; ++unit)
    {
        mppi::TimeUnit tu;
        tu.set_unit(mppi::TimeUnit::UnitType(unit));
        tu.set_tempo(20.0 + data[0]);
        mppi::FreqUnit fu;
        fu.set_unit(mppi::FreqUnit::Unit(unit & 1));

        zd_lib::ParamVoiceFiltCutoff cutoff;
        cutoff.init(20480, 5, 0, fu);
        zd_lib::ParamVoiceDlyTime dly;
        dly.init(0, 5, 1, tu);
        zd_lib::ParamVoiceFiltReso                   reso;
        zd_lib::ParamVoiceFiltFatness                fat;
        zd_lib::ParamVoiceFiltType                   type;
        zd_lib::ParamVoiceDistType                   dtype;
        zd_lib::ParamVoiceDistLvl                    lvl;
        zd_lib::ParamVoiceDistDensity                dens;
        zd_lib::ParamVoiceGain                       gain;
        zd_lib::ParamVoicePan                        pan;
        zd_lib::ParamMasterVol                       vol;
        zd_lib::ParamCutoffLinkVal                   rat;
        zd_lib::ParamCutoffLinkFlag                  frq;
        zd_lib::ParamDlyTimeLinkFlag                 dlk;
        zd_lib::ParamCutoffLinkMode                  mode;
        zd_lib::ParamSerialFlag12                    s12;
        zd_lib::ParamSerialFlag34                    s34;
        zd_lib::ParamSerialFlagGlobal                sg;
        std::vector<mppi::NormalizedParamInterface*> all = {
            &cutoff, &dly, &reso, &fat, &type, &dtype, &lvl, &dens, &gain,
            &pan,    &vol, &rat,  &frq, &dlk,  &mode,  &s12, &s34,  &sg};
        for (auto* p : all) { check(*p, txt, raw, len); }
    }
    return 0;
}
