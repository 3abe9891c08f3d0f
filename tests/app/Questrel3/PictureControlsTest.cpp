/*
 * Drives the installer's picture controls with scripted mouse events and checks their state,
 * notifications and pixels, then checks the shared pointer that holds them. The fixture writes
 * solid pictures and property files, builds a window and fills it with controls made by add(). A
 * test goes through send(), which queues one event and runs the window, and reads the outcome from
 * the control, from the names its listener collected, or from the canvas after redraw(). The
 * pointer tests need no window: they count live objects and expect the process to stop on broken
 * invariants.
 */
#include "Questrel3/PictureControls.h"
#include "Questrel3/SharedPtr.h"
#include "Questrel3/WindowBase.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using installer::platform::Event;
using tvx::test::InstallerRig;
using CtrlPtr = zel::mem::SharedPtr<ControlBase>;

class Names : public ListenerBase
{
public:
    std::vector<std::string> _names;

protected:
    void do_notify(const std::string& name) override { _names.push_back(name); }
};

// The resources of the controls, written before the window reads its own.
struct ControlResources
{
    explicit ControlResources(InstallerRig& rig)
    {
        rig.resource("log_name.txt", "c.log");
        rig.resource("window_type.txt", "kSimpleWindowClass");
        // The log is reopened only after log_name.txt is written, since that file gives it its
        // name.
        rig.reopen_log();
        rig.solid_picture("r.png", 20, 10, 0xFF0000);
        rig.solid_picture("g.png", 20, 10, 0x00FF00);
        rig.solid_picture("b.png", 20, 10, 0x0000FF);
        rig.solid_picture("track.png", 10, 200, 0x202020);
        rig.solid_picture("thumb.png", 10, 20, 0xFFFFFF);
        rig.solid_picture("tall_thumb.png", 10, 300, 0xFFFFFF);
        rig.solid_picture("bg.png", 300, 10, 0x303030);
        rig.solid_picture("bar.png", 300, 10, 0x00FF00);
        rig.solid_picture("text.png", 50, 100, 0x808080);
        rig.solid_picture("short.png", 50, 20, 0x808080);
        // The three pictures stand for index 0, 1 and 2: red at rest, green with the pointer over,
        // blue while pressed or switched on.
        rig.resource("three.txt", "10 20 20 10 r.png g.png b.png");
        rig.resource("slider.txt", "100 0 10 200 track.png thumb.png");
        rig.resource("tall.txt", "100 0 10 200 track.png tall_thumb.png");
        rig.resource("one.txt", "10 20 20 10 r.png");
        rig.resource("bar.txt", "0 50 300 10 bg.png bar.png");
        rig.resource("scroll.txt", "0 100 50 40 text.png");
        rig.resource("scroll_short.txt", "0 100 50 40 short.png");
    }
};

class ControlFixture : public ::testing::Test
{
protected:
    // The window keeps a CtrlPtr to the control, so the pointer returned here is borrowed: it must
    // not be deleted and is good only while the window holds its copy.
    template <class C, class... A> C* add(A&&... args)
    {
        auto* c = new C(_w, std::forward<A>(args)...);
        c->show();
        _w.push_back(CtrlPtr(c));
        return c;
    }
    void send(Event::Kind kind, float x, float y)
    {
        Event e;
        e.kind = kind;
        e.x    = x;
        e.y    = y;
        // run() takes the queued event and returns, so the control has reacted by the time send()
        // ends and the next line of a test can check it.
        _rig.backend()._window_ptr->push_event(e);
        _w.run();
    }
    // Answers the backend's own canvas, not a copy. Pixels read as 0xRRGGBBAA, so a solid 0x00FF00
    // picture shows as 0x00FF00FF.
    const installer::platform::RgbaCanvas& redraw()
    {
        _rig.backend()._window_ptr->redraw();
        return _rig.backend()._window_ptr->_canvas;
    }

    // Declaration order is build order: the rig first, then the files written through it, then the
    // window. Moving _w up would build it before its resources exist.
    InstallerRig     _rig;
    ControlResources _resources{_rig};
    WindowBase       _w{400, 300};
    Names            _names;
};

