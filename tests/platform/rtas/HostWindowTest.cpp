// The host window's event target and the view that needs no resource.
#include "rtas/CPlugInView.h"
#include "rtas/HostWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host_window_test
{
namespace
{

// Both handlers are plain functions with no object of their own to write to, so they share this
// log. It lives for the whole process, and a test has to clear it before it reads an order of
// calls out of it.
std::vector<std::string>& use_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The answer hangs on whether a user pointer was given: non-null counts as handled (0), null
// passes the event on. The pointed value is not read.
OSStatus first_handler(EventHandlerCallRef, EventRef, void* user_ptr)
{
    use_calls().push_back("first");
    return (user_ptr != nullptr) ? OSStatus(0) : eventNotHandledErr;
}

// Declines whatever it gets, so the dispatch has to go on to a handler installed earlier.
OSStatus second_handler(EventHandlerCallRef, EventRef, void*)
{
    use_calls().push_back("second");
    return eventNotHandledErr;
}

OpaqueEventRef make_event(uint32_t ev_class, uint32_t kind)
{
    OpaqueEventRef evt;
    evt.platform_event.ev_class = ev_class;
    evt.platform_event.kind     = kind;
    return evt;
}

TEST(HostWindow, HandlersAreChosenByClassAndKindLatestFirst)
{
    using pengui::PlatformEvent;
    OpaqueWindowPtr     win;
    // The first handler listens to one kind and the second to two, which makes mouse-down the only
    // event that reaches both.
    const EventTypeSpec mouse_down[] = {{PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN}};
    const EventTypeSpec mouse_both[] = {{PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN},
                                        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_UP}};
    int                 handled_flag = 1;
    EventHandlerRef     first        = nullptr;
    EventHandlerRef     second       = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(&win), &first_handler, 1, mouse_down,
                                  &handled_flag, &first),
              0);
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(&win), &second_handler, 2, mouse_both,
                                  nullptr, &second),
              0);
    // A null target is refused, and the handle in second must survive the refused call, since it
    // is used below to remove the handler.
    EXPECT_EQ(InstallEventHandler(nullptr, &second_handler, 2, mouse_both, nullptr, &second), -50);

    struct Case
    {
        uint32_t                 ev_class;
        uint32_t                 kind;
        OSStatus                 answer;
        std::vector<std::string> calls;
    };
    // Mouse-down runs second, which declines, then first, whose non-null user pointer makes the
    // answer 0. Mouse-up matches only second, so the event ends unhandled. The last case has a
    // kind that is registered, but under another class, so no handler may run.
    const Case cases[] = {
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN, 0, {"second", "first"}},
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_UP, eventNotHandledErr, {"second"}},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::MOUSE_DOWN, eventNotHandledErr, {}},
    };
    for (const Case& c : cases)
    {
        use_calls().clear();
        OpaqueEventRef evt = make_event(c.ev_class, c.kind);
        EXPECT_EQ(GetEventClass(&evt), c.ev_class);
        EXPECT_EQ(GetEventKind(&evt), c.kind);
        EXPECT_EQ(SendEventToEventTarget(&evt, GetWindowEventTarget(&win)), c.answer);
        EXPECT_EQ(use_calls(), c.calls);
    }

    EXPECT_EQ(RemoveEventHandler(second), 0);
    EXPECT_EQ(RemoveEventHandler(second), -50);  // already gone
    // Two removals of the same handle take away one handler: the count goes from 2 to 1, and first
    // is still installed.
    EXPECT_EQ(win.target.get_nbr_handlers(), 1);
    EXPECT_EQ(RemoveEventHandler(first), 0);
    EXPECT_EQ(win.target.get_nbr_handlers(), 0);
}

TEST(HostWindow, PortGivesItsBoundsAndWindow)
{
    OpaqueWindowPtr win;
    // Rect lists top, left, bottom, right, so {20, 10, 170, 210} has its left edge at 10 and its
    // top at 20. The four different values would show up any swapped pair.
    OpaqueGrafPtr   port{Rect{20, 10, 170, 210}, &win};
    Rect            r;
    GetPortBounds(&port, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 170);
    EXPECT_EQ(GetWindowFromPort(&port), &win);
    EXPECT_EQ(GetWindowFromPort(nullptr), nullptr);
    EXPECT_EQ(GetWindowEventTarget(nullptr), nullptr);
}

// Adds nothing to its base; its type alone proves which registered function built the view.
class NamedView : public CCustomView
{
};

TEST(CNoResourceView, BuildsOnlyWellFormedDescriptorsOfKnownViews)
{
    CCustomView::AddNewViewProc("Named", []() -> CCustomView* { return new NamedView; });
    struct Case
    {
        const char* desc;
        bool        made;
    };
    // Only the first descriptor has the leading mark, the bracketed part and a registered name.
    // The others each break one of these conditions, or are null.
    const Case cases[] = {{"!Named[('NoID')]", true}, {"Named[('NoID')]", false},
                          {"!Named", false},          {"!Other[('NoID')]", false},
                          {"![x]", false},            {nullptr, false}};
    CNoResourceView view;
    view.SetSize(300, 200);
    int nbr_made = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.desc != nullptr ? c.desc : "null");
        CPlugInView* sub = view.AddView2(c.desc, 1, 2, 3, 4, 1);
        EXPECT_EQ(sub != nullptr, c.made);
        if (sub != nullptr) { EXPECT_NE(dynamic_cast<NamedView*>(sub), nullptr); }
        nbr_made += c.made ? 1 : 0;
    }
    // One case succeeds, so one sub-view is expected: a refused descriptor must not leave an entry
    // behind. Index 0 is then that view, with the third coordinate passed to AddView2 as its x2,
    // and index 5 is out of range and gives null.
    EXPECT_EQ(view.GetNbrSubViews(), nbr_made);
    EXPECT_EQ(view.GetSubViewPlacement(0).x2, 3);
    EXPECT_EQ(view.GetSubView(5), nullptr);
    EXPECT_EQ(view.GetWidth(), 300);
    // The registration was made on the class and not on the view, so it is cleared here to keep it
    // out of other tests.
    CCustomView::ClearViewProcs();
}

}  // namespace
}  // namespace host_window_test
