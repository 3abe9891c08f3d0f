/*
 * Updates the held notes first, then derives the mono and current notes from the result.
 */
#include "mppi/voice/KeyboardState.h"

namespace mppi
{

void KeyboardState::note_on(int note) noexcept
{
    const bool new_flag = _keyboard.hold_note(note);
    _keyboard.set_active_mono_note(note);
    if (new_flag) { _cur_note = note; }
}

void KeyboardState::note_off(int note) noexcept
{
    const bool held_flag = _keyboard.release_note(note);
    // Searched after the release; -1 when no key remains held.
    const int  highest   = _keyboard.find_highest_note_on();
    _keyboard.set_active_mono_note(highest);
    if (held_flag && note == _cur_note) { _cur_note = highest; }
}

}  // namespace mppi
