// A program's MIDI-modulation list, as stored in a bank or a host chunk, applied to the MPC.
// Input: a 32-bit count, then 20-byte records {parameter, source, curve: int32; level: double},
// little-endian. The count may exceed the records and the list's room.
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/core/prog/PresetDesc.h"

#include "mppi/support/MpcDspDouble.h"
#include "presets/mgr/ZdmDspPresetStLd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

constexpr int NBR_PARAM = 64;
constexpr int HIDDEN    = 7;

const mppi::MPCPresetConf::ParamData rec_a[] = {{1, 6, 0, 0.5}, {2, 20, 13, -1.0}, {-1, -1, 0, 0}};
const mppi::MPCPresetConf::ParamData rec_none[] = {{-1, -1, 0, 0}};
const mppi::MPCPresetConf::ConfData  conf_arr[] = {
     {rec_a, "A"}, {rec_none, "Nothing"}, {nullptr, nullptr}};

class Dsp : public tvx::test::MpcDspDouble
{
public:
    Dsp() : tvx::test::MpcDspDouble(NBR_PARAM, HIDDEN, [](int i) { return i % 3 != 0; })
    {
        if (init_all(_conf) != 0) { __builtin_trap(); }
    }

    mppi::MPCPresetConf _conf{conf_arr};
};

template <typename T> T read_le(const std::uint8_t* ptr)
{
    T val;
    std::memcpy(&val, ptr, sizeof(val));
    return val;
}

void check(bool cond)
{
    if (!cond) { __builtin_trap(); }
}

// Every assignment within its range, and every destination on the channel of its source once
// the audio side has caught up.
void check_live(Dsp& dsp)
{
    dsp.update_mpc_connections();
    const mppi::MPCMgrInterface& mgr = dsp.use_mpc_mgr();
    auto& chn_cont = dynamic_cast<mppi::ModChannelContainerInterface&>(dsp.use_midi_receiver_mpc());
    for (int i = 0; i < NBR_PARAM; ++i)
    {
        const int src = mgr.get_param_src(i);
        check(src >= -1 && src < mgr.get_nbr_src());
        check(mgr.get_param_curve(i) >= 0 && mgr.get_param_curve(i) < mgr.get_nbr_curve());
        const double sens = mgr.get_param_sens(i);
        check(std::isfinite(sens) && sens >= -4.0 && sens <= 4.0);
        if (!mgr.is_param_midi(i))
        {
            check(!mgr.is_param_connected(i));
            continue;
        }
        const mppi::ModChannel* chn_ptr = dsp.midi_param(i).use_dest(0).get_channel();
        check(chn_ptr == (src >= 0 ? &chn_cont.use_channel(src) : nullptr));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Dsp            dsp;
    constexpr std::size_t REC_LEN = 20;
    if (size < 4) { return 0; }

    mppi::PresetDesc desc(NBR_PARAM);
    const int        nbr_rec = int(std::min((size - 4) / REC_LEN, std::size_t(NBR_PARAM)));
    for (int k = 0; k < nbr_rec; ++k)
    {
        const std::uint8_t*     rec_ptr = data + 4 + std::size_t(k) * REC_LEN;
        mppi::PresetDescMidiMod mod;
        mod.set_param(read_le<std::int32_t>(rec_ptr));
        mod.set_src(read_le<std::int32_t>(rec_ptr + 4));
        mod.set_curve(read_le<std::int32_t>(rec_ptr + 8));
        mod.set_lvl(read_le<double>(rec_ptr + 12));
        desc.set_midi_mod(k, mod);
    }
    desc.set_nbr_midi_mod(read_le<std::int32_t>(data));

    mppi::MPCMgrInterface& mgr = dsp.use_mpc_mgr();
    mgr.apply_preset(desc);
    check_live(dsp);

    // What a store keeps applies back to the same assignments and the same preset number.
    const std::string shown = dsp.hidden_text(HIDDEN);
    const int         nbr   = mgr.get_nbr_connected_params();
    mppi::PresetDesc  stored(NBR_PARAM);
    ZdmDspPresetStLd::store_midi_mods(mgr, stored);
    check(stored.get_nbr_midi_mod() == nbr);
    mgr.apply_preset(mppi::PresetDesc(NBR_PARAM));
    mgr.apply_preset(stored);
    check_live(dsp);
    check(mgr.get_nbr_connected_params() == nbr);
    for (int j = 0; j < nbr; ++j)
    {
        const mppi::PresetDescMidiMod& mod = stored.get_midi_mod(j);
        check(mod.get_param() >= 0);  // every counted entry was filled
        check(mgr.get_param_src(mod.get_param()) == mod.get_src());
        check(mgr.get_param_curve(mod.get_param()) == mod.get_curve());
        check(std::fabs(mgr.get_param_sens(mod.get_param()) - mod.get_lvl()) <= 1e-6);
    }
    check(dsp.hidden_text(HIDDEN) == shown);
    return 0;
}
