#pragma once

// Priorities of host-parameter writes. A write is granted when its priority is at least that of
// the parameter's last granted write, or once that write is older than the hold time (0.5 s).

namespace mppi::prio
{

inline constexpr int HOST_AUTOMATION   = 100;  // host control automation, plug-in side only
inline constexpr int MIDI_CTRL         = 125;  // bound MIDI controllers, meta-patch program loads
inline constexpr int PROGRAM_LOAD      = 140;  // host chunk, editor preset interpolation
inline constexpr int MORPH_HOST_REPORT = 160;  // morphed values reported to the host
inline constexpr int MORPH             = 180;  // morpher, Malvarin modulators
inline constexpr int USER_EDIT         = 200;  // the user's own edits in the editor

// Used only on the editor side.
inline constexpr int DISPLAY_REFRESH  = 1;  // display refresh, double-click reset
inline constexpr int POT_BRAKING      = 50;
inline constexpr int STARTUP_SETTINGS = 255;

}  // namespace mppi::prio
