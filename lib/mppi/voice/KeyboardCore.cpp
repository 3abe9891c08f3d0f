/*
 * Stores the held notes as one bit each and answers queries a byte at a time, using bit counts to
 * find notes without testing each one. Ascending searches all go through get_next_note_on_from.
 */
#include "mppi/voice/KeyboardCore.h"

#include <bit>

namespace mppi
{

void KeyboardCore::reset() noexcept
{
    for (uint8_t& b : _note_arr) { b = 0; }
}

void KeyboardCore::fill_all() noexcept
{
    for (uint8_t& b : _note_arr) { b = 0xFF; }
}

bool KeyboardCore::has_pressed_key() const noexcept
{
    for (uint8_t b : _note_arr)
    {
        if (b != 0) { return true; }
    }
    return false;
}

int KeyboardCore::count_notes() const noexcept
{
    int count = 0;
    for (uint8_t b : _note_arr) { count += std::popcount(b); }
    return count;
}

int KeyboardCore::get_highest_note() const noexcept
{
    for (int i = _nbr_bytes - 1; i >= 0; --i)
    {
        const uint8_t b = _note_arr[i];
        // Note 60 is bit 4 of byte 7: 0x10 has 3 leading zeros, so 56 + 7 - 3 = 60.
        if (b != 0) { return i * 8 + 7 - std::countl_zero(b); }
    }
    return -1;
}

int KeyboardCore::get_lowest_note() const noexcept { return get_next_note_on_from(0); }

int KeyboardCore::get_next_note_on_from(int note) const noexcept
{
    if (note >= _nbr_notes) { return -1; }
    if (note < 0) { note = 0; }
    int           i = note >> 3;
    // Masks off the notes below the start: from note 62, only bits 6 and 7 of byte 7 remain. Later
    // bytes need no mask.
    const uint8_t b = uint8_t(_note_arr[i] & (0xFFu << (note & 7)));
    if (b != 0) { return i * 8 + std::countr_zero(b); }
    for (++i; i < _nbr_bytes; ++i)
    {
        if (_note_arr[i] != 0) { return i * 8 + std::countr_zero(_note_arr[i]); }
    }
    return -1;
}

void KeyboardCore::set_cluster_on(int low, int high) noexcept
{
    for (int n = low; n <= high; ++n) { set_note(n, true); }
}

void KeyboardCore::set_cluster_off(int low, int high) noexcept
{
    for (int n = low; n <= high; ++n) { set_note(n, false); }
}

}  // namespace mppi
