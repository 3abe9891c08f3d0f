#pragma once

#include "mppi/core/morph/PMorpher.h"

namespace mppi
{
class DspInterface;
class MPCMgrInterface;
}  // namespace mppi
class SplDsp;

// A morph copies a program's values only: the running samples and MIDI modulations stay. When
// they would play louder under the target's settings than the target's own (louder samples, a
// MIDI modulation lifting the VCA more), the target's master volume goes down by as much, so
// the end state's own values hold its level and a saved end state reopens as it played. Only
// ever down, and not at all where the target names no samples or modulations of its own: a
// return to the stored program and a mutation keep their level.
class MorphLevelMatch : public mppi::PMorpherTargetHook
{
public:
    static constexpr int NBR_OSC = 2;

    // What a program's extra bytes name: its samples and its MIDI modulation of the VCA.
    struct Named
    {
        long  _id_arr[NBR_OSC] = {};
        bool  _on_arr[NBR_OSC] = {};
        float _vca_lvl         = 0.f;    // 0 without one
        bool  _sample_flag     = false;  // the bytes hold a sample set
    };

    // [main] Indices of the voices' VCA and of the master volume; -1 for none.
    MorphLevelMatch(mppi::DspInterface& dsp, const mppi::MPCMgrInterface& mpc, const SplDsp& spl,
                    int vca_index, int master_index) noexcept;

    void adjust_morph_target(mppi::ProgramSlot&       target,
                             const mppi::ProgramSlot& prog) noexcept override;  // [audio]

    // Reads a program's extra bytes, which come from bank files and host state. False when they
    // are not a program's chunks. [any]
    static bool read_named(const unsigned char* data_ptr, long len, int vca_index,
                           Named& named) noexcept;

    // An oscillator's level from a sample of RMS `rms` whose auto-gain follows `env` (both full
    // scale 1), at auto-gain `amount`: the compressor's own gain law, so a sample's level counts
    // only as far as the auto-gain leaves it. [any]
    static float osc_level(float rms, float env, float amount) noexcept;

private:
    float sample_gain(const mppi::ProgramSlot& target, const Named& named) const noexcept;
    float param_val(const mppi::ProgramSlot& target, int index, float def) const noexcept;
    float vca_gain(const mppi::ProgramSlot& target, const Named& named) const noexcept;

    mppi::DspInterface&          _dsp;
    const mppi::MPCMgrInterface& _mpc;
    const SplDsp&                _spl;
    int                          _vca_index;
    int                          _master_index;
    int                          _auto_gain_index_arr[NBR_OSC] = {-1, -1};
};
