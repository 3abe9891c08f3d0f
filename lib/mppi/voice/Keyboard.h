#pragma once

#include "mppi/voice/KeyboardCore.h"

namespace mppi
{

// Held notes with a count of held notes and the active mono note (-1 when none). Plain value.
class Keyboard
{
public:
    virtual ~Keyboard() = default;

    bool is_note_on(int note) const noexcept { return _core.is_note_on(note); }
    int  find_lowest_note_on() const noexcept { return _core.get_lowest_note(); }
    int  find_highest_note_on() const noexcept { return _core.get_highest_note(); }
    int get_next_note_on_from(int note) const noexcept { return _core.get_next_note_on_from(note); }

    void all_notes_on() noexcept;
    void all_notes_off() noexcept;
    int  count_notes_on() const noexcept { return _core.count_notes(); }
    int  get_active_mono_note() const noexcept { return _mono_note; }
    void set_active_mono_note(int note) noexcept { _mono_note = note; }

    // The count as maintained by hold_note/release_note/update_trig_count, not recounted.
    int get_trig_count() const noexcept { return _count; }

    void cluster_on(int low, int high) noexcept;
    void cluster_off(int low, int high) noexcept;
    void update_trig_count() noexcept { _count = _core.count_notes(); }

    // Marks the note held; true (and count + 1) only when it was not held yet.
    bool hold_note(int note) noexcept;
    // Releases the note; true (and count - 1) only when it was held.
    bool release_note(int note) noexcept;

    const KeyboardCore& use_core() const noexcept { return _core; }

private:
    KeyboardCore _core;
    int          _count     = 0;
    int          _mono_note = -1;
};

}  // namespace mppi
