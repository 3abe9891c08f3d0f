/*
 * Opens a WindowMachO on a host rectangle away from the screen's origin, so that a mix-up of
 * screen and window coordinates changes the logged positions. Helpers build mouse and keyboard
 * events as a platform would deliver them, and describe() turns the messages that result into
 * short texts. The control root and the separate target each keep a log of their own. A test calls
 * open() first, which also empties the root's log.
 */
#pragma once

// A plug-in window on the headless back end, placed on the screen, with a control root and a
// capturer that record every message reaching them.

#include "pengui/win/CtrlGroupNodeInterface.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/win/PlatformEvent.h"
#include "pengui/win/TimerMessage.h"
#include "pengui/win/WindowMachO.h"
#include "pengui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pengui::test
{

using MsgLog = std::vector<std::string>;

// An empty result means "do not log", and both recorders depend on that. A new message class needs
// a branch here before it can appear in a log.
inline std::string describe(const MessageInterface& msg)
{
    std::ostringstream s;
    if (auto* c = dynamic_cast<const MouseClick*>(&msg))
    {
        // The letters mark the fields: s the state, a the modifier keys, d the double-click state,
        // z the corners of the destination rectangle. The state and key fields are printed as the
        // numbers behind them.
        const Rect& d = c->get_dest_rect();
        s << "click " << c->get_pos().x << "," << c->get_pos().y << " s" << c->get_state() << " a"
          << c->get_alt_keys() << " d" << c->get_dbl_click() << " z" << d.x1 << "," << d.y1 << ","
          << d.x2 << "," << d.y2;
    }
    else if (auto* m = dynamic_cast<const MouseMove*>(&msg))
    {
        s << "move " << m->get_pos().x << "," << m->get_pos().y;
    }
    else if (auto* w = dynamic_cast<const MouseWheelMove*>(&msg))
    {
        s << "wheel " << w->get_pos().x << "," << w->get_pos().y << " " << w->get_delta_x() << " "
          << w->get_delta_y() << " a" << w->get_alt_keys();
    }
    else if (dynamic_cast<const MouseCaptureLost*>(&msg) != nullptr) { s << "lost"; }
    else if (auto* dm = dynamic_cast<const MouseDirectMove*>(&msg))
    {
        s << "direct " << dm->get_pos().x << "," << dm->get_pos().y;
    }
    else if (auto* n = dynamic_cast<const Notify*>(&msg))
    {
        s << "notify " << n->get_id() << " " << n->get_time_stamp();
    }
    else if (auto* f = dynamic_cast<const TextInputFinished*>(&msg))
    {
        s << "finished '" << f->get_text() << "' " << f->is_validated();
    }
    else { return ""; }  // showing, drawing: not recorded
    return s.str();
}

class RecordingRoot : public CtrlGroupNodeInterface
{
public:
    MsgLog log;
    int    do_send_message(MessageInterface& msg) override
    {
        const std::string s = describe(msg);
        if (!s.empty()) { log.push_back(s); }
        return 0;
    }
};

// Has no node behaviour, so it can serve as a bare message target next to the root, with a log
// kept apart from the root's.
class RecordingTarget : public MessageHandlerInterface
{
public:
    MsgLog log;
    int    send_message(MessageInterface& msg) override
    {
        const std::string s = describe(msg);
        if (!s.empty()) { log.push_back(s); }
        return 0;
    }
};

// The defaults describe a single click of button 1 without modifiers. Fields not assigned here
// keep the defaults of PlatformEvent.
inline PlatformEvent mouse_event(uint32_t kind, float x, float y, uint16_t button = 1,
                                 uint32_t modifiers = 0, uint32_t clicks = 1)
{
    PlatformEvent ev;
    ev.ev_class    = PlatformEvent::CLASS_MOUSE;
    ev.kind        = kind;
    ev.x           = x;
    ev.y           = y;
    ev.button      = button;
    ev.modifiers   = modifiers;
    ev.click_count = clicks;
    return ev;
}

inline PlatformEvent key_event(char c, uint32_t kind = PlatformEvent::RAW_KEY_DOWN)
{
    PlatformEvent ev;
    ev.ev_class  = PlatformEvent::CLASS_KEYBOARD;
    ev.kind      = kind;
    ev.character = c;
    return ev;
}

// Window of 300 x 200 whose top-left corner is at (100, 50) on the screen.
class WindowMachOFixture : public ::testing::Test
{
protected:
    static constexpr int     LEFT = 100;
    static constexpr int     TOP  = 50;
    static constexpr Coord2D SIZE{300, 200};

    // The host rectangle is given by corners, here (100, 50, 400, 250), not by position and size.
    WindowMachOFixture() : host{Rect(LEFT, TOP, LEFT + SIZE.x, TOP + SIZE.y)}
    {
        win.set_ctrl_group_root(root);
    }

    void open()
    {
        // A failed ASSERT leaves only this helper, so the calling test carries on with a window
        // that is not open.
        ASSERT_EQ(0, win.open(&host));
        win.idle();  // the first full redraw
        // Drops whatever the opening and the first redraw logged, so a test sees only the messages
        // it causes.
        root.log.clear();
    }

    // Screen position of a window point.
    static float sx(int x) { return float(LEFT + x); }
    // Window point (10, 20) is at (110, 70) on the screen.
    static float sy(int y) { return float(TOP + y); }

    // These three come before win so that they exist when it is built and are still there when it
    // is destroyed.
    HeadlessBackend backend;
    HostWindow      host;
    RecordingRoot   root;
    WindowMachO     win{SIZE, backend};
};

}  // namespace pengui::test
