/*
 * Exercises the tree view end to end: nodes are built, flattened into a list of lines, scrolled,
 * clicked, refreshed and drawn, and the results compared with expected values. A fixture wires a
 * view to a control group, a synthetic font and a listener that records what it is told; the tests
 * then send messages straight to the line area or the scroll bar. Scrolling, click and flattening
 * rules are kept in case tables that run through parameterised fixtures. The drawing tests predict
 * pixels with a font whose glyph coverage is a simple formula, first in a plain buffer and finally
 * in a whole window. A change to a node shows only after a refresh, and a change to the child
 * lists needs a refresh that rebuilds the list.
 */
#include "PicFixture.h"
#include "SolidPic.h"
#include "WindowFixture.h"

#include "pengui/win/BackgroundItem.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/tree/TreeView.h"
#include "pengui/tree/TreeViewListenerInterface.h"
#include "pengui/text/UnicolorFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

using NodeSPtr = basic::SharedPtr<TreeViewNode>;

// Builds a node from the inside out, so a whole tree can be written as one nested expression.
// Children are shared pointers: a caller that keeps a copy of one can still change that node once
// it is in the tree. The expanded flag is stored even when there are no children, which the leaf
// cases rely on.
NodeSPtr node(const char* txt, bool expanded, std::initializer_list<NodeSPtr> children = {},
              long color = TreeViewNode::DEFAULT_COLOR)
{
    NodeSPtr n(new TreeViewNode);
    n->set_text(txt);
    n->expand(expanded);
    n->set_color(color);
    for (const NodeSPtr& c : children) { n->use_child_list().push_back(c); }
    return n;
}

// root (expanded): A (expanded: A1, A2), B (folded: B1)
NodeSPtr sample_tree()
{
    // In tree mode this gives five lines: 0 root, 1 A, 2 A1, 3 A2, 4 B. B1 stays hidden until B
    // unfolds and then makes a sixth. Click positions and expected lists in several tests depend
    // on this order.
    return node("root", true,
                {node("A", true, {node("A1", false), node("A2", false)}),
                 node("B", false, {node("B1", false)})});
}

// Every code is a glyph 3 pixels wide: two solid columns and a blank one, 8 rows high. A text of
// n characters thus covers a known set of pixels.
struct BlockFont
{
    static constexpr int        W = 256 * 3;
    static constexpr int        H = 9;  // 8 glyph rows and the marker row
    static std::vector<uint8_t> make_sheet()
    {
        std::vector<uint8_t> sheet(size_t(W * H), 0);
        for (int x = 0; x < W; ++x)
        {
            for (int y = 0; y < H - 1; ++y) { sheet[size_t(y * W + x)] = (x % 3 < 2) ? 255 : 0; }
            // The marker row alternates 0 and 1 every three columns, so neighbouring glyphs carry
            // different marks: columns 0 to 2 hold 0, columns 3 to 5 hold 1, and so on.
            sheet[size_t((H - 1) * W + x)] = uint8_t((x / 3) & 1);
        }
        return sheet;
    }
    // True where the text's glyphs cover frame point (x, y).
    static bool covers(const std::string& txt, int x, int y)
    {
        // For "A1" this is true at x = 0, 1, 3 and 4 on rows 0 to 7. The test for negative x is
        // needed because division truncates towards zero: x = -1 would give glyph 0 and remainder
        // -1, and count as covered.
        return x >= 0 && y >= 0 && y < H - 1 && x / 3 < int(txt.size()) && x % 3 < 2;
    }
    // Must stay declared before the font: members are initialised in declaration order, and the
    // font is constructed from this buffer's address.
    std::vector<uint8_t> sheet = make_sheet();
    UnicolorFont         font{Coord2D(W, H), sheet.data()};
};

// The font's blend at full coverage, as the toolkit's pixel arithmetic gives it.
uint32_t over(uint32_t dst, long color)
{
    uint32_t res = 0;
    for (int sh = 0; sh <= 16; sh += 8)
    {
        const int d = int((dst >> sh) & 255);
        const int c = int((uint32_t(color) >> sh) & 255);
        // Full coverage is 255 but the division is by 256, so the result can miss the text colour
        // by one. From 0 towards 255 the step is 65025 >> 8 = 254; from 255 towards 0 the shift
        // rounds down to -255 and reaches 0 exactly. Expected values must come from here, not from
        // the plain text colour.
        res |= uint32_t(uint8_t(d + (((c - d) * 255) >> 8))) << sh;
    }
    return res;
}

// One notification as the listener received it. The text is copied out of the node, so a record
// stays readable after the tree it came from has been released.
struct Call
{
    std::string kind;  // "click", "fold"
    std::string text;
    long        pos    = -1;
    // The state the node is asked to take, not the one it has. Clicks on a line leave it false.
    bool        expand = false;
    int         state  = 0;
};

