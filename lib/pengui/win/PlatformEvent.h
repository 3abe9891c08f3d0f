#pragma once

#include <cstdint>

namespace pengui
{

constexpr uint32_t make_event_code(char a, char b, char c, char d) noexcept
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

// One event of the platform under a window, stripped of the platform: what the window's event
// routing reads. Positions are in screen coordinates.
struct PlatformEvent
{
    // Classes
    static constexpr uint32_t CLASS_MOUSE    = make_event_code('m', 'o', 'u', 's');
    static constexpr uint32_t CLASS_KEYBOARD = make_event_code('k', 'e', 'y', 'b');
    static constexpr uint32_t CLASS_TEXT     = make_event_code('t', 'e', 'x', 't');
    static constexpr uint32_t CLASS_WINDOW   = make_event_code('w', 'i', 'n', 'd');
    static constexpr uint32_t CLASS_CONTROL  = make_event_code('c', 'n', 't', 'l');

    // Kinds of the mouse class
    static constexpr uint32_t MOUSE_DOWN    = 1;
    static constexpr uint32_t MOUSE_UP      = 2;
    static constexpr uint32_t MOUSE_MOVED   = 5;
    static constexpr uint32_t MOUSE_DRAGGED = 6;
    static constexpr uint32_t MOUSE_WHEEL   = 10;
    // Kinds of the keyboard class
    static constexpr uint32_t RAW_KEY_DOWN   = 1;
    static constexpr uint32_t RAW_KEY_REPEAT = 2;
    // Kind of the text class: a key typed for text input
    static constexpr uint32_t TEXT_UNICODE_FOR_KEY = 2;
    // Kinds of the window class
    static constexpr uint32_t WINDOW_DRAW_CONTENT   = 2;
    static constexpr uint32_t WINDOW_ACTIVATED      = 5;
    static constexpr uint32_t WINDOW_DEACTIVATED    = 6;
    static constexpr uint32_t WINDOW_SHOWN          = 24;
    static constexpr uint32_t WINDOW_BOUNDS_CHANGED = 27;
    // The platform closed the window (the window manager's close, or its window destroyed):
    // the window model closes too.
    static constexpr uint32_t WINDOW_CLOSED = 73;
    // The pointer grab of a drag ended without a release (the window unmapped or hidden).
    static constexpr uint32_t WINDOW_GRAB_LOST = 200;
    // Kinds of the control class
    static constexpr uint32_t CONTROL_DRAW           = 4;
    static constexpr uint32_t CONTROL_BOUNDS_CHANGED = 154;

    // Modifier bits
    static constexpr uint32_t MOD_COMMAND = 0x0100;  // the Super key on Linux
    static constexpr uint32_t MOD_SHIFT   = 0x0200;
    static constexpr uint32_t MOD_OPTION  = 0x0800;  // Alt
    static constexpr uint32_t MOD_CONTROL = 0x1000;

    // Wheel axes
    static constexpr uint16_t WHEEL_AXIS_X = 0;
    static constexpr uint16_t WHEEL_AXIS_Y = 1;

    uint32_t ev_class    = 0;
    uint32_t kind        = 0;
    float    x           = 0;  // pointer position on the screen
    float    y           = 0;
    uint32_t modifiers   = 0;
    uint16_t button      = 0;  // 1 primary, 2 secondary, ...
    uint32_t click_count = 1;
    uint16_t wheel_axis  = WHEEL_AXIS_Y;
    int32_t  wheel_delta = 0;
    char     character   = 0;
    uint32_t key_code    = 0;
};

}  // namespace pengui
