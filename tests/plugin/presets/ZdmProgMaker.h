#pragma once

// Programs carrying full preset chunk data whose every group follows a seed, and readers for
// what the tests compare.

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <string>

namespace tvx::test
{

constexpr int ZDM_NBR_PARAM = 1216;

// Values, samples, MIDI modulations, LFO phases, polyphony, Malvarin preset and author follow
// seed; the name is "Prog <seed>".
inline mppi::ProgramSlot make_zdm_prog(int seed)
{
    ZdmPreset preset;
    for (int i = 0; i < ZDM_NBR_PARAM; ++i)
    {
        preset.set_param(i, float((i * 7 + seed * 13) % 1000) / 1000.f);
    }
    preset.set_polyphony(4 + seed);
    preset.get_malv_desc().set_malvarin_preset(2 + seed);
    preset.set_nbr_midi_mod(1 + seed);
    for (int i = 0; i < 1 + seed; ++i) { preset.get_midi_mod(i).set_param(10 * i + seed); }
    preset.set_nbr_lfo(3);
    for (int i = 0; i < 3; ++i) { preset.set_lfo_phase(i, double(i + seed) / 16.0); }
    for (int k = 0; k < 2; ++k)
    {
        preset.get_spl_set(k).set_activity(true);
        preset.get_spl_set(k).set_id(100 * seed + k + 1);
        preset.get_spl_set(k).set_name(("/s" + std::to_string(seed) + std::to_string(k)).c_str());
    }
    preset.set_auth_name(("author " + std::to_string(seed)).c_str());
    mppi::ProgramSlot prog;
    prog.set_nbr_param(ZDM_NBR_PARAM);
    ZdmPresetCodec codec;
    codec.zdm_preset_to_program_slot(preset, prog);
    prog.set_name(("Prog " + std::to_string(seed)).c_str());
    return prog;
}

// Program i made from seed first + i.
inline mppi::BankManager make_zdm_bank(int nbr_prog, int first)
{
    mppi::BankManager bank(nbr_prog);
    for (int i = 0; i < nbr_prog; ++i) { bank[i] = make_zdm_prog(first + i); }
    return bank;
}

inline ZdmPreset decode_zdm(const mppi::ProgramSlot& prog)
{
    ZdmPreset      preset;
    ZdmPresetCodec codec;
    codec.program_slot_to_zdm_preset(prog, preset);
    return preset;
}

inline std::string author_of(const ZdmPreset& preset)
{
    char txt_0[1024] = {};
    preset.get_auth_name(txt_0, long(sizeof(txt_0)));
    return txt_0;
}

}  // namespace tvx::test
