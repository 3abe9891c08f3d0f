/*
 * Keeps the held keys as a 128-bit set beside a separate last note: a note-on makes its own note
 * the last one, a note-off replaces it with the highest key left in the set.
 */
#include "engine/voice/KeyboardMono.h"

#include <bit>

void KeyboardMono::reset() noexcept
{
    _held_arr.fill(0);
    _last_note = -1;
}

int KeyboardMono::set_note_on(int note) noexcept
{
    if (note >= 0 && note < NBR_NOTES) { _held_arr[note >> 3] |= uint8_t(1u << (note & 7)); }
    const int prev = _last_note;
    _last_note     = note;
    return prev;
}

int KeyboardMono::set_note_off(int note) noexcept
{
    if (note >= 0 && note < NBR_NOTES) { _held_arr[note >> 3] &= uint8_t(~(1u << (note & 7))); }
    _last_note = detect_higher_note();
    return _last_note;
}

int KeyboardMono::detect_higher_note() const noexcept
{
    for (int byte = int(_held_arr.size()) - 1; byte >= 0; --byte)
    {
        const unsigned bits = _held_arr[byte];
        // bit_width is the index of the top set bit plus one: bits 0x14 in byte 7 give 56 + 5 - 1
        // = 60.
        if (bits != 0) { return byte * 8 + std::bit_width(bits) - 1; }
    }
    return -1;
}

bool KeyboardMono::is_note_held(int note) const noexcept
{
    return note >= 0 && note < NBR_NOTES && (_held_arr[note >> 3] & (1u << (note & 7))) != 0;
}
