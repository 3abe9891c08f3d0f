#pragma once

#include <array>
#include <cstdint>

// Held keys and the last note of the mono polyphony modes: a mono line plays the newest key and
// falls back to the highest key still held. Audio thread only, through the synth core.
class KeyboardMono
{
public:
    KeyboardMono() noexcept { reset(); }
    virtual ~KeyboardMono() = default;

    void reset() noexcept;

    // Notes outside 0..127 change nothing in the set.
    int set_note_on(int note) noexcept;   // returns the former last note, -1 when none
    int set_note_off(int note) noexcept;  // returns the new last note: the highest held, or -1
    int detect_higher_note() const noexcept;

    int  get_last_note() const noexcept { return _last_note; }
    bool is_note_held(int note) const noexcept;

private:
    static constexpr int NBR_NOTES = 128;

    std::array<uint8_t, NBR_NOTES / 8> _held_arr{};  // note n: byte n / 8, bit n % 8
    int                                _last_note = -1;
};
