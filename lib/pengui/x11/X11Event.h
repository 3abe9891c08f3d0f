#pragma once

#include "pengui/win/PlatformEvent.h"

#include <cstdint>

namespace pengui
{

// Pure translation of X11 input into the toolkit's event terms, kept apart from the connection
// so that it can be checked without a server.
namespace x11
{

// X's core pointer buttons and modifier masks, as the protocol numbers them.
constexpr unsigned BUTTON_LEFT        = 1;
constexpr unsigned BUTTON_MIDDLE      = 2;
constexpr unsigned BUTTON_RIGHT       = 3;
constexpr unsigned BUTTON_WHEEL_UP    = 4;
constexpr unsigned BUTTON_WHEEL_DOWN  = 5;
constexpr unsigned BUTTON_WHEEL_LEFT  = 6;
constexpr unsigned BUTTON_WHEEL_RIGHT = 7;

// The toolkit's button (1 primary, 2 secondary, 3 middle), or 0 for the wheel and others.
uint16_t map_button(unsigned x_button) noexcept;
// The wheel step of buttons 4 to 7: true and axis/delta, false for the other buttons.
bool map_wheel(unsigned x_button, uint16_t& axis, int32_t& delta) noexcept;
// PlatformEvent::MOD_* bits of an X modifier state; Super (Mod4) is Command.
uint32_t map_modifiers(unsigned x_state) noexcept;
// True while one of buttons 1 to 3 is held.
bool is_dragging(unsigned x_state) noexcept;
// The line editor's byte of a key: its keysym first (Return, keypad Enter, Escape, BackSpace,
// arrows), else what the key typed when that is one byte; 0 for keys that type nothing.
char map_key(unsigned long keysym, const char* typed_ptr, int typed_len) noexcept;

// X gives no click count: two presses of one button close in time and place make a double
// click; a third starts again.
class ClickCounter
{
public:
    static constexpr unsigned long MAX_INTERVAL_MS = 400;
    static constexpr int           MAX_DISTANCE    = 4;  // pixels, each axis

    // Click count of a press at the server's time (ms) and the screen position.
    uint32_t press(unsigned button, unsigned long time_ms, int x, int y) noexcept;
    void     reset() noexcept { _count = 0; }

private:
    unsigned      _button  = 0;
    unsigned long _time_ms = 0;
    int           _x       = 0;
    int           _y       = 0;
    uint32_t      _count   = 0;
};

}  // namespace x11
}  // namespace pengui
