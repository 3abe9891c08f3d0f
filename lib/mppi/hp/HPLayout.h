#pragma once

// The product's hidden parameters, by index in the DSP side's list. The order follows the DSP
// object's init: synth core, effect, Malvarin keyboard manager, then the MIDI-control part, whose
// first index (MPC_PRESET_NBR) is handed to MPCDspPart's constructor.

namespace mppi::hp
{

inline constexpr int POLYPHONY      = 0;
inline constexpr int MASTER_VOL_2   = 1;  // second master volume
inline constexpr int MALV_MODE      = 2;
inline constexpr int MALV_MIDI_CH   = 3;
inline constexpr int MALV_OFFSET    = 4;
inline constexpr int MALV_SENSIT    = 5;
inline constexpr int MALV_TIME      = 6;
inline constexpr int MPC_PRESET_NBR = 7;

inline constexpr int NBR_HOST_PARAM = 1216;

// MIDI source, sensitivity and curve of host parameter i (placeholders when it takes no MIDI).
constexpr int mpc_src(int i) noexcept { return MPC_PRESET_NBR + 1 + 3 * i; }
constexpr int mpc_sens(int i) noexcept { return MPC_PRESET_NBR + 2 + 3 * i; }
constexpr int mpc_curve(int i) noexcept { return MPC_PRESET_NBR + 3 + 3 * i; }

inline constexpr int NBR_HIDDEN = mpc_src(NBR_HOST_PARAM);  // 3656

static_assert(NBR_HIDDEN == 3656);

}  // namespace mppi::hp
