/*
 * Checks the functions that turn raw X11 button, modifier and key values into PlatformEvent values
 * and editor bytes, and the counter that recognises double clicks. Nothing here opens a display:
 * the mapping tests pass constants in and compare results, while the click test feeds one counter
 * a sequence of presses in which every result depends on the presses before it.
 */
#include "pengui/x11/X11Event.h"

// Before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace pengui::x11
{
namespace
{

TEST(X11Event, ButtonsAndWheel)
{
    // X numbers the middle button 2 and the right button 3; the mapping swaps them, so 3 gives 2
    // and 2 gives 3. A button without a mapping gives 0.
    EXPECT_EQ(map_button(1), 1);
    EXPECT_EQ(map_button(3), 2);
    EXPECT_EQ(map_button(2), 3);
    EXPECT_EQ(map_button(8), 0);
    struct Row
    {
        unsigned b;
        uint16_t axis;
        int32_t  delta;
    };
    for (const Row& r :
         {Row{4, PlatformEvent::WHEEL_AXIS_Y, 1}, Row{5, PlatformEvent::WHEEL_AXIS_Y, -1},
          Row{6, PlatformEvent::WHEEL_AXIS_X, 1}, Row{7, PlatformEvent::WHEEL_AXIS_X, -1}})
    {
        // Start values that no row expects, so a call that returned true without writing its
        // outputs would fail.
        uint16_t axis  = 99;
        int32_t  delta = 99;
        ASSERT_TRUE(map_wheel(r.b, axis, delta)) << r.b;
        EXPECT_EQ(axis, r.axis) << r.b;
        EXPECT_EQ(delta, r.delta) << r.b;
    }
    uint16_t axis  = 0;
    int32_t  delta = 0;
    for (unsigned b : {1u, 2u, 3u, 8u}) { EXPECT_FALSE(map_wheel(b, axis, delta)) << b; }
}

TEST(X11Event, ModifiersWithSuperAsCommand)
{
    EXPECT_EQ(map_modifiers(0), 0u);
    EXPECT_EQ(map_modifiers(ControlMask), PlatformEvent::MOD_CONTROL);
    EXPECT_EQ(map_modifiers(ShiftMask), PlatformEvent::MOD_SHIFT);
    EXPECT_EQ(map_modifiers(Mod1Mask), PlatformEvent::MOD_OPTION);
    EXPECT_EQ(map_modifiers(Mod4Mask), PlatformEvent::MOD_COMMAND);
    // Caps and Num Lock change nothing; buttons held are not modifiers.
    EXPECT_EQ(map_modifiers(LockMask | Mod2Mask | Button1Mask), 0u);
    EXPECT_EQ(map_modifiers(ControlMask | Mod4Mask),
              PlatformEvent::MOD_CONTROL | PlatformEvent::MOD_COMMAND);
    EXPECT_TRUE(is_dragging(Button3Mask));
    EXPECT_FALSE(is_dragging(ShiftMask | Button4Mask));
}

TEST(X11Event, KeysGiveTheLineEditorsBytes)
{
    struct Row
    {
        KeySym      sym;
        const char* typed;
        int         len;
        char        want;
    };
    // The key symbol outranks the typed text: both Enter keys type "\r", yet the keypad one gives
    // 0x03. Text of two bytes gives 0 even for XK_a.
    const Row rows[] = {
        {XK_Return, "\r", 1, 0x0D},   {XK_KP_Enter, "\r", 1, 0x03},
        {XK_Escape, "\x1B", 1, 0x1B}, {XK_BackSpace, "\b", 1, 0x08},
        {XK_Left, "", 0, 0x1C},       {XK_Right, "", 0, 0x1D},
        {XK_Up, "", 0, 0x1E},         {XK_Down, "", 0, 0x1F},
        {XK_KP_Left, "", 0, 0x1C},    {XK_a, "a", 1, 'a'},
        {XK_A, "A", 1, 'A'},          {XK_eacute, "\xE9", 1, '\xE9'},
        {XK_Shift_L, "", 0, 0},       {XK_F1, "", 0, 0},
        {XK_a, "ab", 2, 0},
    };
    for (const Row& r : rows) { EXPECT_EQ(map_key(r.sym, r.typed, r.len), r.want) << r.sym; }
    EXPECT_EQ(map_key(XK_a, nullptr, 1), 0);
}

TEST(X11Event, DoubleClickNeedsSameButtonShortIntervalAndSmallDistance)
{
    struct Press
    {
        unsigned      b;
        unsigned long t;
        int           x;
        int           y;
        uint32_t      want;
    };
    // Times are in milliseconds. The second press comes 300 later and 3 and 4 pixels away, so it
    // counts 2; 500 later is too late, 400 still counts. Across the wrap, 0x40 - 0xFFFFFF00 is
    // 0x140 in 32 bits, or 320.
    const Press seq[] = {
        {1, 1000, 10, 10, 1},       {1, 1300, 13, 6, 2},  // near and soon
        {1, 1400, 13, 6, 1},                              // a third starts again
        {1, 1900, 13, 6, 1},                              // too late
        {1, 2000, 18, 6, 1},                              // too far
        {3, 2100, 18, 6, 1},                              // other button
        {1, 2200, 18, 6, 1},        {1, 2600, 18, 6, 2},  // exactly the interval
        {1, 0xFFFFFF00UL, 0, 0, 1}, {1, 0x40, 0, 0, 2},   // across the server clock's wrap
    };
    ClickCounter cc;
    int          k = 0;
    for (const Press& p : seq)
    {
        EXPECT_EQ(cc.press(p.b, p.t, p.x, p.y), p.want) << "press " << k++;
    }
}

}  // namespace
}  // namespace pengui::x11