// Stands in for the owner of the tree view: it records the notifications in order and can run a
// test's own code in the middle of a folding request.
class RecListener : public TreeViewListenerInterface
{
public:
    std::vector<Call> calls;
    // Returned unchanged for a key press, so a test can tell that the view passes the listener's
    // answer on.
    int               key_answer = 0;
    int               nbr_keys   = 0;
    // Runs inside toggle_folding_pre.
    std::function<void(TreeViewNode&, bool)> on_fold;

protected:
    void do_click_on_line(TreeViewNode& n, long pos, const MouseClick& click) override
    {
        calls.push_back({"click", n.get_text(), pos, false, int(click.get_state())});
    }
    void do_toggle_folding_pre(TreeViewNode& n, long pos, const MouseClick& click,
                               bool expand) override
    {
        // Recorded before on_fold runs, because that callback may replace the tree and release n.
        calls.push_back({"fold", n.get_text(), pos, expand, int(click.get_state())});
        if (on_fold) { on_fold(n, expand); }
    }
    int do_key_pressed(KeyPressed&) override
    {
        ++nbr_keys;
        return key_answer;
    }
};

// A tree view set up as its owner does: text info, size, open pictures, position and group;
// the line area is at (0, 0) of the group, 200 x 100 with 12-pixel lines (8 lines).
class TreeViewFixture : public ::testing::Test
{
protected:
    static constexpr int INDENT = 12;

    BlockFont     font;
    // The font and the group are declared before the tree view, so they are destroyed after it and
    // outlive the view that uses them.
    CtrlGroupItem group;
    TreeView      tv;
    RecListener   rec;

    void SetUp() override
    {
        group.set_show_flag(true);
        // The track is 100 pixels long, so slider lengths read as percentages: a page of 8 out of
        // 20 lines gives 40.
        tv.use_scrollbar().set_pix_len(100);
        // The top byte of the colour is the opacity of the selection band and the low three bytes
        // its colour, here an opaque 0x000080.
        tv.set_text_info(font.font, 12, long(0xFF000080));
        tv.set_size(Coord2D(200, 100));
        tv.set_open_pic(Picture(), Picture(), INDENT);
        tv.attach_to_group(group);
        group.refresh_coord(Coord2D(0, 0));
        tv.set_listener(&rec);
    }

    // "text@level" of every line that holds data, top to bottom.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> res;
        const TreeViewIntCtrl&   area = tv.use_line_area();
        for (int i = 0; i < area.get_nbr_lines(); ++i)
        {
            const TreeViewIntCtrlLine& line = area.use_line(i);
            // Lines without data are skipped, so the result may be shorter than the area's eight
            // lines. Its first entry is the item at the view position, not necessarily item 0.
            if (!line.has_data()) { continue; }
            res.push_back(line.use_text_frame().get_text() + "@" +
                          std::to_string(line.get_indent_lvl()));
        }
        return res;
    }

    // Sends one button event at a point relative to the line area, bypassing the window. Passing
    // RELEASED as the state makes it a release instead of a press. The message has to return 0
    // even where the click hits nothing.
    void press(int x, int y, MouseMessage::MouseState state = MouseMessage::PRIMARY)
    {
        const Coord2D p(x, y);
        MouseClick    m(Rect(p, p), p, state, MouseMessage::NO_KEY, MouseMessage::RELEASED);
        EXPECT_EQ(tv.use_line_area().send_message(m), 0);
    }

    // A flat list of n leaves under a root, shown in flat mode.
    void set_leaves(int n)
    {
        NodeSPtr root = node("root", true);
        for (int i = 0; i < n; ++i)
        {
            // Each leaf's text is its own list position, so a test can check which item a line
            // shows or a click reached by its text alone.
            root->use_child_list().push_back(node(std::to_string(i).c_str(), false));
        }
        // Flat mode leaves out the root, which keeps list position and leaf number equal; in tree
        // mode the root would take position 0 and shift them by one.
        tv.set_flat_mode(true);
        tv.set_tree(root);
    }
};

TEST(TreeViewNode, NewNodeDefaults)
{
    TreeViewNode n;
    EXPECT_EQ(n.get_text(), "");
    EXPECT_EQ(n.get_color(), 0x808080);
    EXPECT_EQ(n.get_custom_ptr(), nullptr);
    EXPECT_FALSE(n.is_selected());
    EXPECT_FALSE(n.is_expanded());
    EXPECT_TRUE(n.use_child_list().empty());
    TreeViewFlatItem item;
    EXPECT_EQ(item.get_indent_lvl(), 0);
}