TEST_F(ControlFixture, PushButtonPressedLeftAndReleasedOutside)
{
    auto* b = add<PushButton>("three.txt", "next", &_names);
    EXPECT_EQ((std::vector<int>{10, 20, 20, 10}), (std::vector<int>{b->get_x(), b->get_y(), b->get_w(), b->get_h()}));
    send(Event::MOUSE_MOVED, 15, 25);
    EXPECT_EQ(1, b->get_index());
    send(Event::MOUSE_DOWN, 15, 25);
    EXPECT_EQ(2, b->get_index());
    send(Event::MOUSE_DRAGGED, 100, 100);
    EXPECT_EQ(0, b->get_index());
    send(Event::MOUSE_UP, 100, 100);
    EXPECT_EQ(0, b->get_index());
    EXPECT_TRUE(_names._names.empty());
    // Released over it: notified, even when pressed elsewhere.
    send(Event::MOUSE_UP, 15, 25);
    EXPECT_EQ(std::vector<std::string>{"next"}, _names._names);
    EXPECT_EQ(1, b->get_index());
    // The pointer-over picture is shown over the button's rectangle.
    const auto& c = redraw();
    EXPECT_EQ(0x00FF00FFu, c.get_pixel(10, 20));
    EXPECT_EQ(0x00FF00FFu, c.get_pixel(29, 29));
    EXPECT_EQ(0x000000FFu, c.get_pixel(30, 20));
}

TEST_F(ControlFixture, FlipFlopClickedTwice)
{
    auto* f = add<FlipFlop>("three.txt", "skin", &_names);
    send(Event::MOUSE_MOVED, 15, 25);
    send(Event::MOUSE_DOWN, 15, 25);
    send(Event::MOUSE_UP, 15, 25);
    bool v = false;
    f->do_get_val(v);
    EXPECT_TRUE(v);
    EXPECT_EQ(2, f->get_index());
    // No MOUSE_DOWN comes first: as with the push button, the release alone over the control
    // counts, and here it flips the value back to false.
    send(Event::MOUSE_UP, 15, 25);
    f->do_get_val(v);
    EXPECT_FALSE(v);
    EXPECT_EQ(1, f->get_index());
    send(Event::MOUSE_MOVED, 100, 100);
    EXPECT_EQ(0, f->get_index());
    EXPECT_EQ((std::vector<std::string>{"skin", "skin"}), _names._names);
    // Setting the value from code changes the picture but does not notify, so the count of names
    // stays at two.
    f->do_set_val(true);
    EXPECT_EQ(2, f->get_index());
    EXPECT_EQ(2u, _names._names.size());
    EXPECT_EQ(0x0000FFFFu, redraw().get_pixel(10, 20));
}

TEST_F(ControlFixture, SliderDrag)
{
    auto* s = add<Slider>("slider.txt", "vol", &_names);
    s->do_set_val(0.5f);
    send(Event::MOUSE_DOWN, 105, 100);
    EXPECT_TRUE(s->is_dragging());
    // The pointer's row over the whole height gives the value: 150 / 200 = 0.75.
    send(Event::MOUSE_DRAGGED, 105, 150);
    float v = 0;
    s->do_get_val(v);
    EXPECT_EQ(0.75f, v);
    // The drag goes on outside the slider and the value is held at 1, where 350 / 200 would be
    // 1.75.
    send(Event::MOUSE_DRAGGED, 300, 350);
    send(Event::MOUSE_DRAGGED, 300, 360);
    s->do_get_val(v);
    EXPECT_EQ(1.0f, v);
    EXPECT_EQ(3u, _names._names.size()) << "notified also when the value did not change";
    send(Event::MOUSE_UP, 0, 0);
    EXPECT_FALSE(s->is_dragging());
    // The limit belongs to dragging; a value set from code is kept as given, even above 1.
    s->do_set_val(1.5f);
    s->do_get_val(v);
    EXPECT_EQ(1.5f, v);
    // The thumb: y + (h - thumb height) * value.
    s->do_set_val(0.5f);
    // 0 + (200 - 20) * 0.5 = 90, so the thumb covers rows 90 to 109 and the track shows at 89 and
    // 110.
    EXPECT_EQ(90, s->get_thumb_y());
    const auto& c = redraw();
    EXPECT_EQ(0xFFFFFFFFu, c.get_pixel(100, 90));
    EXPECT_EQ(0xFFFFFFFFu, c.get_pixel(109, 109));
    EXPECT_EQ(0x202020FFu, c.get_pixel(100, 89));
    EXPECT_EQ(0x202020FFu, c.get_pixel(100, 110));
    // A press outside does not start a drag.
    send(Event::MOUSE_DOWN, 5, 5);
    EXPECT_FALSE(s->is_dragging());
}

