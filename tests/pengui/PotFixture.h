#pragma once

// A pot at (40, 30) in a PotWindow, with a listener that records the value calls, and the
// mouse gestures a test plays on it.

#include "ControlSpy.h"
#include "PotWindow.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/WindowMachO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pengui::test
{

// Only the value calls of the listener log: reserve, release and the user writes.
inline Log value_calls(const Log& log)
{
    Log out;
    for (const std::string& s : log)
    {
        if (s.find(".reserve") != std::string::npos || s.find(".release") != std::string::npos ||
            s.find(".user") != std::string::npos)
        {
            out.push_back(s.substr(s.find('.') + 1));
        }
    }
    return out;
}

inline int count_of(const Log& log, const std::string& entry)
{
    return int(std::count(log.begin(), log.end(), entry));
}

// The pot of the window scripts: at (40, 30), 30 x 30, at 0.5, alone in a window that opens
// in host. Answers the opening's status.
template <class P>
int open_pot_window(P& pot, EventListenerInterface& listener, CtrlGroupItem& root, WindowMachO& win,
                    HostWindow& host)
{
    pot.set_rel_coord(Coord2D(40, 30));
    pot.set_box(Rect(0, 0, 30, 30));
    pot.set_val_auto(0.5, 1);
    pot.set_listener(&listener);
    root.push_back(pot);
    win.set_ctrl_group_root(root);
    const int ret = win.open(&host);
    root.refresh_coord(Coord2D(0, 0));
    return ret;
}

template <class P> class PotFixture : public ::testing::Test
{
protected:
    static constexpr Coord2D POS{40, 30};

    PotFixture()
    {
        pot.set_rel_coord(POS);
        pot.set_box(Rect(0, 0, 30, 30));
        pot.set_val_user(0.5, 200);
        pot.set_listener(&spy);
        root.push_back(pot);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        EXPECT_EQ(0, window.open(nullptr));
        log.clear();
    }
    ~PotFixture() override { pot.stop_user_action(); }

    // rel: relative to the pot.
    void click(const Coord2D& rel, MouseMessage::MouseState state,
               MouseMessage::MouseState dbl = MouseMessage::RELEASED)
    {
        const Coord2D p = POS + rel;
        MouseClick    m(Rect(p, Coord2D(1, 1)), p, state, MouseMessage::NO_KEY, dbl);
        pot.send_message(m);
    }
    void press(const Coord2D& rel) { click(rel, MouseMessage::PRIMARY); }
    void release() { click(Coord2D(0, 0), MouseMessage::RELEASED); }
    // A position in compatible mode, a motion in enhanced mode.
    void move(const Coord2D& pos)
    {
        MouseMove m(Rect(pos, Coord2D(1, 1)), pos);
        pot.send_message(m);
    }
    void tick(double dt = 0.03)
    {
        clock.advance(dt);
        window.tick();
    }
    // Ticks until the pot's timer ends; answers the number of ticks.
    int tick_until_idle(int max_ticks = 2000)
    {
        int n = 0;
        while (window.nbr_timers() > 0 && n < max_ticks)
        {
            tick();
            ++n;
        }
        return n;
    }

    tvx::test::ManualClock clock{100.0};
    MouseMode              mode{PersistentMouseSettings::ENHANCED};
    Log                    log;
    SpyListener            spy{"l", log};
    PotWindow              window;
    CtrlGroupItem          root;
    P                      pot;
};

}  // namespace pengui::test
