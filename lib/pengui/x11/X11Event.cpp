/*
 * Turns X button numbers, modifier state and keysyms into the toolkit's own codes. The mapping
 * functions keep no state; a button number that map_button knows is refused by map_wheel and the
 * other way round, so a caller can try both. ClickCounter alone remembers earlier input, and must
 * see the presses in the order they happened.
 */
#include "pengui/x11/X11Event.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace pengui::x11
{

uint16_t map_button(unsigned x_button) noexcept
{
    switch (x_button)
    {
    case BUTTON_LEFT: return 1;
    // X counts the middle button as 2 and the right one as 3; here they change places.
    case BUTTON_RIGHT: return 2;
    case BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

bool map_wheel(unsigned x_button, uint16_t& axis, int32_t& delta) noexcept
{
    switch (x_button)
    {
    case BUTTON_WHEEL_UP:
        axis  = PlatformEvent::WHEEL_AXIS_Y;
        delta = 1;
        return true;
    case BUTTON_WHEEL_DOWN:
        axis  = PlatformEvent::WHEEL_AXIS_Y;
        delta = -1;
        return true;
    case BUTTON_WHEEL_LEFT:
        axis  = PlatformEvent::WHEEL_AXIS_X;
        delta = 1;
        return true;
    case BUTTON_WHEEL_RIGHT:
        axis  = PlatformEvent::WHEEL_AXIS_X;
        delta = -1;
        return true;
    // axis and delta keep the caller's values here.
    default: return false;
    }
}

uint32_t map_modifiers(unsigned x_state) noexcept
{
    uint32_t mod = 0;
    if ((x_state & ControlMask) != 0) { mod |= PlatformEvent::MOD_CONTROL; }
    if ((x_state & ShiftMask) != 0) { mod |= PlatformEvent::MOD_SHIFT; }
    if ((x_state & Mod1Mask) != 0) { mod |= PlatformEvent::MOD_OPTION; }
    if ((x_state & Mod4Mask) != 0) { mod |= PlatformEvent::MOD_COMMAND; }
    return mod;
}

bool is_dragging(unsigned x_state) noexcept
{
    return (x_state & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

char map_key(unsigned long keysym, const char* typed_ptr, int typed_len) noexcept
{
    switch (keysym)
    {
    // Return and keypad Enter type the same byte, so only the keysym can tell 0x0D from 0x03.
    case XK_Return: return 0x0D;
    case XK_KP_Enter: return 0x03;
    case XK_Escape: return 0x1B;
    case XK_BackSpace: return 0x08;
    case XK_Left:
    case XK_KP_Left: return 0x1C;
    case XK_Right:
    case XK_KP_Right: return 0x1D;
    case XK_Up:
    case XK_KP_Up: return 0x1E;
    case XK_Down:
    case XK_KP_Down: return 0x1F;
    default: break;
    }
    if (typed_ptr == nullptr || typed_len != 1) { return 0; }
    return typed_ptr[0];
}

uint32_t ClickCounter::press(unsigned button, unsigned long time_ms, int x, int y) noexcept
{
    // Server time is 32 bits and wraps after 49 days; the 32-bit difference is still the interval.
    const bool near_flag = _count == 1 && button == _button &&
                           uint32_t(time_ms - _time_ms) <= MAX_INTERVAL_MS &&
                           std::abs(x - _x) <= MAX_DISTANCE && std::abs(y - _y) <= MAX_DISTANCE;
    // A count of 2 fails the _count == 1 test above, so quick presses at 1000, 1200 and 1400 ms
    // answer 1, 2, 1.
    _count   = near_flag ? 2 : 1;
    _button  = button;
    _time_ms = time_ms;
    _x       = x;
    _y       = y;
    return _count;
}

}  // namespace pengui::x11
