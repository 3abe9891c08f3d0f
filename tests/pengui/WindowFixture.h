/*
 * Runs WindowInterface without a real screen and makes its behaviour readable as text and pixels.
 * Invalidations sent to the window are only stored; a call to idle() then draws them through the
 * rendering buffer onto the headless surface. The nodes and, if trace_ptr is set, the window's
 * open and close hooks write into a trace owned by the test, so one trace can show their relative
 * order. The surface is finally compared pixel by pixel with a function that gives the expected
 * colour.
 */
#pragma once

// A window over the headless back end, with root nodes that record what reaches them.

#include "pengui/win/BackgroundNodeInterface.h"
#include "pengui/win/CtrlGroupNodeInterface.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/geom/RectCatManager.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/win/ShowObject.h"
#include "pengui/win/TimerMessage.h"
#include "pengui/win/WindowInterface.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pengui::test
{

using Trace = std::vector<std::string>;

inline std::string rect_text(const Rect& r)
{
    std::ostringstream s;
    s << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")";
    return s.str();
}

// Records each message class that reaches the node, with the destination of drawing messages.
template <class Base> class TraceNode : public Base
{
public:
    TraceNode(std::string name, Trace& trace) : _name(std::move(name)), _trace(trace) {}

    // Answers 0 whatever arrives, and classes without a branch of their own are logged as "other",
    // so an unexpected message still shows up in the trace.
    int do_send_message(MessageInterface& msg) override
    {
        if (auto* show = dynamic_cast<ShowObject*>(&msg))
        {
            rec(show->is_shown() ? "show 1" : "show 0");
        }
        else if (dynamic_cast<Disconnecting*>(&msg) != nullptr) { rec("disconnecting"); }
        else if (auto* b = dynamic_cast<RedrawBegin*>(&msg))
        {
            rec("begin " + rect_text(b->get_dest_rect()));
        }
        else if (auto* d = dynamic_cast<Redraw*>(&msg))
        {
            rec("redraw " + rect_text(d->get_dest_rect()));
        }
        else if (auto* e = dynamic_cast<RedrawEnd*>(&msg))
        {
            rec("end " + rect_text(e->get_dest_rect()));
        }
        else { rec("other"); }
        return 0;
    }

private:
    void        rec(const std::string& s) { _trace.push_back(_name + "." + s); }
    std::string _name;
    Trace&      _trace;
};

using TraceBkg  = TraceNode<BackgroundNodeInterface>;
using TraceCtrl = TraceNode<CtrlGroupNodeInterface>;

// The least a platform window does: a 256 x 256 rendering buffer on a headless surface of the
// maximum size, invalidations into its rectangle store, timers into the timer list.
class TestWindow : public WindowInterface
{
public:
    explicit TestWindow(const Coord2D& size)
        : WindowInterface(size), _surface_uptr(HeadlessBackend().create_surface(size)),
          _buf(Coord2D(256, 256))
    {
        // Handed over in the body because the base class is constructed before _buf exists.
        set_rd_buf(&_buf);
        _buf.set_context(_surface_uptr.get());
    }

    // A non-zero answer here or in close_answer lets a test play a platform that fails to open or
    // close.
    int    open_answer  = 0;
    int    close_answer = 0;
    int    timer_answer = 0;  // the platform's status for SetTimer
    // Null means no trace. Point it at the nodes' trace to see window and node calls in one
    // sequence.
    Trace* trace_ptr    = nullptr;

    int send_message(MessageInterface& msg) override
    {
        if (auto* inv = dynamic_cast<Invalidate*>(&msg))
        {
            // Nothing is drawn here; the zone waits in the store until idle() is called.
            _rect_mgr.push_back_rect(inv->get_zone());
            return 0;
        }
        if (auto* set = dynamic_cast<SetTimer*>(&msg))
        {
            // A refused timer must not enter the list, otherwise it would tick although the sender
            // was told that it failed.
            if (timer_answer == 0) { set_timer(set->get_id(), set->get_target()); }
            return timer_answer;
        }
        if (auto* clear = dynamic_cast<ClearTimer*>(&msg)) { return clear_timer(clear->get_id()); }
        // Messages this window does not handle are answered with -1.
        return -1;
    }

    void idle()
    {
        if (_rect_mgr.is_update_needed()) { draw_dirty_rects(_rect_mgr); }
    }

    RectCatManager&       use_rect_mgr() { return _rect_mgr; }
    RenderingBufferMachO& use_buf() { return _buf; }
    // The cast holds because the constructor takes the surface from HeadlessBackend.
    HeadlessSurface&      use_surface() { return static_cast<HeadlessSurface&>(*_surface_uptr); }

protected:
    int do_open(void*) override
    {
        // Traced before the answer is given, so a refused opening appears in the trace too.
        if (trace_ptr != nullptr) { trace_ptr->push_back("window.do_open"); }
        return open_answer;
    }
    int do_close() override
    {
        if (trace_ptr != nullptr) { trace_ptr->push_back("window.do_close"); }
        return close_answer;
    }

private:
    // Declared before _buf, so it is destroyed after it: the buffer keeps a plain pointer to this
    // surface as its context.
    std::unique_ptr<SurfaceInterface> _surface_uptr;
    RenderingBufferMachO              _buf;
    RectCatManager                    _rect_mgr;
};

// Compares the surface with the expected 0x00RRGGBB picture; on a mismatch the surface is
// written as <name>.png in the working folder and the message says where.
inline ::testing::AssertionResult surface_matches(const HeadlessSurface&                   surf,
                                                  const std::function<uint32_t(int, int)>& expected,
                                                  const std::string&                       name)
{
    const Coord2D size = surf.get_size();
    for (int y = 0; y < size.y; ++y)
    {
        for (int x = 0; x < size.x; ++x)
        {
            // Stops at the first difference, going row by row from the top. expected is called a
            // second time for the message, so it must give the same colour for the same point. An
            // empty surface matches.
            if (surf.get_rgb(x, y) != expected(x, y))
            {
                const std::string path =
                    (std::filesystem::current_path() / (name + ".png")).string();
                // A failed write does not hide the mismatch: the message then ends with "surface
                // not written".
                const int          written = surf.write_png(path);
                std::ostringstream s;
                // The stream switches to decimal for the coordinates and back to hexadecimal for
                // the two colours.
                s << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
                  << surf.get_rgb(x, y) << ", expected 0x" << expected(x, y) << "; "
                  << ((written == 0) ? "surface written to " + path : "surface not written");
                return ::testing::AssertionFailure() << s.str();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pengui::test
