#pragma once

#include "mppi/mpc/MPCPresetConf.h"

// The product's MPC presets, in menu order: "MIDI standard", "tuned filters", "tuned filters
// octave", "layered per note", "layer per octave" and "Nothing Connected".
class ZdmMPCPresetConf : public mppi::MPCPresetConf
{
public:
    static const mppi::MPCPresetConf& use_preset_conf() noexcept { return _instance; }

private:
    constexpr ZdmMPCPresetConf() noexcept;

    static const ZdmMPCPresetConf _instance;
};
