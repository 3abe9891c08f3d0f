/*
 * Drives WindowBase and ControlBase through a headless window and records which control receives
 * which event, in what order and at which coordinates. Most tests build a window, add probe
 * controls that write into one shared list, push events or ticks, and compare the list or the
 * backend's counters. Others cover construction and its failures, passing keys to a script, errors
 * thrown by controls, and drawing a picture into the canvas.
 */
#include "Questrel3/ControlBase.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/HeadlessBackend.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/ScriptExecuter.h"
#include "Questrel3/SharedPtr.h"
#include "Questrel3/WindowBase.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using installer::platform::Event;
using tvx::test::InstallerRig;
using CtrlPtr = zel::mem::SharedPtr<ControlBase>;

Event ev(Event::Kind kind, float x = 0, float y = 0)
{
    Event e;
    e.kind = kind;
    e.x    = x;
    e.y    = y;
    return e;
}

// A control that records what reaches it; a captured one may stop propagation.
class Probe : public ControlBase
{
public:
    // The log is held by reference and shared by the probes of a test, which makes the order
    // between controls visible; it has to outlive them.
    Probe(WindowBase& w, const std::string& tag, std::vector<std::string>& log)
        : ControlBase(w, tag, nullptr), _tag(tag), _log(log)
    {
    }
    std::function<void()> _on_tick;
    std::function<void()> _on_down;
    bool                  _propagate = true;

protected:
    void do_mouse_down(int x, int y) override
    {
        // Recorded before the hook runs, so a hook that throws still leaves its entry.
        rec("down", x, y);
        if (_on_down) { _on_down(); }
    }
    void do_mouse_up(int x, int y) override { rec("up", x, y); }
    void do_mouse_enter(int x, int y) override { rec("enter", x, y); }
    void do_mouse_over(int x, int y) override { rec("over", x, y); }
    void do_mouse_leave(int x, int y) override { rec("leave", x, y); }
    void do_tick() override
    {
        _log.push_back(_tag + " tick");
        if (_on_tick) { _on_tick(); }
    }
    void do_draw(installer::platform::Canvas&) override { _log.push_back(_tag + " draw"); }
    bool do_need_propagation() override { return _propagate; }

private:
    void rec(const char* what_0, int x, int y)
    {
        _log.push_back(_tag + " " + what_0 + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::string               _tag;
    std::vector<std::string>& _log;
};

class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture()
    {
        _rig.resource("log_name.txt", "w.log");
        _rig.resource("window_type.txt", "kSimpleWindowClass");
        _rig.reopen_log();
    }
    installer::platform::HeadlessWindow& hw() { return *_rig.backend()._window_ptr; }
    // The window takes over the new probe through the shared pointer. The raw pointer returned is
    // for steering the probe and is good only while the window keeps it, so not after next() or
    // stop_phase() has emptied the list.
    Probe* add(WindowBase& w, const std::string& tag, int x, int y, int cw, int ch)
    {
        auto* p = new Probe(w, tag, _log);
        p->set_layout(x, y, cw, ch);
        p->show();
        w.push_back(CtrlPtr(p));
        return p;
    }
    void send(WindowBase& w, const Event& e)
    {
        hw().push_event(e);
        w.run();
    }

    InstallerRig             _rig;
    std::vector<std::string> _log;
};

TEST_F(WindowFixture, ConstructionLogsItsStepsInOrder)
{
    _rig.resource("window_type.txt", "kOverlayWindowClass");
    WindowBase w(400, 300);
    EXPECT_EQ(installer::platform::WindowClass::OVERLAY, w.get_window_class());
    const std::vector<std::string> want = {
        "WindowBase::WindowBase : creating window...",
        "WindowBase::WindowBase : setting window group to document...",
        "WindowBase::WindowBase : repositioning window...",
        "WindowBase::WindowBase : creating root control...",
        "WindowBase::WindowBase : setting root control frame...",
        "WindowBase::WindowBase : embedding root control...",
        "WindowBase::WindowBase : installing control event handlers...",
        "WindowBase::WindowBase : installing window event handlers...",
        "WindowBase::WindowBase : installing timer handlers...",
        "WindowBase::WindowBase : showing root control...",
    };
    EXPECT_EQ(want, _rig.log_lines("w.log"));
    // Sixty ticks per second. The window is shown as the last step, once its handlers and timer
    // are in place.
    EXPECT_DOUBLE_EQ(1.0 / 60, hw()._timer_period);
    EXPECT_EQ("show_and_select", hw()._calls.back());
}

// The trailing line break spoils the match, and a type that is not recognised falls back to a
// simple window instead of failing.
TEST_F(WindowFixture, WindowTypeTextMustMatchExactly)
{
    _rig.resource("window_type.txt", "kOverlayWindowClass\n");
    WindowBase w(10, 10);
    EXPECT_EQ(installer::platform::WindowClass::SIMPLE, w.get_window_class());
}

// Each row makes one construction step fail and expects that step's own message as the last log
// line, so construction goes no further. The message for the root view carries no error code.
TEST_F(WindowFixture, FailingStepsAreFatal)
{
    struct Row
    {
        const char* step_0;
        const char* line_0;
    };
    const Row rows[] = {
        {"create", "WindowBase::WindowBase : CreateNewWindow failed with err = -61"},
        {"activate", "WindowBase::WindowBase : ActivateWindow failed with err = -61"},
        {"frame", "WindowBase::WindowBase : HIViewSetFrame failed with err = -61"},
        {"window_root", "WindowBase::WindowBase : HIViewGetRoot failed"},
        {"timer", "WindowBase::WindowBase : InstallEventLoopTimer failed with err = -61"},
    };
    for (const Row& r : rows)
    {
        InstallerRig rig;
        rig.resource("log_name.txt", "f.log");
        rig.resource("window_type.txt", "kSimpleWindowClass");
        rig.reopen_log();
        rig.backend().fail_window_step(r.step_0, -61);
        EXPECT_THROW(WindowBase(10, 10), FatalException) << r.step_0;
        const auto lines = rig.log_lines("f.log");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(r.line_0, lines.back());
    }
}

// Controls are served from the last added to the first. The point lies in both rectangles, and
// 20.9 arrives as 20 because the fraction is cut off, not rounded. The window comes to the front
// once for the click, although two controls receive it.
TEST_F(WindowFixture, MouseDownReachesEveryControlLastAddedFirst)
{
    WindowBase w(200, 100);
    add(w, "a", 0, 0, 50, 50);
    add(w, "b", 10, 10, 50, 50);
    send(w, ev(Event::MOUSE_DOWN, 20.9f, 20.2f));
    EXPECT_EQ((std::vector<std::string>{"b down 20,20", "a down 20,20"}), _log);
    EXPECT_EQ(1, _rig.backend()._nbr_front);
}

// A capturing control also gets moves and releases outside its 10 x 10 rectangle, and its answer
// decides whether the controls behind it get them. While s answers false, a sees nothing. Once s
// answers true, the next move gives s just an over, as it was entered before, but gives a both
// enter and over, as the earlier events had not reached it.
TEST_F(WindowFixture, CapturedControlThatAnswersFalseStopsUpAndMoves)
{
    WindowBase w(200, 100);
    add(w, "a", 0, 0, 200, 100);
    Probe* s = add(w, "s", 0, 0, 10, 10);
    s->need_capture();
    s->_propagate = false;
    send(w, ev(Event::MOUSE_DRAGGED, 100, 50));
    send(w, ev(Event::MOUSE_UP, 100, 50));
    // Outside its rectangle the captured control gets enter and over, never leave.
    EXPECT_EQ((std::vector<std::string>{"s enter 100,50", "s over 100,50", "s up 100,50"}), _log);
    _log.clear();
    s->_propagate = true;
    send(w, ev(Event::MOUSE_MOVED, 150, 60));
    EXPECT_EQ((std::vector<std::string>{"s over 150,60", "a enter 150,60", "a over 150,60"}), _log);
}

// A start of 10 and a size of 20 cover 10 to 29, so 30 is outside. A hidden control gets no mouse
// event and is not drawn, yet it still ticks. After show() the next move is an enter again: the
// earlier enter is forgotten without a leave being sent.
TEST_F(WindowFixture, EdgesHiddenControlsAndReentry)
{
    WindowBase w(200, 100);
    Probe*     p = add(w, "p", 10, 10, 20, 20);
    EXPECT_TRUE(p->is_in(10, 10));
    EXPECT_TRUE(p->is_in(29, 29));
    EXPECT_FALSE(p->is_in(30, 10));
    EXPECT_FALSE(p->is_in(10, 30));
    send(w, ev(Event::MOUSE_MOVED, 15, 15));
    p->hide();
    send(w, ev(Event::MOUSE_MOVED, 16, 15));
    send(w, ev(Event::MOUSE_DOWN, 16, 15));
    hw().tick();
    hw().redraw();
    p->show();
    send(w, ev(Event::MOUSE_MOVED, 17, 15));
    EXPECT_EQ((std::vector<std::string>{"p enter 15,15", "p over 15,15", "p tick", "p enter 17,15",
                                        "p over 17,15"}),
              _log);
}

// A next() from inside a's tick does not remove the controls at once, while the window is still
// going through them. First b gets its tick, then the list is emptied.
TEST_F(WindowFixture, NextDuringATickIsServedAfterEveryTick)
{
    WindowBase w(200, 100);
    Probe*     a = add(w, "a", 0, 0, 1, 1);
    add(w, "b", 0, 0, 1, 1);
    a->_on_tick = [&w] { w.next(); };
    hw().push_tick();
    w.run();
    EXPECT_EQ((std::vector<std::string>{"a tick", "b tick"}), _log);
    EXPECT_EQ(0, w.get_nbr_controls());
}

// An exit() during a tick only leaves a request. The tick itself does not act on it; the next
// window event terminates the program.
TEST_F(WindowFixture, ExitDuringATickWaitsForTheNextWindowEvent)
{
    WindowBase w(200, 100);
    Probe*     a = add(w, "a", 0, 0, 1, 1);
    a->_on_tick  = [&w] { w.exit(); };
    hw().tick();
    EXPECT_EQ(0, _rig.backend()._nbr_terminate);
    send(w, ev(Event::COMMAND));
    EXPECT_EQ(1, _rig.backend()._nbr_terminate);
}

TEST_F(WindowFixture, ExitDuringATickIsServedByARedraw)
{
    WindowBase w(200, 100);
    Probe*     a = add(w, "a", 0, 0, 1, 1);
    a->_on_tick  = [&w] { w.exit(); };
    hw().tick();
    hw().redraw();
    EXPECT_EQ(1, _rig.backend()._nbr_terminate);
}

TEST_F(WindowFixture, KeysGoToTheScriptInAscendingOrder)
{
    // A script interpreter whose keys record their order.
    _rig.resource("script.txt", "echo\n");
    ScriptExecuter script;
    WindowBase w(10, 10);
    // install_au is set after install_vst, and twice: its later value replaces the earlier one,
    // and the map hands the keys over sorted by name, not in the order they were set.
    w.set_initial_key_value("install_vst", "true");
    w.set_initial_key_value("install_au", "false");
    w.set_initial_key_value("install_au", "true");
    w.pass_key_value(script);
    EXPECT_EQ((std::map<std::string, std::string>{{"install_au", "true"}, {"install_vst", "true"}}),
              script.get_keys());
    EXPECT_EQ("install_au", w.get_keys().begin()->first);
}

// A FatalException thrown in a handler passes through run() with its own texts. Other exceptions,
// here a std::runtime_error from a click and an int from a tick, are logged and turned into a
// FatalException with the texts from the resources. The same window serves all three runs, so an
// error does not end its use.
TEST_F(WindowFixture, FatalErrorsLeaveRunWithTheirTexts)
{
    _rig.resource("error.unexpected.txt", "Unexpected");
    _rig.resource("explanation.unexpected.txt", "Send the log");
    WindowBase w(200, 100);
    Probe*     a = add(w, "a", 0, 0, 50, 50);
    a->_on_down  = [] { throw FatalException("Installation cancelled !", "own"); };
    hw().push_event(ev(Event::MOUSE_DOWN, 5, 5));
    try
    {
        w.run();
        FAIL();
    }
    catch (const FatalException& e)
    {
        EXPECT_STREQ("Installation cancelled !", e.get_error_0());
        EXPECT_STREQ("own", e.get_explanation_0());
    }
    a->_on_down = [] { throw std::runtime_error("x"); };
    a->_on_tick = [] { throw 42; };
    for (int k = 0; k < 2; ++k)
    {
        if (k == 0) { hw().push_event(ev(Event::MOUSE_DOWN, 5, 5)); }
        else { hw().push_tick(); }
        try
        {
            w.run();
            FAIL();
        }
        catch (const FatalException& e)
        {
            EXPECT_STREQ("Unexpected", e.get_error_0());
            EXPECT_EQ("WindowBase::handle_event_proc : exception catched", _rig.log_lines("w.log").back());
        }
    }
    // A failed phase: the timer stops and the controls go.
    w.stop_phase();
    EXPECT_EQ(0, w.get_nbr_controls());
    EXPECT_EQ("remove_timer", hw()._calls.back());
}

// A 10 x 50 picture at (0, 0) in a window 400 high lands at drawing-space origin (0, 350) and
// shows upright at the window's top left.
class PictureProbe : public ControlBase
{
public:
    PictureProbe(WindowBase& w, const installer::platform::Image& img) : ControlBase(w, "", nullptr), _img(img) {}

protected:
    void do_mouse_down(int, int) override {}
    void do_mouse_up(int, int) override {}
    void do_mouse_enter(int, int) override {}
    void do_mouse_over(int, int) override {}
    void do_mouse_leave(int, int) override {}
    void do_draw(installer::platform::Canvas& c) override { draw_image(c, _img); }

private:
    const installer::platform::Image& _img;
};

TEST_F(WindowFixture, PicturesShowUprightAtTheirWindowPosition)
{
    WindowBase                 w(100, 400);
    installer::platform::Image img;
    img.width  = 10;
    img.height = 50;
    for (int y = 0; y < 50; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            // Red on the top row, blue elsewhere.
            img.rgba.insert(img.rgba.end(), {uint8_t(y == 0 ? 255 : 0), 0, uint8_t(y == 0 ? 0 : 255), 255});
        }
    }
    // No layout is set, so the control stays at the origin.
    auto* p = new PictureProbe(w, img);
    p->show();
    w.push_back(CtrlPtr(p));
    hw().redraw();
    const auto& c = hw()._canvas;
    // Colours are packed as red, green, blue, alpha. Red in row 0 shows the picture upright;
    // flipped, the red would be in row 49. The points (10, 0) and (0, 50) lie just outside the 10
    // x 50 picture and keep the opaque black background.
    EXPECT_EQ(0xFF0000FFu, c.get_pixel(0, 0));
    EXPECT_EQ(0x0000FFFFu, c.get_pixel(9, 49));
    EXPECT_EQ(0x000000FFu, c.get_pixel(10, 0));
    EXPECT_EQ(0x000000FFu, c.get_pixel(0, 50));

    // The canvas can be looked at as a PNG.
    const std::string png = _rig.logs() + "/window.png";
    ASSERT_TRUE(c.write_png(png));
    const std::string bytes = tvx::test::read_file(png);
    // Reads the file back with the program's own decoder; the size and the first byte, the red of
    // the top left pixel, must come back unchanged.
    auto back = ResourceManager::decode_png(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(100, back->width);
    EXPECT_EQ(400, back->height);
    EXPECT_EQ(255, back->rgba[0]);
}

}  // namespace
