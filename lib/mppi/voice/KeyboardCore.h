#pragma once

#include <cstdint>

namespace mppi
{

// 128-note bitmap: bit (n mod 8) of byte (n div 8) is set while note n is held. Notes are 0..127.
class KeyboardCore
{
public:
    static constexpr int _nbr_notes = 128;
    static constexpr int _nbr_bytes = _nbr_notes / 8;

    virtual ~KeyboardCore() = default;

    void set_note(int note, bool on_flag) noexcept
    {
        const uint8_t mask = uint8_t(1u << (note & 7));
        if (on_flag) { _note_arr[note >> 3] |= mask; }
        else { _note_arr[note >> 3] &= uint8_t(~mask); }
    }
    bool is_note_on(int note) const noexcept
    {
        return ((_note_arr[note >> 3] >> (note & 7)) & 1) != 0;
    }

    void reset() noexcept;
    void fill_all() noexcept;
    bool has_pressed_key() const noexcept;
    int  count_notes() const noexcept;

    int get_highest_note() const noexcept;               // -1 when none
    int get_lowest_note() const noexcept;                // -1 when none
    int get_next_note_on_from(int note) const noexcept;  // lowest held note >= note, else -1

    // 0 <= low <= high <= 127
    void set_cluster_on(int low, int high) noexcept;
    void set_cluster_off(int low, int high) noexcept;

private:
    uint8_t _note_arr[_nbr_bytes]{};
};

}  // namespace mppi
