// The editor view inside the host's plug-in view: its making, attaching the editor to a host
// window and detaching it, the window's events and the host's idle time, on a headless window.
#include "RtasTestRoots.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "mppi/support/FakeGui.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/win/TimerMessage.h"
#include "pengui/win/WindowMachO.h"
#include "rtas/CPlugInView.h"
#include "rtas/HostWindow.h"
#include "rtas/MacServices.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tvx::test::log_texts;
using pengui::PlatformEvent;

// Width and height differ, so a swap of the two shows in the size and placement checks.
constexpr int W = 200;
constexpr int H = 150;

// An editor that opens and closes its window as the product's does.
class ViewGui : public tvx::test::FakeGui
{
public:
    explicit ViewGui(pengui::WindowMachO& win) : _win(win) {}
    // Counts the call and keeps the parent before the real window opens, so a test can check both
    // what the process passed and what the window did with it.
    int open(void* parent_ptr) override
    {
        ++_nbr_open;
        _open_arg = parent_ptr;
        return _win.open(parent_ptr);
    }
    int close() override
    {
        ++_nbr_close;
        return _win.close();
    }
    pengui::WindowMachO& _win;
    int                  _nbr_open  = 0;
    int                  _nbr_close = 0;
    void*                _open_arg  = nullptr;
};

// A process holding an editor window on a headless back end and an editor double.
class ViewProcess : public mppi::RtasMacProcess
{
public:
    // With gui_flag false the window object still exists, but the process is told of neither
    // window nor editor; this gives the "no editor window" case.
    explicit ViewProcess(bool gui_flag = true)
        : _win(std::make_unique<pengui::WindowMachO>(pengui::Coord2D(W, H), _backend))
    {
        _view_width  = W;
        _view_height = H;
        if (gui_flag)
        {
            _win_ptr = _win.get();
            _gui_ptr = _gui = new ViewGui(*_win);
        }
    }
    // _win is destroyed after this body but before the base destructor runs. Clearing the base's
    // pointer first keeps that destructor from seeing a window that is already gone.
    ~ViewProcess() override { _win_ptr = nullptr; }

    using mppi::RtasMacProcess::event_handler_proc;
    CBigOneControl* view() const { return _view_ptr; }
    pengui::WindowMachO* win() const { return _win.get(); }

    // Declared before _win because the window is built on it; members are destroyed in reverse
    // order, so the back end also outlives the window.
    pengui::HeadlessBackend              _backend;
    std::unique_ptr<pengui::WindowMachO> _win;
    ViewGui*                             _gui = nullptr;
};

// A host window of the stand-in: a port at (left 10, top 20) and its window.
struct HostSide
{
    HostSide()
    {
        host_win.global_bounds = pengui::Rect(0, 0, 400, 300);
        window.host_window_ptr = &host_win;
        // Rect takes top, left, bottom, right: {20, 10, 170, 210}, which is 200 wide and 150 high
        // like the editor.
        port.bounds            = Rect{20, 10, 20 + H, 10 + W};
        port.window            = &window;
    }
    // Takes the host's route through the window's event target, so it reaches whatever handler the
    // attach installed there.
    OSStatus send(const PlatformEvent& ev)
    {
        OpaqueEventRef evt{ev};
        return SendEventToEventTarget(&evt, GetWindowEventTarget(&window));
    }
    pengui::HostWindow host_win;
    OpaqueWindowPtr    window;
    OpaqueGrafPtr      port;
};

PlatformEvent make_event(uint32_t ev_class, uint32_t kind, float x = 0, float y = 0)
{
    PlatformEvent ev;
    ev.ev_class = ev_class;
    ev.kind     = kind;
    ev.x        = x;
    ev.y        = y;
    ev.button   = 1;
    return ev;
}

// The view creators are registered through static calls and so outlast a test. Each test starts
// with the one creator registered and clears it at the end, whatever it changed in between.
class EditorView : public ::testing::Test
{
protected:
    void SetUp() override { CCustomView::AddNewViewProc("CBigOneControl", &CreateCBigOneControl); }
    void TearDown() override { CCustomView::ClearViewProcs(); }
    // The event loop is shared too, so tests compare with a count taken before the attach instead
    // of a fixed number.
    int  nbr_timers() const { return GetCurrentEventLoop()->get_nbr_timers(); }

    tvx::test::RtasTestRoots _roots;
    tvx::test::LogCapture    _capture;
};

TEST_F(EditorView, ViewCoversTheEditorWithOneCustomView)
{
    ViewProcess                      proc;
    std::unique_ptr<CPlugInView>     made(proc.CreateCPlugInView());
    auto*                            view = dynamic_cast<CNoResourceView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetWidth(), W);
    EXPECT_EQ(view->GetHeight(), H);
    ASSERT_EQ(view->GetNbrSubViews(), 1);
    EXPECT_EQ(view->GetSubView(0), proc.view());
    ASSERT_NE(proc.view(), nullptr);
    const auto place = view->GetSubViewPlacement(0);
    EXPECT_EQ(place.x1, 0);
    EXPECT_EQ(place.y1, 0);
    EXPECT_EQ(place.x2, W);
    EXPECT_EQ(place.y2, H);
    // Making the view does not give it the editor window; that comes with SetViewPort().
    EXPECT_EQ(proc.view()->get_win_ptr(), nullptr);
}

