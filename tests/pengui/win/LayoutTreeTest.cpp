/*
 * Checks how a tree of splits, control groups and leaves places its children and routes messages.
 * Coordinates are handed down from refresh_coord on the top node, downward messages are filtered
 * by their destination rectangle, and upward ones climb the father links to a spy window. The
 * spies append entries such as "a.msg" to a log shared within the test, so the order of delivery
 * can be compared directly. Building a tree sends messages of its own, so a test clears the log
 * before the step it measures.
 */
#include "ControlSpy.h"
#include "PicFixture.h"

#include "pengui/win/BackgroundItem.h"
#include "pengui/win/BackgroundSplit.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/CtrlGroupSplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>

namespace pengui
{
namespace
{

using test::bgra;
using test::Log;
using test::SpyControl;
using test::SpyWindow;
using test::TestBuffer;

// A leaf that records the messages reaching it.
class SpyNode : public BackgroundNodeInterface
{
public:
    SpyNode(std::string name, Log& log) : _name(std::move(name)), _log(log) {}
    int                   answer     = 0;
    // Runs after the message is logged and before the answer is returned, so a test can change the
    // tree in the middle of a distribution. The default is an empty lambda because calling an
    // empty std::function throws.
    std::function<void()> on_message = [] {};
    int                   do_send_message(MessageInterface& msg) override
    {
        // ShowObject gets its own suffix because adding and removing children sends it; this
        // separates those side effects from the message under test.
        _log.push_back(_name + (dynamic_cast<ShowObject*>(&msg) ? ".show" : ".msg"));
        on_message();
        return answer;
    }

private:
    std::string _name;
    // Held by reference, so the log must outlive the node; the tests declare it first.
    Log&        _log;
};

struct PlaceCase
{
    const char* name;
    int         type;
    Coord2D     second;
    Rect        area;
};

// Found by GoogleTest through argument-dependent lookup, so a failure prints the row's name
// instead of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SPTreeSplitPlacing : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(SPTreeSplitPlacing, ChildrenFollowEachOtherAlongTheAxis)
{
    Log            log;
    SpyNode        a("a", log), b("b", log);
    CtrlGroupSplit split(GetParam().type);
    // The second child starts where the first ends, at 61, and the area ends at 61 + 341 = 402
    // along the axis. Across the axis it extends to 536870911 whatever the children are. Type -1
    // must behave like type 1.
    split.push_back(a, 61);
    split.push_back(b, 341);
    split.refresh_coord(Coord2D(0, 0));
    EXPECT_EQ(a.get_coord(), Coord2D(0, 0));
    EXPECT_EQ(b.get_coord(), GetParam().second);
    EXPECT_EQ(split.get_area(), GetParam().area);
    EXPECT_EQ(a.get_father(), static_cast<MessageHandlerInterface*>(&split));
}

INSTANTIATE_TEST_SUITE_P(
    Types, SPTreeSplitPlacing,
    ::testing::Values(PlaceCase{"Vertical", 0, Coord2D(0, 61), Rect(0, 0, 536870911, 402)},
                      PlaceCase{"Horizontal", 1, Coord2D(61, 0), Rect(0, 0, 402, 536870911)},
                      PlaceCase{"DefaultType", -1, Coord2D(61, 0), Rect(0, 0, 402, 536870911)}),
    [](const auto& info) { return std::string(info.param.name); });

// Lengths 10 and 20 side by side at x = 0.
class SplitTenTwenty : public ::testing::Test
{
protected:
    Log             log;
    SpyNode         a{"a", log};
    SpyNode         b{"b", log};
    BackgroundSplit split{1};
    void            SetUp() override
    {
        split.push_back(a, 10);
        split.push_back(b, 20);
        // Places the children first, then clears the log, so the messages sent by push_back do not
        // show up in the tests.
        split.refresh_coord(Coord2D(0, 0));
        log.clear();
    }
    // Returns the log of one Notify sent to the given destination. The split's own answer must be
    // 0 each time, even when a child answers 3.
    Log reached(const Rect& dest)
    {
        log.clear();
        Notify n(1, 0.0, dest);
        EXPECT_EQ(split.send_message(n), 0);
        return log;
    }
};

TEST_F(SplitTenTwenty, LookupFallsToTheEndChildren)
{
    // The first child covers x 0 to 9 and the second 10 to 29. Outside that range the nearest end
    // child is taken: -5 gives index 0 and 500 gives index 1.
    const struct
    {
        int x;
        int index;
    } rows[]{{9, 0}, {10, 1}, {-5, 0}, {500, 1}, {29, 1}};
    for (const auto& r : rows)
    {
        EXPECT_EQ(split.get_subdiv_index_by_coord(Coord2D(r.x, 0)), r.index) << "x " << r.x;
    }
    EXPECT_EQ(split.get_total_offset_to(0), 0);
    // Index 2 is one past the last child, so the offset is the full length, 10 + 20.
    EXPECT_EQ(split.get_total_offset_to(2), 30);
}

TEST_F(SplitTenTwenty, DestinationChoosesTheBands)
{
    // Both edges of the destination are looked up as points. A right edge of 10 already falls in b
    // while 9 is still in a, and the empty rectangle at 12 still reaches b. In the inverted case x
    // 20 gives index 1 and x 5 gives index 0, a range with nothing in it.
    EXPECT_EQ(reached(Rect(0, 0, 10, 10)), (Log{"a.msg", "b.msg"}));  // exclusive corner counts
    EXPECT_EQ(reached(Rect(0, 0, 9, 9)), (Log{"a.msg"}));
    EXPECT_EQ(reached(Rect(12, 0, 12, 0)), (Log{"b.msg"}));
    EXPECT_EQ(reached(MessageDown::BROADCAST), (Log{"a.msg", "b.msg"}));
    // Inverted destination: nothing.
    EXPECT_EQ(reached(Rect(20, 0, 5, 0)), Log{});
    // The children's answers do not stop a split.
    a.answer = 3;
    EXPECT_EQ(reached(Rect(0, 0, 30, 1)), (Log{"a.msg", "b.msg"}));
}

TEST_F(SplitTenTwenty, StructuralChangeStopsTheDistribution)
{
    SpyNode c("c", log);
    // The push happens while a is handling the broadcast. The new child gets its show message at
    // once and is placed at 10 + 20 = 30, but neither b nor c receives the broadcast itself.
    a.on_message = [&] { split.push_back(c, 5); };
    EXPECT_EQ(reached(MessageDown::BROADCAST), (Log{"a.msg", "c.show"}));
    EXPECT_EQ(c.get_coord(), Coord2D(30, 0));
    // Needed before the erase below: that sends a show message to a, which would run the hook and
    // push c a second time.
    a.on_message = [] {};

    log.clear();
    EXPECT_EQ(split.erase(0), 0);
    EXPECT_EQ(log, Log{"a.show"});
    EXPECT_EQ(b.get_coord(), Coord2D(0, 0));  // re-placed
    // Erasing leaves the father link of the removed child as it was, whereas change, further down,
    // clears the link of the child it replaces.
    EXPECT_EQ(a.get_father(), static_cast<MessageHandlerInterface*>(&split));

    log.clear();
    // The new child at index 0 has length 7 where b had 20, so c moves from x 20 to x 7 without a
    // call to refresh_coord.
    split.change(a, 7, 0);  // replaces b
    EXPECT_EQ(log, (Log{"b.show", "a.show"}));
    EXPECT_EQ(b.get_father(), nullptr);
    EXPECT_EQ(c.get_coord(), Coord2D(7, 0));
}

TEST(SPTreeSplit, BroadcastReachesEveryNode)
{
    Log             log;
    SpyNode         a("a", log), b("b", log), c("c", log), d("d", log);
    // The root stacks its two children and each of them sets its leaves side by side, so d lands
    // at x 3 in its own split and y 100 in the root.
    BackgroundSplit root(0), left(1), right(1);
    left.push_back(a, 5);
    left.push_back(b, 5);
    right.push_back(c, 3);
    right.push_back(d, 3);
    root.push_back(left, 100);
    root.push_back(right, 100);
    root.refresh_coord(Coord2D(0, 0));
    EXPECT_EQ(d.get_coord(), Coord2D(3, 100));
    log.clear();
    ShowObject show(MessageDown::BROADCAST, true);
    root.send_message(show);
    EXPECT_EQ(log, (Log{"a.show", "b.show", "c.show", "d.show"}));
    EXPECT_TRUE(root.is_shown());
    EXPECT_TRUE(right.is_shown());
    EXPECT_TRUE(d.is_shown());
}

TEST(SPTreeNodeInterface, UpwardMessagesClimbToTheWindow)
{
    Log             log;
    SpyWindow       window(log);
    BackgroundSplit root(0);
    SpyNode         leaf("leaf", log);
    root.push_back(leaf, 50);
    log.clear();
    Invalidate inv(1, 2, 3, 4);
    // A message that climbs to a node without a father comes back as -1. Once the window is
    // attached, the window's answer is returned to the leaf unchanged.
    EXPECT_EQ(leaf.send_message(inv), -1);  // the root has no father yet
    root.set_father(&window);
    window.answer = 5;
    EXPECT_EQ(leaf.send_message(inv), 5);
    EXPECT_EQ(window.last_zone, Rect(1, 2, 3, 4));
    EXPECT_EQ(log, Log{"window.invalidate"});

    root.refresh_coord(Coord2D(2, 3));
    // Height follows the child, 3 + 50 = 53, while the right edge stays at 536870911 and is not
    // shifted by the offset of 2.
    EXPECT_EQ(root.invalidate_all(), 5);
    EXPECT_EQ(window.last_zone, Rect(2, 3, 536870911, 53));
}

// One group at (20, 30): two overlapping controls C1, C2 and a sub-group holding C3.
class GroupFixture : public ::testing::Test
{
protected:
    Log           log;
    SpyWindow     window{log};
    CtrlGroupItem group;
    CtrlGroupItem sub;
    SpyControl    c1{"C1", log, Coord2D(0, 0)};
    SpyControl    c2{"C2", log, Coord2D(5, 5)};
    SpyControl    c3{"C3", log, Coord2D(2, 2)};
    TestBuffer    buf{Coord2D(8, 8)};