TEST_F(ControlFixture, SliderStopsEventsBehindItWhileDragging)
{
    auto* b = add<PushButton>("three.txt", "next", &_names);
    auto* s = add<Slider>("slider.txt", "vol", &_names);
    send(Event::MOUSE_DOWN, 105, 100);
    send(Event::MOUSE_DRAGGED, 15, 25);
    EXPECT_EQ(0, b->get_index()) << "the button behind sees no move";
    send(Event::MOUSE_UP, 15, 25);
    // The button notifies on a release over it even without a press, so the lone "vol" from the
    // drag shows that the slider kept the release to itself too.
    EXPECT_EQ((std::vector<std::string>{"vol"}), _names._names);
    EXPECT_FALSE(s->is_dragging());
}

TEST_F(ControlFixture, TallThumbDrawsInsideItsPicture)
{
    auto* s = add<Slider>("tall.txt", "vol", &_names);
    s->do_set_val(1.0f);
    const auto& c = redraw();
    // The travel is 200 - 300 = -100. A thumb drawn from row -100 would end at row 199, so white
    // at row 299 means that it starts at row 0.
    EXPECT_EQ(0xFFFFFFFFu, c.get_pixel(100, 0));
    EXPECT_EQ(0xFFFFFFFFu, c.get_pixel(100, 299));
}

TEST_F(ControlFixture, StaticImageNotifiesOnMovesNotClicks)
{
    add<StaticImage>("one.txt", "logo", &_names);
    send(Event::MOUSE_DOWN, 15, 25);
    send(Event::MOUSE_UP, 15, 25);
    EXPECT_TRUE(_names._names.empty());
    send(Event::MOUSE_MOVED, 15, 25);
    send(Event::MOUSE_MOVED, 16, 25);
    send(Event::MOUSE_MOVED, 100, 25);
    EXPECT_EQ((std::vector<std::string>{"logo", "logo"}), _names._names);
}

TEST_F(ControlFixture, ProgressBarShowsItsShareOfColumns)
{
    auto* p = add<ProgressBar>("bar.txt");
    p->do_set_val(0.5f);
    const auto& c = redraw();
    EXPECT_EQ(0x00FF00FFu, c.get_pixel(0, 50));
    EXPECT_EQ(0x00FF00FFu, c.get_pixel(149, 59));
    EXPECT_EQ(0x303030FFu, c.get_pixel(150, 50));
    EXPECT_EQ(0x303030FFu, c.get_pixel(299, 59));
    EXPECT_TRUE(p->get_name().empty());
}

TEST_F(ControlFixture, ScrollImageOffsetAndClip)
{
    auto* s = add<ScrollImage>("scroll.txt");
    s->do_set_val(0.5f);
    EXPECT_EQ(70, s->get_picture_y());  // 100 - (100 - 40) * 0.5
    const auto& c = redraw();
    EXPECT_EQ(0x808080FFu, c.get_pixel(0, 100));
    EXPECT_EQ(0x808080FFu, c.get_pixel(49, 139));
    EXPECT_EQ(0x000000FFu, c.get_pixel(0, 99)) << "clipped to the control";
    EXPECT_EQ(0x000000FFu, c.get_pixel(0, 140));
    auto* sh = add<ScrollImage>("scroll_short.txt");
    // The picture is 20 rows high in a control of 40, so the travel would be 20 - 40 = -20. No
    // pixel is compared; the redraw just has to complete.
    sh->do_set_val(1.0f);
    redraw();
}

