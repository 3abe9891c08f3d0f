#pragma once

#include "mppi/voice/Keyboard.h"
#include "mppi/voice/KeyboardStateInterface.h"

namespace mppi
{

// Follows key presses and releases. The mono note follows the last key struck and falls back to
// the highest held key on any release; the current note follows the last newly struck key and
// falls back to the highest held key only when that key is released.
class KeyboardState : public KeyboardStateInterface
{
public:
    void note_on(int note) noexcept override;
    void note_off(int note) noexcept override;
    void all_notes_off() noexcept override { _keyboard.all_notes_off(); }
    int  get_cur_note_on() const noexcept override { return _cur_note; }

    const Keyboard& use_keyboard() const noexcept { return _keyboard; }

private:
    Keyboard _keyboard;
    int      _cur_note = 60;
};

}  // namespace mppi
