/*
 * Test doubles append one string for each recorded call, prefixed with their own name and a dot,
 * to a log owned by the test. Because several doubles share that log, a test can compare the order
 * of calls across objects and not only within one. The control double overrides handlers and
 * leaves the dispatching of messages and values to ControlInterface, which is the code being
 * exercised. Answers are set through public fields before the call. The log is held by reference,
 * so it must be declared before the doubles and outlive them.
 */
#pragma once

// Controls and listeners that record every call, in order, into one shared log.

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/ctrl/MiscMgrInterface.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pengui::test
{

using Log = std::vector<std::string>;

// Default stream formatting keeps six significant digits and drops trailing zeros: 0.3 gives "0.3"
// and 20.0 gives "20". Values that differ only beyond the sixth digit look the same in a log.
inline std::string num(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

class SpyListener : public DefaultEventListener
{
public:
    SpyListener(std::string name, Log& log) : _name(std::move(name)), _log(log) {}

    bool                          veto       = false;
    bool                          reserve_ok = true;
    // The three filters return their input unless a test replaces them, so a test sets only the
    // ones it needs.
    std::function<double(double)> user_fnc   = [](double v) { return v; };
    std::function<double(double)> auto_fnc   = [](double v) { return v; };
    std::function<double(double)> num_fnc    = [](double v) { return v; };
    std::function<void()>         on_spy_pre = [] {};

    void activate() override { rec("activate"); }
    void deactivate() override { rec("deactivate"); }
    bool can_num_val_be_changed(int p) override
    {
        rec("can " + std::to_string(p));
        return !veto;
    }
    bool reserve_num_val(int p) override
    {
        rec("reserve " + std::to_string(p));
        return reserve_ok;
    }
    void   release_num_val(int p) override { rec("release " + std::to_string(p)); }
    double change_num_val(double v, int p) override
    {
        // The entry holds the value received, not the one returned; the result of num_fnc shows up
        // in the next listener's entry or in the control's value.
        rec("num " + num(v) + " " + std::to_string(p));
        return num_fnc(v);
    }
    double change_num_val_user(double v, int p) override
    {
        rec("user " + num(v) + " " + std::to_string(p));
        return user_fnc(v);
    }
    double change_num_val_auto(double v, int p) override
    {
        rec("auto " + num(v) + " " + std::to_string(p));
        return auto_fnc(v);
    }
    void send_custom_event(long e, void*) override { rec("event " + std::to_string(e)); }
    void spy_message_pre(const MessageInterface&) override
    {
        // Recorded before the hook runs, so the entry stays in the log even when the hook throws.
        rec("pre");
        on_spy_pre();
    }
    void spy_message_post(const MessageInterface&) override { rec("post"); }

private:
    void        rec(const std::string& s) { _log.push_back(_name + "." + s); }
    std::string _name;
    Log&        _log;
};

class SpyControl : public ControlInterface
{
public:
    // The value starts at 0.1 with no listener, which is why cases with a refused change expect to
    // read 0.1 back.
    SpyControl(std::string name, Log& log, const Coord2D& rel = Coord2D(0, 0),
               const Coord2D& size = Coord2D(10, 10))
        : ControlInterface(rel, nullptr, 0.1, size), _name(std::move(name)), _log(log)
    {
    }

    int                   answer   = 0;  // of the mouse and drawing handlers
    std::function<void()> on_click = [] {};

    void refresh_display() override
    {
        rec("refresh");
        ControlInterface::refresh_display();
    }
    void stop_user_action() override { rec("stop"); }
    void do_activate(bool f) override { rec(f ? "do_activate 1" : "do_activate 0"); }
    void do_enable(bool f) override { rec(f ? "do_enable 1" : "do_enable 0"); }
    void do_highlight(int i, bool f) override
    {
        rec("do_highlight " + std::to_string(i) + (f ? " 1" : " 0"));
    }
    int redraw(Redraw&) override { return rec("redraw"); }
    int redraw_begin(RedrawBegin&) override { return rec("redraw_begin"); }
    int mouse_click(MouseClick&) override
    {
        // Runs before the entry is written, so anything the hook logs stands ahead of "click".
        on_click();
        return rec("click");
    }
    int mouse_move(MouseMove&) override { return rec("move"); }
    int show_object(ShowObject& m) override
    {
        // Answers 0 whatever the answer field holds, unlike the mouse and drawing handlers.
        rec(m.is_shown() ? "show 1" : "show 0");
        return 0;
    }
    int notify(Notify&) override { return rec("notify"); }

private:
    // Returning answer lets a handler log and answer in one statement; the void handlers drop the
    // result.
    int rec(const std::string& s)
    {
        _log.push_back(_name + "." + s);
        return answer;
    }
    std::string _name;
    Log&        _log;
};

// Stands for the window: answers upward messages and records their class.
class SpyWindow : public MessageHandlerInterface
{
public:
    explicit SpyWindow(Log& log) : _log(log) {}
    int answer = 0;
    int send_message(MessageInterface& msg) override
    {
        _log.push_back(std::string("window.") +
                       (dynamic_cast<Invalidate*>(&msg) ? "invalidate" : "other"));
        // Holds the zone of the latest invalidation only; other messages leave it unchanged.
        if (auto* inv = dynamic_cast<Invalidate*>(&msg)) { last_zone = inv->get_zone(); }
        return answer;
    }
    Rect last_zone;

private:
    Log& _log;
};

}  // namespace pengui::test