TEST_F(EditorView, WithoutTheCreatorTheViewHoldsNoCustomView)
{
    CCustomView::ClearViewProcs();
    ViewProcess                  proc;
    std::unique_ptr<CPlugInView> made(proc.CreateCPlugInView());
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(proc.view(), nullptr);
}

// The creator throws from inside CreateCPlugInView(), which must catch it, log one error and leave
// no view pointer behind. The log text is compared exactly, its prefix included.
TEST_F(EditorView, FailedCreationCleansUpAndAnswersNull)
{
    CCustomView::AddNewViewProc("CBigOneControl",
                                []() -> CCustomView* { throw std::runtime_error("no view"); });
    ViewProcess proc;
    EXPECT_EQ(proc.CreateCPlugInView(), nullptr);
    EXPECT_EQ(proc.view(), nullptr);
    EXPECT_EQ(log_texts(_capture, "ERROR"),
              std::vector<std::string>{"RtasWinProcess::CreateCPlugInView : an exception occured"});
}

// The pair is one event handler on the host window's target and one timer in the event loop. The
// two must come and go together, at a detach, at a new attach and at destruction.
TEST_F(EditorView, AttachAndDetachInstallAndRemoveTheirPair)
{
    HostSide host;
    const int timers = nbr_timers();
    {
        ViewProcess                  proc;
        std::unique_ptr<CPlugInView> made(proc.CreateCPlugInView());
        proc.SetViewPort(&host.port);
        EXPECT_EQ(proc.view()->get_win_ptr(), proc.win());
        EXPECT_EQ(host.window.target.get_nbr_handlers(), 1);
        EXPECT_EQ(nbr_timers(), timers + 1);
        int off_x = 0, off_y = 0;
        proc.win()->get_offset(off_x, off_y);
        // The offset is the port's origin negated: left 10 gives -10 and top 20 gives -20.
        EXPECT_EQ(off_x, -10);
        EXPECT_EQ(off_y, -20);
        EXPECT_EQ(proc._gui->_nbr_open, 1);
        // The editor opens on the host window behind the window reference, not on the reference
        // itself.
        EXPECT_EQ(proc._gui->_open_arg, &host.host_win);
        EXPECT_EQ(proc.win()->get_mac_window_ref(), &host.host_win);

        // A second port without null between: the earlier pair goes first.
        proc.SetViewPort(&host.port);
        EXPECT_EQ(host.window.target.get_nbr_handlers(), 1);
        EXPECT_EQ(nbr_timers(), timers + 1);

        proc.SetViewPort(nullptr);
        EXPECT_EQ(host.window.target.get_nbr_handlers(), 0);
        EXPECT_EQ(nbr_timers(), timers);
        EXPECT_EQ(proc._gui->_nbr_close, 1);
        EXPECT_EQ(proc.view()->get_win_ptr(), proc.win());  // the view keeps its window

        proc.SetViewPort(nullptr);  // removes nothing, closes again
        EXPECT_EQ(proc._gui->_nbr_close, 2);
        EXPECT_EQ(nbr_timers(), timers);

        proc.SetViewPort(&host.port);  // left attached for the destructor
    }
    EXPECT_EQ(host.window.target.get_nbr_handlers(), 0);
    EXPECT_EQ(nbr_timers(), timers);
    EXPECT_TRUE(log_texts(_capture, "ERROR").empty());
}

// An attach without a view is skipped whole, but a detach still closes the editor, so close() has
// to accept an editor that was never opened.
TEST_F(EditorView, AttachBeforeAnyViewInstallsAndOpensNothing)
{
    HostSide    host;
    const int   timers = nbr_timers();
    ViewProcess proc;
    proc.SetViewPort(&host.port);
    EXPECT_EQ(host.window.target.get_nbr_handlers(), 0);
    EXPECT_EQ(nbr_timers(), timers);
    EXPECT_EQ(proc._gui->_nbr_open, 0);
    proc.SetViewPort(nullptr);
    EXPECT_EQ(proc._gui->_nbr_close, 1);
}