TEST_F(ControlFixture, TimerNotifiesEveryTickEvenHidden)
{
    auto* t = add<Timer>("tick", &_names);
    t->hide();
    _rig.backend()._window_ptr->tick();
    _rig.backend()._window_ptr->tick();
    EXPECT_EQ((std::vector<std::string>{"tick", "tick"}), _names._names);
    int v = 5;
    t->do_get_val(v);
    EXPECT_EQ(0, v);
}

TEST_F(ControlFixture, NoListenerNoNameNoNotification)
{
    auto* b = add<PushButton>("three.txt", "given", nullptr);
    EXPECT_TRUE(b->get_name().empty());
    send(Event::MOUSE_UP, 15, 25);
    EXPECT_TRUE(_names._names.empty());
}

// The shared pointer's states.
struct Counted
{
    explicit Counted(int& live) : _live(live) { ++_live; }
    virtual ~Counted() { --_live; }
    int& _live;
};

TEST(InstallerSharedPtr, CountsCopiesAndAssignments)
{
    int live = 0;
    {
        zel::mem::SharedPtr<Counted> empty;
        EXPECT_TRUE(empty.is_null());
        EXPECT_EQ(0, empty.get_count());
        zel::mem::SharedPtr<Counted> a(new Counted(live));
        EXPECT_EQ(1, a.get_count());
        {
            zel::mem::SharedPtr<Counted> b(a);
            EXPECT_EQ(2, a.get_count());
            EXPECT_TRUE(a.is_consistent(b));
            zel::mem::SharedPtr<Counted> c(new Counted(live));
            EXPECT_EQ(2, live);
            c = a;  // c's first object goes
            EXPECT_EQ(1, live);
            EXPECT_EQ(3, a.get_count());
            c = c;
            EXPECT_EQ(3, a.get_count());
            // Taking a null pointer gives up b's share: 3 becomes 2, and then 1 once c leaves the
            // scope.
            b = empty;
            EXPECT_EQ(2, a.get_count());
            EXPECT_TRUE(b.is_null());
        }
        EXPECT_EQ(1, a.get_count());
        a.destroy_complete();
        EXPECT_EQ(0, live);
        EXPECT_TRUE(a.is_null());
        // Both pointers differ: consistent.
        EXPECT_TRUE(a.is_consistent(zel::mem::SharedPtr<Counted>(new Counted(live))));
    }
    EXPECT_EQ(0, live);
}

TEST(InstallerSharedPtrDeathTest, BrokenInvariantsStopTheProcess)
{
    // EXPECT_DEATH runs each block in a child process, so the damage stays out of the test
    // program; the pattern is matched against the child's error output. Here the copy constructor
    // checks its source.
    EXPECT_DEATH(
        {
            int                          live = 0;
            zel::mem::SharedPtr<Counted> a(new Counted(live));
            a.break_for_test();
            zel::mem::SharedPtr<Counted> b(a);
        },
        "app/Questrel3/SharedPtr.*other\\.is_valid \\(\\)");
    // Two pointers made from one raw pointer hold the same object with separate counts; the
    // assignment detects that mismatch and stops.
    EXPECT_DEATH(
        {
            int                          live = 0;
            auto*                        p    = new Counted(live);
            zel::mem::SharedPtr<Counted> a(p);
            zel::mem::SharedPtr<Counted> b(p);
            a = b;
        },
        "app/Questrel3/SharedPtr.*is_consistent \\(other\\)");
    // Nothing uses a after the break; its destructor makes the check as the block ends.
    EXPECT_DEATH(
        {
            int                          live = 0;
            zel::mem::SharedPtr<Counted> a(new Counted(live));
            a.break_for_test();
        },
        "app/Questrel3/SharedPtr.*is_valid \\(\\)");
    EXPECT_DEATH(
        {
            zel::mem::SharedPtr<Counted> a;
            a.is_consistent_at(nullptr);
        },
        "app/Questrel3/SharedPtr.*&other != 0");
}

}  // namespace