    void SetUp() override
    {
        group.set_father(&window);
        group.push_back(c1);
        group.push_back(c2);
        sub.push_back(c3);
        group.push_back(sub);
        group.refresh_coord(Coord2D(20, 30));
        // Shows the whole group, because several tests depend on the controls being shown at the
        // start.
        ShowObject show(MessageDown::BROADCAST, true);
        group.send_message(show);
        log.clear();
    }
    int move_at(int x, int y)
    {
        MouseMove m(Rect(x, y, x, y), Coord2D(x, y));
        return group.send_message(m);
    }
};

TEST_F(GroupFixture, PlacesControlsAndSubGroups)
{
    // Offsets are added to the group's origin: (20, 30) + (5, 5). The sub-group takes the same
    // origin, so C3 is at (22, 32).
    EXPECT_EQ(c2.get_coord(), Coord2D(25, 35));
    EXPECT_EQ(sub.get_coord(), Coord2D(20, 30));
    EXPECT_EQ(c3.get_coord(), Coord2D(22, 32));
    EXPECT_EQ(c1.get_group(), &group);
    EXPECT_TRUE(c3.is_shown());
}

TEST_F(GroupFixture, MouseGoesToTheTopmostControlFirst)
{
    // Controls are asked in reverse order of insertion, so the last one pushed counts as topmost,
    // and sub-groups come after them. An answer of 0 lets the message go on; the 1 set below stops
    // it at C2.
    EXPECT_EQ(move_at(26, 36), 0);  // covered by all three
    EXPECT_EQ(log, (Log{"C2.move", "C1.move", "C3.move"}));

    log.clear();
    c2.answer = 1;
    EXPECT_EQ(move_at(26, 36), 1);
    EXPECT_EQ(log, Log{"C2.move"});

    log.clear();
    // Point (21, 31) is (1, 1) within the group: inside C1, but before C2 at (5, 5) and C3 at (2,
    // 2).
    EXPECT_EQ(move_at(21, 31), 0);  // C1 only among the group's controls
    EXPECT_EQ(log, (Log{"C1.move"}));
}

TEST_F(GroupFixture, DrawingVisitsSubGroupsThenControlsBottomUp)
{
    // The reverse of the mouse order, so the control that gets the mouse first is painted last,
    // over the others.
    Redraw r(buf, Rect(20, 30, 28, 38));
    EXPECT_EQ(group.send_message(r), 0);
    EXPECT_EQ(log, (Log{"C3.redraw", "C1.redraw", "C2.redraw"}));

    log.clear();
    Redraw corner(buf, Rect(0, 0, 21, 31));  // overlaps C1's box only
    group.send_message(corner);
    EXPECT_EQ(log, (Log{"C1.redraw"}));
}

TEST_F(GroupFixture, ControlRemovingItselfStopsTheDistribution)
{
    // The control removes itself from inside its own click handler, while the group is still
    // walking the list that holds it.
    c2.on_click = [&] { group.erase(c2); };
    MouseClick click(Rect(26, 36, 26, 36), Coord2D(26, 36), MouseMessage::PRIMARY,
                     MouseMessage::NO_KEY, MouseMessage::RELEASED);
    group.send_message(click);
    // C1 alone is left; C3 belongs to the sub-group and is not counted.
    EXPECT_EQ(group.get_nbr_controls(), 1);
    EXPECT_EQ(c2.get_group(), nullptr);
    EXPECT_FALSE(c2.is_shown());
    // The walk over the changed control list stops: C1 never sees the click. The sub-groups are
    // another list, unchanged, and still get it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "C1.click"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C3.click"), 1);
}

TEST_F(GroupFixture, ErasingAStrangerSendsNothing)
{
    SpyControl    stranger("S", log);
    CtrlGroupItem other;
    // Both overloads, for a control and for a group, answer -1, and the stranger must not be
    // hidden by a group it was never in.
    EXPECT_EQ(group.erase(stranger), -1);
    EXPECT_EQ(group.erase(other), -1);
    EXPECT_EQ(log, Log{});
}

TEST_F(GroupFixture, LateControlKeepsItsCoordinateUntilReplaced)
{
    SpyControl late("L", log, Coord2D(7, 1));
    late.refresh_coord(Coord2D(-4, -4));
    EXPECT_EQ(group.push_back(late), 3);
    // Joining a shown group shows the control at once but does not place it. The refresh below
    // does: (20, 30) + (7, 1) = (27, 31).
    EXPECT_EQ(late.get_coord(), Coord2D(-4, -4));
    EXPECT_TRUE(late.is_shown());
    group.refresh_child_coord();
    EXPECT_EQ(late.get_coord(), Coord2D(27, 31));
}

TEST_F(GroupFixture, RelativeMoveFollowsTheGroupOnlyWhileShown)
{
    c1.set_rel_coord(Coord2D(3, 4));
    EXPECT_EQ(c1.get_coord(), Coord2D(23, 34));
    ShowObject hide(MessageDown::BROADCAST, false);
    c1.send_message(hide);
    c1.set_rel_coord(Coord2D(9, 9));
    EXPECT_EQ(c1.get_coord(), Coord2D(23, 34));  // placed again by the group's next refresh
    EXPECT_EQ(c1.get_rel_coord(), Coord2D(9, 9));
}

TEST_F(GroupFixture, UpwardMessagesOfControlsReachTheWindow)
{
    window.answer = 4;
    EXPECT_EQ(c3.invalidate_all(), 4);
    // C3 is 10 by 10 here, so its zone runs from (22, 32) to (32, 42).
    EXPECT_EQ(window.last_zone, Rect(22, 32, 32, 42));
    CtrlGroupItem orphan;
    ClearTimer    t(1);
    EXPECT_EQ(orphan.send_message(t), -1);
}

TEST_F(GroupFixture, InvalidateRedrawsEveryControlWhileShown)
{
    // Each control is refreshed and then reported to the window before the next one. The group's
    // own controls come first and the sub-group last, unlike in drawing.
    group.invalidate();
    EXPECT_EQ(log, (Log{"C1.refresh", "window.invalidate", "C2.refresh", "window.invalidate",
                        "C3.refresh", "window.invalidate"}));
    log.clear();
    EXPECT_EQ(group.erase(sub), 0);
    EXPECT_EQ(log, (Log{"C3.show 0", "C3.stop"}));  // hidden with its group
}

TEST(BackgroundItem, DrawsItsPictureAtTheNodeOffset)
{
    Log                         log;
    SpyWindow                   window(log);
    const std::vector<AlphaRGB> pix{bgra(1, 1, 1, 1), bgra(2, 2, 2, 2), bgra(3, 3, 3, 3),
                                    bgra(4, 4, 4, 4)};
    PicData24                   data(Coord2D(2, 2), pix.data());
    Picture                     pic;
    pic.set_data(data);
    SpyNode         spacer("s", log);
    BackgroundItem  item;
    BackgroundSplit root(1);
    item.set_picture(pic);
    root.push_back(spacer, 5);
    root.push_back(item, 10);
    root.set_father(&window);
    root.refresh_coord(Coord2D(0, 3));
    EXPECT_EQ(item.get_coord(), Coord2D(5, 3));

    TestBuffer buf(Coord2D(4, 4), bgra(0, 0, 0, 0));
    // The destination's corner (4, 2) maps to pixel (0, 0) of the buffer. The item is at (5, 3),
    // so its first picture pixel belongs at (1, 1).
    Redraw     r(buf, Rect(4, 2, 8, 6));
    root.send_message(r);  // hidden or not
    TestBuffer expected(Coord2D(4, 4), bgra(0, 0, 0, 0));
    expected.at(1, 1) = pix[0];
    expected.at(2, 1) = pix[1];
    expected.at(1, 2) = pix[2];
    expected.at(2, 2) = pix[3];
    EXPECT_EQ(buf.pixels(), expected.pixels());

    window.answer = 0;
    EXPECT_EQ(item.invalidate(), 0);
    // The zone takes the 2 by 2 size of the picture, not the length of 10 given to the split.
    EXPECT_EQ(window.last_zone, Rect(5, 3, 7, 5));
}

}  // namespace
}  // namespace pengui