TEST(TreeViewNode, RecursiveSettersReachEveryNode)
{
    NodeSPtr                           root = sample_tree();
    std::vector<TreeViewNode*>         all;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(TreeViewNode&)> walk = [&](TreeViewNode& n)
    {
        all.push_back(&n);
        for (NodeSPtr& c : n.use_child_list()) { walk(*c); }
    };
    walk(*root);
    ASSERT_EQ(all.size(), 6u);
    // Selecting all six nodes first gives select_rec(false) something to clear; on new nodes the
    // check would pass without it doing anything.
    for (TreeViewNode* n : all) { n->select(true); }

    root->select_rec(false);
    root->expand_rec(true);
    root->set_color_rec(0x123456);
    for (TreeViewNode* n : all)
    {
        EXPECT_FALSE(n->is_selected()) << n->get_text();
        EXPECT_TRUE(n->is_expanded()) << n->get_text();
        EXPECT_EQ(n->get_color(), 0x123456) << n->get_text();
    }
    // A subtree's call leaves its parent alone.
    root->use_child_list()[1]->select_rec(true);
    EXPECT_FALSE(root->is_selected());
    EXPECT_TRUE(root->use_child_list()[1]->use_child_list()[0]->is_selected());
}

struct FlattenCase
{
    // Becomes the suffix of the test's name, so it must be unique within its table and made of
    // letters and digits only.
    const char*               name;
    // A function rather than a finished tree, so that each run gets nodes of its own and no test
    // sees the folding or selection left by another.
    std::function<NodeSPtr()> make;
    bool                      flat;
    std::vector<std::string>  expected;
};

// Tree mode lists the root and whatever lies below unfolded nodes, with the depth as level. Flat
// mode lists only the childless nodes below the root, at level 0 and whatever the folding; a root
// without children therefore gives one line in tree mode and none in flat mode.
const FlattenCase FLATTEN_CASES[] = {
    {"SampleTreeMode", sample_tree, false, {"root@0", "A@1", "A1@2", "A2@2", "B@1"}},
    {"SampleFlatMode", sample_tree, true, {"A1@0", "A2@0", "B1@0"}},
    {"FoldedRootIsAlone",
     [] { return node("root", false, {node("A", true, {node("A1", false)})}); },
     false,
     {"root@0"}},
    {"ChildlessRootTreeMode", [] { return node("root", true); }, false, {"root@0"}},
    {"ChildlessRootFlatModeIsEmpty", [] { return node("root", true); }, true, {}},
    {"LeafFoldingIgnoredTreeMode",
     [] {
         return node("root", true, {node("open", true), node("shut", false)});
     },
     false,
     {"root@0", "open@1", "shut@1"}},
    {"LeafFoldingIgnoredFlatMode",
     [] {
         return node("root", true, {node("open", true), node("shut", false)});
     },
     true,
     {"open@0", "shut@0"}},
    {"FlatModeIgnoresFolding",
     [] {
         return node("root", false, {node("A", false, {node("A1", false)}), node("B", false)});
     },
     true,
     {"A1@0", "B@0"}},
};

class TreeViewFlatten : public TreeViewFixture, public ::testing::WithParamInterface<FlattenCase>
{
};