TEST_F(EditorView, EventsReachTheWindowLayerByClassAndKind)
{
    struct Case
    {
        const char*   name;
        PlatformEvent ev;
        bool          editor_window;
        OSStatus      answer;
    };
    // Only the mouse-down is answered as handled (0). Drawing and bounds changes answer
    // eventNotHandledErr even with an editor window, which lets the host's own handling go on.
    const Case cases[] = {
        {"mouse-down in the editor",
         make_event(PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN, 40, 50), true, 0},
        {"draw content", make_event(PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_DRAW_CONTENT),
         true, eventNotHandledErr},
        {"bounds changed",
         make_event(PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_BOUNDS_CHANGED), true,
         eventNotHandledErr},
        {"no editor window",
         make_event(PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN, 40, 50), false,
         eventNotHandledErr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostSide                     host;
        ViewProcess                  proc(c.editor_window);
        std::unique_ptr<CPlugInView> made(proc.CreateCPlugInView());
        proc.SetViewPort(&host.port);
        OpaqueEventRef evt{c.ev};
        // The handler is static, so the process travels as the user data argument. The send below
        // repeats the event through the installed handler, which must give the same answer.
        EXPECT_EQ(ViewProcess::event_handler_proc(nullptr, &evt, &proc), c.answer);
        if (c.editor_window) { EXPECT_EQ(host.send(c.ev), c.answer); }
        proc.SetViewPort(nullptr);
    }
    EXPECT_TRUE(log_texts(_capture, "ERROR").empty());
}

TEST_F(EditorView, DrawingInvalidatesAndIdleTimeDrawsTheEditor)
{
    HostSide                     host;
    host.port.bounds = Rect{0, 0, H, W};  // the window layer draws only at a vertical offset 0
    ViewProcess                  proc;
    std::unique_ptr<CPlugInView> made(proc.CreateCPlugInView());
    proc.SetViewPort(&host.port);
    ASSERT_NE(proc.win()->use_surface(), nullptr);
    EXPECT_EQ(proc.win()->get_nbr_queued_invalidations(), 0);  // the attach's idle pass drew

    // Marked, then redrawn only where invalidated and only at an idle pass.
    auto* surface = dynamic_cast<pengui::HeadlessSurface*>(proc.win()->use_surface());
    ASSERT_NE(surface, nullptr);
    constexpr uint32_t MARK = 0x123456;
    surface->fill(MARK);
    // Spans x 10 to 60 and y 5 to 40, so the probe at (20, 20) lies inside and the bottom right
    // corner (199, 149) outside.
    Rect area{5, 10, 40, 60};  // top, left, bottom, right
    proc.view()->DrawContents(&area);
    // DrawContents() only queues the area: the mark is still there until the idle pass draws.
    EXPECT_EQ(surface->get_rgb(20, 20), MARK);
    proc.DoTokenIdle();
    EXPECT_NE(surface->get_rgb(20, 20), MARK);
    EXPECT_EQ(surface->get_rgb(W - 1, H - 1), MARK);
    EXPECT_EQ(proc.view()->get_nbr_idle(), 1);

    surface->fill(MARK);
    proc.view()->DrawContents(&area);
    // The unknown control is refused, yet the call still draws the queued area without waiting for
    // an idle pass.
    EXPECT_EQ(proc.UpdateControlGraphic(1, 0), rtas::ERR_BAD_PARAM);  // no such control
    EXPECT_NE(surface->get_rgb(20, 20), MARK);

    const pengui::Coord2D size = proc.win()->use_surface()->get_size();
    EXPECT_EQ(size.x, W);
    EXPECT_EQ(size.y, H);
    proc.SetViewPort(nullptr);

    // Without its window the view draws nothing.
    surface->fill(MARK);
    // The detach leaves the view its window, so the pointer is cleared by hand to reach this case.
    proc.view()->set_win_ptr(nullptr);
    proc.view()->DrawContents(&area);
    proc.DoTokenIdle();
    EXPECT_EQ(surface->get_rgb(20, 20), MARK);
}

// The window layer keeps the editor's timers; the host's event loop is their only turn. While the
// view is attached its 1/60 s timer fires those due, so a drag glides and the meters move; after
// the detach they wait.
TEST_F(EditorView, ViewTimerFiresTheEditorWindowsDueTimers)
{
    // Counts Notify messages alone, so other messages the window may send its handler do not
    // disturb the tick count.
    struct Ticks : pengui::MessageHandlerInterface
    {
        int send_message(pengui::MessageInterface& msg) override
        {
            nbr += (dynamic_cast<pengui::Notify*>(&msg) != nullptr) ? 1 : 0;
            return 0;
        }
        int nbr = 0;
    };
    tvx::test::ManualClock       clock(50.0);
    HostSide                     host;
    ViewProcess                  proc;
    std::unique_ptr<CPlugInView> made(proc.CreateCPlugInView());
    proc.SetViewPort(&host.port);
    Ticks            ticks;
    int              id = 0;
    pengui::SetTimer set(ticks, 0.05f, id);
    ASSERT_EQ(proc.win()->send_message(set), 0);
    // Eleven steps make about 0.183 s, past the third period (0.15 s) and short of the fourth
    // (0.20 s), so small rounding errors cannot change the count.
    for (int k = 0; k < 11; ++k)
    {
        clock.advance(1.0 / 60);
        GetCurrentEventLoop()->pump();
    }
    // A tick at the first pump, then one for each of the three 0.05 s periods in 11/60 s.
    EXPECT_EQ(ticks.nbr, 4);
    proc.SetViewPort(nullptr);
    const int before = ticks.nbr;
    // A whole second is twenty periods, so a timer still being served after the detach would
    // surely show.
    clock.advance(1.0);
    GetCurrentEventLoop()->pump();
    EXPECT_EQ(ticks.nbr, before);
}

}  // namespace
