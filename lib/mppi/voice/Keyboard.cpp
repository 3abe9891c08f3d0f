/*
 * Keeps the count of held notes in step with the bitmap: single notes move it by one, and cluster
 * changes recount it.
 */
#include "mppi/voice/Keyboard.h"

namespace mppi
{

void Keyboard::all_notes_on() noexcept
{
    _core.fill_all();
    _count     = KeyboardCore::_nbr_notes;
    _mono_note = KeyboardCore::_nbr_notes - 1;
}

void Keyboard::all_notes_off() noexcept
{
    _core.reset();
    _count     = 0;
    _mono_note = -1;
}

void Keyboard::cluster_on(int low, int high) noexcept
{
    _core.set_cluster_on(low, high);
    // Some notes of the range may have been held already, so its width cannot simply be added.
    update_trig_count();
}

void Keyboard::cluster_off(int low, int high) noexcept
{
    _core.set_cluster_off(low, high);
    _mono_note = _core.get_highest_note();
    update_trig_count();
}

bool Keyboard::hold_note(int note) noexcept
{
    // A repeated press must not raise the count twice.
    if (_core.is_note_on(note)) { return false; }
    _core.set_note(note, true);
    ++_count;
    return true;
}

bool Keyboard::release_note(int note) noexcept
{
    if (!_core.is_note_on(note)) { return false; }
    _core.set_note(note, false);
    --_count;
    return true;
}

}  // namespace mppi