TEST_P(TreeViewFlatten, ListsNodesInOrder)
{
    const FlattenCase& c = GetParam();
    tv.set_flat_mode(c.flat);
    tv.set_tree(c.make());
    EXPECT_EQ(shown(), c.expected);
    EXPECT_EQ(tv.get_list_len(), long(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const std::string& e = c.expected[i];
        // The list is also checked through the lookup by position, which works on list positions
        // and not on screen lines.
        EXPECT_EQ(tv.use_node_from_list_pos(long(i)).get_text(), e.substr(0, e.find('@')));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeViewFlatten, ::testing::ValuesIn(FLATTEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewFixture, SizeGivesWholeLinesAndTheRestIgnoresClicks)
{
    set_leaves(20);
    EXPECT_EQ(tv.use_line_area().get_nbr_lines(), 8);
    EXPECT_EQ(tv.get_page_len(), 8);
    for (int y = 96; y < 100; ++y) { press(50, y); }
    press(50, -1);
    EXPECT_TRUE(rec.calls.empty());
    press(50, 95);  // last pixel row of line 7
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].text, "7");
    EXPECT_EQ(rec.calls[0].pos, 7);
}

struct ScrollCase
{
    const char* name;
    int         nbr_items;
    long        unit;
    long        start;
    long        event;
    long        expected;
};

// With 20 items and a page of 8 the last view position is 20 - 8 = 12. A page moves by 8 - 1 = 7
// so that one line stays in sight: 2 goes to 9, while 10 would go to 17 and stops at 12. A step
// moves by the unit: 4 goes to 7 or 1 with a unit of 3.
const ScrollCase SCROLL_CASES[] = {
    {"PageForwardMovesOneLineLessThanAPage", 20, 1, 2, ScrollBar::Event_PAGE_FORWARD, 9},
    {"PageForwardStopsAtTheLastPage", 20, 1, 10, ScrollBar::Event_PAGE_FORWARD, 12},
    {"PageBackStopsAtZero", 20, 1, 3, ScrollBar::Event_PAGE_BACK, 0},
    {"PageBackFromTheEnd", 20, 1, 12, ScrollBar::Event_PAGE_BACK, 5},
    {"StepForwardByTheUnit", 20, 3, 4, ScrollBar::Event_STEP_FORWARD, 7},
    {"StepBackByTheUnit", 20, 3, 4, ScrollBar::Event_STEP_BACK, 1},
    {"StepBackStopsAtZero", 20, 3, 1, ScrollBar::Event_STEP_BACK, 0},
    {"FiveItemsNeverScroll", 5, 1, 0, ScrollBar::Event_PAGE_FORWARD, 0},
};

class TreeViewScroll : public TreeViewFixture, public ::testing::WithParamInterface<ScrollCase>
{
};

TEST_P(TreeViewScroll, EventMovesTheView)
{
    const ScrollCase& c = GetParam();
    // The items must be there before the start position is set, since set_view_pos clamps to the
    // current list.
    set_leaves(c.nbr_items);
    tv.set_unit_len(c.unit);
    tv.set_view_pos(c.start);
    tv.use_scrollbar().send_custom_event(c.event, nullptr);
    EXPECT_EQ(tv.get_view_pos(), c.expected);
    // The slider position is counted in items, not pixels, and must follow the view after the
    // event.
    EXPECT_EQ(tv.use_scrollbar().get_slider_pos(), double(c.expected));
    // The first line shows item view position.
    EXPECT_EQ(shown().front(), std::to_string(c.expected) + "@0");
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeViewScroll, ::testing::ValuesIn(SCROLL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewFixture, ViewPositionIsClampedToTheLastPage)
{
    set_leaves(20);
    EXPECT_EQ(tv.get_max_view_pos(), 12);
    tv.set_view_pos(50);
    EXPECT_EQ(tv.get_view_pos(), 12);
    tv.set_view_pos(-3);
    EXPECT_EQ(tv.get_view_pos(), 0);

    set_leaves(5);
    EXPECT_EQ(tv.get_max_view_pos(), 0);
    // Slider length 8 covers the virtual length 5: the slider fills the track.
    EXPECT_EQ(tv.use_scrollbar().get_slider_pix_len(), 100);
    // Lines past the end are cleared and ignore clicks.
    EXPECT_EQ(shown().size(), 5u);
    press(50, 5 * 12 + 1);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(TreeViewFixture, DragSnapsTheSliderToWholeLines)
{
    set_leaves(20);
    const struct
    {
        double slider;
        long   view;
    } rows[] = {{3.5, 4}, {3.49, 3}, {11.7, 12}, {40.0, 12}, {-2.0, 0}};
    for (const auto& r : rows)
    {
        tv.use_scrollbar().set_slider_pos(r.slider);
        tv.use_scrollbar().send_custom_event(ScrollBar::Event_DRAGGED, nullptr);
        EXPECT_EQ(tv.get_view_pos(), r.view) << r.slider;
        EXPECT_EQ(tv.use_scrollbar().get_slider_pos(), double(r.view)) << r.slider;
    }
}

TEST_F(TreeViewFixture, WheelMovesByUnitSteps)
{
    set_leaves(20);
    const struct
    {
        long  unit;
        long  start;
        float delta;
        long  view;
    } rows[] = {{1, 6, 2.f, 4}, {3, 10, 2.f, 4}, {3, 2, -2.f, 8}, {3, 2, 2.f, 0}};
    for (const auto& r : rows)
    {
        tv.set_unit_len(r.unit);
        tv.set_view_pos(r.start);
        const Coord2D  p(50, 50);
        MouseWheelMove m(Rect(p, p), p, 0.f, r.delta, MouseMessage::NO_KEY);
        EXPECT_EQ(tv.use_line_area().send_message(m), 0);
        EXPECT_EQ(tv.get_view_pos(), r.view) << r.unit << " " << r.delta;
    }
}

struct ClickCase
{
    const char*              name;
    int                      x;
    int                      line;  // in the sample tree: 0 root, 1 A, 2 A1, 3 A2, 4 B
    MouseMessage::MouseState state;
    std::string              expected_call;  // "" for none
    bool                     b_expanded;     // B's state afterwards
};

// B is at level 1, so its folding zone is x = 0 to 11 and x = 12 already belongs to the line.
// Inside the zone only the press acts, while on the text a release is reported too. The root's
// indent is 0, which leaves it no zone, and a leaf's zone works although the leaf has nothing to
// unfold.
const ClickCase CLICK_CASES[] = {
    {"PressInTheIndentTogglesFolding", 5, 4, MouseMessage::PRIMARY, "fold B 4 1", true},
    {"PressAtTheIndentIsALineClick", 12, 4, MouseMessage::PRIMARY, "click B 4", false},
    {"ReleaseInTheIndentDoesNothing", 5, 4, MouseMessage::RELEASED, "", false},
    {"ReleaseOnTheTextIsALineClick", 40, 4, MouseMessage::RELEASED, "click B 4", false},
    {"RootLineHasNoFoldingZone", 0, 0, MouseMessage::PRIMARY, "click root 0", false},
    {"LeafIndentStillTogglesAndTells", 3, 2, MouseMessage::PRIMARY, "fold A1 2 1", false},
};

class TreeViewClick : public TreeViewFixture, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(TreeViewClick, PressOrReleaseOnALine)
{
    const ClickCase& c    = GetParam();
    NodeSPtr         root = sample_tree();
    tv.set_tree(root);
    // Aims at the middle of the line, away from the edges between lines.
    press(c.x, c.line * 12 + 6, c.state);
    std::string got;
    for (const Call& call : rec.calls)
    {
        // All recorded calls are joined into one string, so an unexpected second notification
        // fails the comparison as well.
        got += call.kind + " " + call.text + " " + std::to_string(call.pos);
        if (call.kind == "fold") { got += call.expand ? " 1" : " 0"; }
    }
    EXPECT_EQ(got, c.expected_call);
    EXPECT_EQ(root->use_child_list()[1]->is_expanded(), c.b_expanded);
    if (c.b_expanded) { EXPECT_EQ(tv.get_list_len(), 6); }  // B1 below B
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeViewClick, ::testing::ValuesIn(CLICK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewFixture, ClickIndexCountsFromTheViewPosition)
{
    set_leaves(20);
    tv.set_view_pos(5);
    press(50, 2 * 12);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].text, "7");
    EXPECT_EQ(rec.calls[0].pos, 7);
}

TEST_F(TreeViewFixture, FoldingWithoutListenerStillToggles)
{
    NodeSPtr root = sample_tree();
    tv.set_listener(nullptr);
    tv.set_tree(root);
    press(5, 1 * 12 + 1);  // A folds
    EXPECT_FALSE(root->use_child_list()[0]->is_expanded());
    EXPECT_EQ(shown(), (std::vector<std::string>{"root@0", "A@1", "B@1"}));
    press(40, 1 * 12 + 1);  // a line click reaches nobody
    KeyPressed key;
    EXPECT_EQ(tv.key_pressed(key), 0);
}

TEST_F(TreeViewFixture, KeysGoToTheListener)
{
    rec.key_answer = 7;
    KeyPressed key;
    EXPECT_EQ(tv.key_pressed(key), 7);
    EXPECT_EQ(rec.nbr_keys, 1);
}

TEST_F(TreeViewFixture, ListenerFillsChildrenBeforeUnfolding)
{
    NodeSPtr root = node("root", true, {node("bank", false), node("other", false)});
    tv.set_tree(root);
    rec.on_fold = [&](TreeViewNode& n, bool expand)
    {
        // An ASSERT macro returns from the enclosing function, which is allowed here because the
        // lambda returns void.
        ASSERT_TRUE(expand);
        n.use_child_list().push_back(node("p0", false));
        n.use_child_list().push_back(node("p1", false));
        // Rebuilds the list while the click on that same list is still being handled. The view
        // must find the node again afterwards and unfold it, with the new children listed under
        // it.
        tv.refresh_display(true);
    };
    press(5, 12 + 1);
    EXPECT_TRUE(root->use_child_list()[0]->is_expanded());
    EXPECT_EQ(shown(), (std::vector<std::string>{"root@0", "bank@1", "p0@2", "p1@2", "other@1"}));
    // The icon shows once the node has children.
    EXPECT_TRUE(tv.use_line_area().use_line(1).has_icon());
    EXPECT_TRUE(tv.use_line_area().use_line(1).is_expanded());
    // The root has children and is expanded, yet its line carries no icon.
    EXPECT_FALSE(tv.use_line_area().use_line(0).has_icon());
}

TEST_F(TreeViewFixture, FoldingNearTheEndPullsTheViewUp)
{
    NodeSPtr root = node("root", true);
    NodeSPtr big  = node("big", true);
    for (int i = 0; i < 10; ++i) { big->use_child_list().push_back(node("x", false)); }
    root->use_child_list().push_back(big);
    tv.set_tree(root);  // 12 lines
    // The last position for 12 items and 8 lines, and it puts both root and big above the first
    // visible line.
    tv.set_view_pos(4);
    EXPECT_EQ(tv.get_view_pos(), 4);
    // big is above the view: fold it through the list, as a listener's rebuild would.
    big->expand(false);
    tv.refresh_display(true);
    EXPECT_EQ(tv.get_list_len(), 2);
    // Two items fit on one page, so the old position 4 is past the new limit of 0 and the rebuild
    // has to clamp it.
    EXPECT_EQ(tv.get_view_pos(), 0);
}

TEST_F(TreeViewFixture, IndentIsCappedAtTheAreaWidth)
{
    tv.set_size(Coord2D(30, 100));
    tv.set_tree(node("r", true, {node("a", true, {node("b", true, {node("c", false)})})}));
    const TreeViewIntCtrlLine& line = tv.use_line_area().use_line(3);
    EXPECT_EQ(line.get_indent_lvl(), 3);
    // Level 3 asks for 3 * 12 = 36 pixels but the area is 30 wide, so the indent stops at 30 and
    // the text gets a width of 0 rather than a negative one. Level 2 fits with 24 and leaves 6.
    EXPECT_EQ(line.get_indent_pix(), 30);
    EXPECT_EQ(line.use_text_frame().get_size(), Coord2D(0, 12));
    EXPECT_EQ(tv.use_line_area().use_line(2).get_indent_pix(), 24);
    EXPECT_EQ(tv.use_line_area().use_line(2).use_text_frame().get_size(), Coord2D(6, 12));
}

TEST_F(TreeViewFixture, NullRootShowsTheRedPlaceholder)
{
    tv.set_tree(NodeSPtr());
    EXPECT_EQ(tv.get_list_len(), 1);
    const TreeViewIntCtrlLine& line = tv.use_line_area().use_line(0);
    EXPECT_EQ(line.use_text_frame().get_text(), "*** invalid root directory ***");
    EXPECT_EQ(line.use_text_frame().get_font_color(), 0xFF0000);
    tv.set_flat_mode(true);
    // The placeholder belongs to tree mode. Switching the mode rebuilds the list at once, without
    // another call to set_tree.
    EXPECT_EQ(tv.get_list_len(), 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(TreeViewFixture, RemoveTreeKeepsTheVirtualLength)
{
    set_leaves(20);
    tv.set_view_pos(9);
    // 8 of 20 lines on a 100-pixel track.
    EXPECT_EQ(tv.use_scrollbar().get_slider_pix_len(), 40);
    // Clears the list and the lines but leaves the scroll bar's virtual length at 20, so the
    // slider keeps its 40 pixels until another tree is set.
    tv.remove_tree();
    EXPECT_EQ(tv.get_list_len(), 0);
    EXPECT_EQ(tv.get_view_pos(), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(tv.use_scrollbar().get_slider_pix_len(), 40);
    tv.refresh_display(true);  // no root: nothing to rebuild
    EXPECT_EQ(tv.use_scrollbar().get_slider_pix_len(), 40);
    set_leaves(5);
    EXPECT_EQ(tv.use_scrollbar().get_slider_pix_len(), 100);
}

TEST_F(TreeViewFixture, GroupMembershipAndPlacement)
{
    // The two controls are the line area and the scroll bar, which join and leave a group
    // together.
    EXPECT_EQ(group.get_nbr_controls(), 2);
    EXPECT_EQ(tv.use_line_area().get_group(), &group);
    EXPECT_EQ(tv.use_scrollbar().get_group(), &group);

    tv.set_rel_coord(Coord2D(7, 9));
    tv.set_scrollbar_pos(Coord2D(201, 0));
    EXPECT_EQ(tv.use_line_area().get_rel_coord(), Coord2D(7, 9));
    // The scroll bar's position is relative to the view: 7 + 201 = 208 and 9 + 0 = 9. Moving the
    // view leaves the line area's own box at (0, 0).
    EXPECT_EQ(tv.use_scrollbar().get_rel_coord(), Coord2D(208, 9));
    EXPECT_EQ(tv.use_line_area().get_box(), Rect(0, 0, 200, 100));

    CtrlGroupItem other;
    // Attaching to another group takes the controls out of the old one first, with no explicit
    // removal.
    tv.attach_to_group(other);
    EXPECT_EQ(group.get_nbr_controls(), 0);
    EXPECT_EQ(other.get_nbr_controls(), 2);
    // Takes the controls out but keeps the group remembered, which is why attach_controls can put
    // them back without an argument. remove_from_group also forgets the group.
    tv.remove_controls();
    EXPECT_EQ(other.get_nbr_controls(), 0);
    EXPECT_EQ(tv.get_group(), &other);
    tv.attach_controls();
    EXPECT_EQ(other.get_nbr_controls(), 2);
    // The second group is local to this test and is destroyed before the fixture's view, so the
    // view must let go of it here.
    tv.remove_from_group();
    EXPECT_EQ(other.get_nbr_controls(), 0);
    EXPECT_EQ(tv.get_group(), nullptr);
    tv.attach_controls();  // no group: nothing
    tv.remove_controls();
    EXPECT_EQ(other.get_nbr_controls(), 0);
}

// A line area drawn into a buffer of its own size, over a grey background.
class TreeViewDraw : public TreeViewFixture
{
protected:
    static constexpr uint32_t BKG = 0x303030;

    // Hands over ownership of the buffer; a caller that takes a reference to it must keep the
    // pointer in a variable for as long as it reads pixels.
    std::unique_ptr<TestBuffer> draw()
    {
        auto   buf = std::make_unique<TestBuffer>(Coord2D(200, 100), bgra(0x30, 0x30, 0x30, 0));
        Redraw m(*buf, Rect(0, 0, 200, 100));
        EXPECT_EQ(tv.use_line_area().send_message(m), 0);
        EXPECT_TRUE(buf->guards_intact());
        return buf;
    }
    static uint32_t rgb(TestBuffer& buf, int x, int y)
    {
        // Drops the alpha, so expected values are plain 0xRRGGBB numbers.
        const AlphaRGB p = buf.at(x, y);
        return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    }
};

TEST_F(TreeViewDraw, RefreshWithoutRebuildShowsTheSelection)
{
    NodeSPtr root = sample_tree();
    tv.set_tree(root);
    TreeViewNode& b = *root->use_child_list()[1];
    b.select(true);
    b.set_text("Bx");
    b.use_child_list().push_back(node("late", false));  // not listed: no rebuild
    b.expand(true);
    // Without a rebuild the listed nodes are read again, which brings in the new text and the
    // selection. The list itself stays at five entries, so the added child does not appear
    // although B is now expanded.
    tv.refresh_display(false);
    EXPECT_EQ(tv.get_list_len(), 5);
    EXPECT_TRUE(tv.use_line_area().use_line(4).is_selected());
    EXPECT_EQ(tv.use_line_area().use_line(4).use_text_frame().get_text(), "Bx");

    const auto  buf_uptr = draw();
    TestBuffer& buf      = *buf_uptr;
    // Band colour 0x000080 at alpha 255 on line 4, right of the text; background above.
    EXPECT_EQ(rgb(buf, 150, 4 * 12 + 10), 0x000080u);
    EXPECT_EQ(rgb(buf, 150, 3 * 12 + 10), BKG);
    EXPECT_EQ(rgb(buf, 150, 5 * 12), BKG);
}

TEST_F(TreeViewDraw, BandOpacityFollowsTheColourAlpha)
{
    const struct
    {
        long     color;
        uint32_t expected;
    } rows[] = {{long(0x00FFFFFF), BKG}, {long(0xFF00FF00), 0x00FF00u}};
    for (const auto& r : rows)
    {
        tv.set_text_info(font.font, 12, r.color);
        tv.set_size(Coord2D(200, 100));  // rebuilds the band
        NodeSPtr root = node("root", true);
        root->select(true);
        tv.set_tree(root);
        const auto  buf_uptr = draw();
        TestBuffer& buf      = *buf_uptr;
        for (int y = 0; y < 12; ++y)
        {
            for (int x = 0; x < 200; ++x)
            {
                const uint32_t base = r.expected;
                // The root is at level 0, so its text starts at x = 0 and needs no indent offset.
                // The text is blended over the band, not over the grey background.
                const uint32_t want = BlockFont::covers("root", x, y)
                                          ? over(base, TreeViewNode::DEFAULT_COLOR)
                                          : base;
                ASSERT_EQ(rgb(buf, x, y), want) << x << "," << y << " " << std::hex << r.color;
            }
        }
        EXPECT_EQ(rgb(buf, 100, 12), BKG);
    }
}

TEST_F(TreeViewDraw, ClearedLinesDrawNothing)
{
    tv.set_tree(node("only", false));
    const auto  buf_uptr = draw();
    TestBuffer& buf      = *buf_uptr;
    // Starts below the only used line and runs to row 99, so it covers the seven empty lines and
    // the four rows under them.
    for (int y = 12; y < 100; ++y)
    {
        for (int x = 0; x < 200; ++x) { ASSERT_EQ(rgb(buf, x, y), BKG) << x << "," << y; }
    }
}

// The owner removes a subtree, rebuilds, and everything drawn and clicked afterwards reads only
// live nodes (the address sanitizer build checks the reads).
TEST_F(TreeViewDraw, RemovedSubtreeIsNeverReadAfterTheRebuild)
{
    NodeSPtr root = sample_tree();
    tv.set_tree(root);
    root->use_child_list().erase(root->use_child_list().begin());  // A, A1, A2 released
    tv.refresh_display(true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"root@0", "B@1"}));
    tv.refresh_display(false);
    draw();
    press(40, 12 + 1);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].text, "B");
}

// A listener that answers a folding request with a new tree: the node it was asked about is gone
// from the list, so the tree view leaves it alone and shows the new tree.
TEST_F(TreeViewDraw, ListenerReplacingTheTreeWhileFoldingIsSafe)
{
    tv.set_tree(sample_tree());  // only the tree view holds it
    // Setting the new tree drops the view's hold on the old one while the press on B is still
    // being handled, so B may not be touched once the listener returns.
    rec.on_fold = [&](TreeViewNode&, bool) { tv.set_tree(node("fresh", true, {node("n", true)})); };
    press(5, 4 * 12 + 1);  // B
    EXPECT_EQ(shown(), (std::vector<std::string>{"fresh@0", "n@1"}));
    draw();
}

// A three-level tree in a window: folding icons, a selection band and text, pixel by pixel.
TEST(TreeViewSnapshot, ThreeLevelTreeInAWindow)
{
    constexpr int  W = 96, H = 64, X0 = 4, Y0 = 2, SP = 12, IND = 10;
    constexpr long SEL = long(0xFF404040), FOLDED = 0x2040FF, EXPANDED = 0x20FF40;
    // Takes the red part without a mask, so it suits only colours whose top byte is 0. The
    // selection colour has an opacity byte there and must not go through it.
    const auto     pix = [](long c)
    { return bgra(int(c & 255), int((c >> 8) & 255), int(c >> 16), 255); };

    TestWindow     window{Coord2D(W, H)};
    SolidPic       black{Coord2D(W, H), bgra(0, 0, 0, 0)};
    BackgroundItem bkg;
    bkg.set_picture(black.pic);
    bkg.refresh_coord(Coord2D(0, 0));
    window.set_background_root(bkg);
    CtrlGroupItem root_group;
    window.set_ctrl_group_root(root_group);

    // Icons of 6 x 6 whose top-left lands 8 pixels left of and 3 below the text's top-left.
    SolidPic  folded{Coord2D(6, 6), pix(FOLDED), Coord2D(8, -3)};
    SolidPic  expanded{Coord2D(6, 6), pix(EXPANDED), Coord2D(8, -3)};
    BlockFont font;
    TreeView  tv;
    tv.set_text_info(font.font, SP, SEL);
    tv.set_size(Coord2D(80, 60));
    tv.set_open_pic(folded.pic, expanded.pic, IND);
    tv.set_rel_coord(Coord2D(X0, Y0));
    tv.attach_to_group(root_group);
    root_group.refresh_coord(Coord2D(0, 0));
    ASSERT_EQ(window.open(nullptr), 0);

    // Kept in a variable because the node helper has no argument for selection; the pointer placed
    // in the tree refers to this same node.
    NodeSPtr a1 = node("A1", false, {}, 0xFFFF00);
    a1->select(true);
    tv.set_tree(
        node("ROOT", true,
             {node("A", true, {a1, node("A2", false, {node("A2x", false)}, 0x00FFFF)}, 0xFF8000),
              node("B", false, {node("B1", false)}, 0xFFFFFF)},
             0xFF00FF));
    window.split_redraw(Rect(0, 0, W, H));

    struct LineExp
    {
        std::string txt;
        int         lvl;
        long        color;
        int         icon;  // 0 none, 1 folded, 2 expanded
        bool        sel;
    };
    const LineExp lines[]  = {{"ROOT", 0, 0xFF00FF, 0, false},
                              {"A", 1, 0xFF8000, 2, false},
                              {"A1", 2, 0xFFFF00, 0, true},
                              {"A2", 2, 0x00FFFF, 1, false},
                              {"B", 1, 0xFFFFFF, 1, false}};
    const auto    expected = [&](int x, int y) -> uint32_t
    {
        const int lx = x - X0, ly = y - Y0;
        if (lx < 0 || lx >= 80 || ly < 0 || ly >= 60) { return 0; }
        // The area is 60 high, exactly five lines of 12, so the index stays within 0 to 4 and
        // matches the five entries above.
        const LineExp& l   = lines[ly / SP];
        const int      yy  = ly % SP;
        const int      ind = l.lvl * IND;
        uint32_t       c   = l.sel ? 0x404040u : 0u;
        // The icon starts 8 pixels left of the text. On level 1 the text starts at 10 and the icon
        // covers columns 2 to 7, which leaves two free columns between them.
        const int      ix = lx - (ind - 8), iy = yy - 3;
        if (l.icon != 0 && ix >= 0 && ix < 6 && iy >= 0 && iy < 6)
        {
            c = uint32_t(l.icon == 1 ? FOLDED : EXPANDED);
        }
        // Text goes on last and blends with whatever is below. On the selected line A1, 0xFFFF00
        // over 0x404040 gives 0xFEFE00: 64 + (191 * 255 >> 8) = 254 for red and green, and 64 - 64
        // = 0 for blue.
        if (BlockFont::covers(l.txt, lx - ind, yy)) { c = over(c, l.color); }
        return c;
    };
    EXPECT_TRUE(surface_matches(window.use_surface(), expected, "TreeViewSnapshot"));
    tv.remove_from_group();
}

}  // namespace
}  // namespace pengui::test
