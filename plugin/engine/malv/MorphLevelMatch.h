#pragma once

#include "mppi/core/morph/PMorpher.h"

#include <atomic>

namespace mppi
{
class DspInterface;
}  // namespace mppi
class SplDsp;

// A morph copies a program's values only: the running samples and MIDI modulations stay, and
// under the target's settings they may play far louder or quieter than the target's own. Two
// things hold such an end state's level:
// - As the morph starts, the target's master volume goes down by how much louder the running
//   samples are than the target's (only ever down, by MAX_LOWER_DB at most, and not at all where
//   the target names no samples of its own: a return to the stored program and a mutation keep
//   their level). That is an estimate: the target's filters, combs and drive can make a louder
//   sample play quieter and the other way round, and a MIDI modulation of the VCA lifts the
//   sound only as far as the chain lets it.
// - The morph guard holds the rest. What it takes off the end state once the morph is over goes
//   into the master volume a state saves, down to the headroom the factory programs keep, and
//   the saved sound is marked as a morph's: reopened, it plays guarded as it played.
class MorphLevelMatch : public mppi::PMorpherTargetHook
{
public:
    static constexpr int NBR_OSC = 2;
    // Larger estimates mostly asked 8 to 12 dB more than the end state needed.
    static constexpr float MAX_LOWER_DB = 8.f;
    // Where a state saves what the guard took: the factory programs' headroom on their chords.
    static constexpr float SAVED_PEAK_DB = -1.f;
    // Flags word of the current program in a saved state: a morph made this sound.
    static constexpr long MORPH_SOUND_FLAG = 1L << 30;

    // What a program's extra bytes name: its samples.
    struct Named
    {
        long _id_arr[NBR_OSC] = {};
        bool _on_arr[NBR_OSC] = {};
        bool _sample_flag     = false;  // the bytes hold a sample set
    };

    // [main] Index of the master volume; -1 for none.
    MorphLevelMatch(mppi::DspInterface& dsp, const SplDsp& spl, int master_index) noexcept;

    // [audio] As a morph starts: the target lowered, what the guard took restarted.
    void adjust_morph_target(mppi::ProgramSlot&       target,
                             const mppi::ProgramSlot& prog) noexcept override;

    // [audio] Once a sub-block: whether the sound is a morph's (the guard is on), whether a morph
    // is on its way there, and the guard's lowest gain since the last call.
    void take_guard(float low_gain, bool morph_sound, bool morphing) noexcept;
    // [audio] A program put in place; restored_flag: a saved sound a morph made.
    void on_program_put(bool restored_flag) noexcept;
    bool is_restored_morph_sound() const noexcept { return _restored_flag; }  // [audio]
    // [main] The live program as a state saves it: a morph's sound carries MORPH_SOUND_FLAG, and
    // its master volume what the guard has taken off it since the morph ended.
    void        prepare_saved_program(mppi::ProgramSlot& prog) const noexcept;
    static bool is_morph_sound(const mppi::ProgramSlot& prog) noexcept;

    // Reads a program's extra bytes, which come from bank files and host state. False when they
    // are not a program's chunks. [any]
    static bool read_named(const unsigned char* data_ptr, long len, Named& named) noexcept;

    // An oscillator's level from a sample of RMS `rms` whose auto-gain follows `env` (both full
    // scale 1), at auto-gain `amount`: the compressor's own gain law, so a sample's level counts
    // only as far as the auto-gain leaves it. [any]
    static float osc_level(float rms, float env, float amount) noexcept;

private:
    float sample_gain(const mppi::ProgramSlot& target, const Named& named) const noexcept;
    float param_val(const mppi::ProgramSlot& target, int index, float def) const noexcept;
    void  lower_master(mppi::ProgramSlot& prog, float gain) const noexcept;

    mppi::DspInterface& _dsp;
    const SplDsp&       _spl;
    int                 _master_index;
    int                 _auto_gain_index_arr[NBR_OSC] = {-1, -1};
    bool                _restored_flag                = false;  // [audio]
    float               _carry                        = 1.f;    // [audio] the guard's lowest gain
    std::atomic<float>  _carry_pub{1.f};                        // [audio -> main]
    std::atomic<bool>   _morph_sound_pub{false};                // [audio -> main]
};
