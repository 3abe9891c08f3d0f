/*
 * Follows a menu from its description to the chosen item. Items, delimiters and sub-lists form a
 * tree, MenuMachO turns the tree into numbered pop-up menus, a scripted presenter picks a line,
 * and a choice map leads from that line back to the item and its listener. The early tests cover
 * the tree and the label conversion alone; the fixture tests run whole requests through begin and
 * stop. Answers must be scripted before the menu opens, and the tree must outlive the request,
 * since lists and menu refer to the nodes in place.
 */
#include "WindowFixture.h"

#include "pengui/menu/Menu.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"
#include "pengui/menu/MenuMachO.h"
#include "pengui/menu/MenuRequest.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessMenuPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

using Lines = std::vector<std::string>;

// Counts its calls and answers a chosen value. The on_act hook starts as an empty lambda, so
// do_act can call it without a check.
class CountListener : public MenuListenerInterface
{
public:
    int                   count  = 0;
    int                   answer = 0;
    std::function<void()> on_act = [] {};

protected:
    int do_act() override
    {
        ++count;
        on_act();
        return answer;
    }
};

// The first item of a process has id 1; a fresh process is the only place to see it.
TEST(MenuItemDeathTest, IdsStartAtOneCopiesTakeNewOnesAssignmentKeepsItsOwn)
{
    // In the threadsafe style the child process starts the test program afresh and runs this test
    // alone, so the id counter has not been moved by other tests. A plain fork would inherit its
    // current value.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks made in the child don't reach the parent, so the result travels as the exit code, 0
    // for success. The id of d stays 4 after the assignment from b, while the label is taken over.
    EXPECT_EXIT(
        {
            MenuItem a;
            MenuItem b("b", false, true, false);
            MenuItem c(a);
            MenuItem d;
            d            = b;
            const int ok = (a.get_id() == 1 && b.get_id() == 2 && c.get_id() == 3 &&
                            d.get_id() == 4 && d.get_label() == "b");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MenuItem, CopyAndAssignmentTakeLabelFlagsAndListener)
{
    CountListener l;
    // The flags are, in order, disabled, checkable and checked. Their values are the opposite of a
    // default item's, so a flag that was not copied shows up.
    MenuItem      a("Alpha", true, false, true);
    a.set_visible(false);
    a.set_listener(l);
    // Setting a listener also tells the listener which item it serves. The copies below share that
    // listener.
    EXPECT_EQ(l.use_item(), &a);

    const MenuItem copy(a);
    MenuItem       target;
    const int      target_id = target.get_id();
    target                   = a;
    // The cast gives both pointers one type, which the braced list needs.
    for (const MenuItem* m : {&copy, static_cast<const MenuItem*>(&target)})
    {
        EXPECT_NE(m->get_id(), a.get_id());
        EXPECT_EQ(m->get_label(), "Alpha");
        EXPECT_FALSE(m->is_visible());
        EXPECT_TRUE(m->is_disable());
        EXPECT_FALSE(m->is_checkable());
        EXPECT_TRUE(m->is_checked());
        EXPECT_EQ(m->use_listener(), &l);
    }
    EXPECT_EQ(target.get_id(), target_id);
    EXPECT_GT(copy.get_id(), a.get_id());

    const MenuItem plain;
    EXPECT_TRUE(plain.get_label().empty());
    EXPECT_FALSE(plain.is_disable());
    EXPECT_TRUE(plain.is_checkable());
    EXPECT_FALSE(plain.is_checked());
    EXPECT_EQ(plain.use_listener(), nullptr);
}

// The list stores the addresses of its nodes and doesn't own them, so one node can stand in it
// twice. After the pushes and the insert it holds a, b, sep, a; erasing a leaves b and sep. An
// index out of range reads as null and erases nothing, which is why erase(7) still answers 2.
TEST(MenuList, EditingAnswersTheNewSize)
{
    MenuItem      a;
    MenuItem      b;
    MenuDelimiter sep;
    MenuList      list("Root");
    EXPECT_EQ(list.get_label(), "Root");
    EXPECT_EQ(list.push_back(a), 1);
    EXPECT_EQ(list.push_back(sep), 2);
    EXPECT_EQ(list.push_back(a), 3);
    EXPECT_EQ(list.insert(b, 1), 4);
    EXPECT_EQ(list.use_node(1), &b);
    EXPECT_EQ(list.use_node(4), nullptr);
    EXPECT_EQ(list.use_node(-1), nullptr);

    // A node pushed twice leaves with both entries.
    EXPECT_EQ(list.erase(static_cast<MenuNodeInterface&>(a)), 2);
    EXPECT_EQ(list.use_node(0), &b);
    EXPECT_EQ(list.use_node(1), &sep);
    EXPECT_EQ(list.erase(7), 2);
    EXPECT_EQ(list.erase(0), 1);
    EXPECT_EQ(list.use_node(0), &sep);
    list.clear();
    EXPECT_EQ(list.get_size(), 0);
    EXPECT_FALSE(list.is_checked());
    list.set_check(true);
    EXPECT_TRUE(list.is_checked());
}

// The tree is root { sub1 { mid, sub2 { deep } }, top }, so deep is found two lists down, before
// top is reached.
TEST(Menu, FindItemSearchesSubListsInNodeOrder)
{
    MenuItem top;
    MenuItem mid;
    MenuItem deep;
    MenuList root;
    MenuList sub1("Sub 1");
    MenuList sub2("Sub 2");
    sub2.push_back(deep);
    sub1.push_back(mid);
    sub1.push_back(sub2);
    root.push_back(sub1);
    root.push_back(top);

    EXPECT_EQ(Menu::find_item(root, deep.get_id()), &deep);
    EXPECT_EQ(Menu::find_item(root, mid.get_id()), &mid);
    EXPECT_EQ(Menu::find_item(root, top.get_id()), &top);
    // Ids start at 1, so 0 matches no item.
    EXPECT_EQ(Menu::find_item(root, 0), nullptr);
    // Invisible items are still found: the choice map only holds shown ones.
    deep.set_visible(false);
    EXPECT_EQ(Menu::find_item(root, deep.get_id()), &deep);
}

// The output is a Pascal string: byte 0 holds the length and the text follows. Characters with a
// meaning of their own in Mac menu strings, such as the slash and the opening bracket, are
// replaced one for one, so 21 characters in give 21 bytes out.
TEST(MenuMachO, ConvertsTheLabelByteForByte)
{
    unsigned char out[MenuMachO::MENU_STR_SIZE]{};
    MenuMachO::convert_to_menu_str(out, "Load/Save (A-B); x<y!");
    const std::vector<unsigned char> expected{'L',  'o',  'a',  'd',  0xDA, 'S',  'a',
                                              'v',  'e',  0x20, 0x5B, 'A',  0xD1, 'B',
                                              0x5D, 0x3A, 0x20, 'x',  0xDC, 'y',  0x7C};
    ASSERT_EQ(out[0], expected.size());
    EXPECT_EQ(std::vector<unsigned char>(out + 1, out + 1 + out[0]), expected);

    MenuMachO::convert_to_menu_str(out, "a\nb\rc^");
    // Both line breaks turn into spaces and the caret into byte 6; the leading 6 is the length.
    EXPECT_EQ(std::vector<unsigned char>(out, out + 7),
              (std::vector<unsigned char>{6, 'a', 0x20, 'b', 0x20, 'c', 0x06}));

    // Every other byte passes unchanged, and a long label is cut to 255.
    std::string all;
    // Builds 300 characters whose codes run from 0 to 255 and then start over. The cut at 255
    // leaves codes 0 to 254, so character k sits at out[k + 1].
    for (int c = 0; c < 300; ++c) { all.push_back(char(c & 0xFF)); }
    MenuMachO::convert_to_menu_str(out, all);
    ASSERT_EQ(out[0], 255);
    const std::string mapped = "\n\r!()-/;<^";
    for (int k = 0; k < 255; ++k)
    {
        if (mapped.find(char(k)) == std::string::npos) { EXPECT_EQ(out[k + 1], k) << k; }
    }
}

// A window with its pop-up menu over the headless back end.
class MenuFixture : public ::testing::Test
{
protected:
    // Declared first because the menu is built from the window and this back end, and members are
    // constructed in declaration order.
    HeadlessBackend        backend;
    TestWindow             window{Coord2D(300, 200)};
    MenuMachO              menu{window, backend};
    HeadlessMenuPresenter& presenter = backend.use_headless_menu_presenter();

    // Runs one complete request: begin returns after the presenter has answered and the listener
    // has run. The menu keeps referring to the list afterwards, so callers keep it alive until
    // stop.
    int pop_up(MenuList& list, const Coord2D& pos = Coord2D(0, 0))
    {
        MenuRequest req(list, pos);
        return menu.begin(req);
    }
    // Gives the lines of the menu shown last, or an empty list if none was shown.
    Lines shown_lines() const
    {
        return presenter.get_shown().empty() ? Lines{} : presenter.get_shown().back().line_arr;
    }
};

TEST_F(MenuFixture, InvisibleNodeTakesNoLineNumber)
{
    CountListener la;
    CountListener lc;
    MenuItem      a("A", false, true, false);
    MenuItem      b("B", false, true, false);
    MenuItem      c("C", false, true, false);
    a.set_listener(la);
    c.set_listener(lc);
    b.set_visible(false);
    MenuList list;
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);

    presenter.choose_lines({2});
    ASSERT_EQ(pop_up(list), 0);
    EXPECT_EQ(shown_lines(), (Lines{"A", "C"}));
    const PopupMenu* root_ptr = menu.use_root_menu();
    ASSERT_NE(root_ptr, nullptr);
    EXPECT_EQ(root_ptr->get_id(), 2);
    EXPECT_EQ(menu.get_choice_map(),
              (MenuMachO::ChoiceMap{{(2L << 16) | 1, a.get_id()}, {(2L << 16) | 2, c.get_id()}}));
    EXPECT_EQ(la.count, 0);
    EXPECT_EQ(lc.count, 1);
    EXPECT_EQ(menu.stop(), 0);
}

TEST_F(MenuFixture, ShowsMarksSeparatorsTitlesAndSubMenus)
{
    MenuItem      plain("Plain", false, true, false);
    MenuItem      locked("Locked", true, true, true);
    MenuItem      inner("Inner", false, true, true);
    MenuItem      deeper("Deeper", false, true, false);
    MenuDelimiter sep;
    MenuDelimiter title("MIDI");
    MenuList      sub("Sub");
    MenuList      sub2("Sub 2");
    sub2.push_back(deeper);
    sub.push_back(inner);
    sub.push_back(sub2);
    MenuList list;
    // The nodes have different types, so they are gathered as pointers to their common interface
    // before being pushed in display order.
    for (MenuNodeInterface* n :
         std::vector<MenuNodeInterface*>{&title, &plain, &locked, &sep, &sub})
    {
        list.push_back(*n);
    }
    ASSERT_EQ(pop_up(list), 0);
    // The presenter writes titles between equal signs, a check mark as [x], a disabled line with
    // (off) and a sub-menu with an arrow. The lines of a sub-menu follow it, two spaces further in
    // per level.
    EXPECT_EQ(shown_lines(), (Lines{"== MIDI ==", "Plain", "[x] Locked (off)", "----", "Sub >",
                                    "  [x] Inner", "  Sub 2 >", "    Deeper"}));

    // Sub-menus are built before the line that opens them and take the next ids.
    const PopupMenu& root = *menu.use_root_menu();
    EXPECT_EQ(root.get_id(), 2);
    EXPECT_EQ(root.get_sub_menu_id(5), 3);
    EXPECT_EQ(backend.use_menu_presenter().get_menu_handle(3)->get_sub_menu_id(2), 4);
    EXPECT_EQ(menu.get_nbr_sub_menus(), 2);
    EXPECT_FALSE(root.use_line(1)->enabled);
    EXPECT_EQ(root.use_line(1)->type, PopupMenu::LineType::TITLE);
    EXPECT_EQ(root.use_line(4)->type, PopupMenu::LineType::SEPARATOR);
    EXPECT_EQ(root.use_line(3)->mark, PopupMenu::MARK_CHECK);
    EXPECT_EQ(root.use_line(5)->cmd, PopupMenu::CMD_HIERARCHICAL);
    menu.stop();
}

TEST_F(MenuFixture, LabelsAreShownAsTheyAreAndCutTo255)
{
    MenuItem a("Load/Save (A-B); x<y!", false, true, false);
    MenuItem b(std::string(300, 'w').c_str(), false, true, false);
    MenuList list;
    list.push_back(a);
    list.push_back(b);
    pop_up(list);
    // The user sees the label's own characters, not the replacement bytes that convert_to_menu_str
    // writes for them. Of the 300 letters, 255 remain.
    EXPECT_EQ(shown_lines(), (Lines{"Load/Save (A-B); x<y!", std::string(255, 'w')}));
    menu.stop();
}

struct ChoiceCase
{
    const char*              name;
    std::vector<std::string> path;               // chosen by labels when not empty
    std::vector<int>         lines;              // otherwise by line numbers
    int                      expected_listener;  // index, -1 for none
};

class MenuChoice : public MenuFixture, public ::testing::WithParamInterface<ChoiceCase>
{
};

// Root: "Go", "Locked" (checked, disabled), separator, "More" > { "Deep" > { "Bottom" } },
// "Mute" (no listener).
TEST_P(MenuChoice, RunsTheListenerOfTheChosenLineOnly)
{
    // Three listeners sit on Go, Locked and Bottom, in that order, and expected_listener is an
    // index into them. Mute has none.
    const ChoiceCase& c = GetParam();
    CountListener     l[3];
    MenuItem          go("Go", false, true, false);
    MenuItem          locked("Locked", true, true, true);
    MenuItem          bottom("Bottom", false, true, false);
    MenuItem          mute("Mute", false, true, false);
    MenuDelimiter     sep;
    MenuList          more("More");
    MenuList          deep("Deep");
    go.set_listener(l[0]);
    locked.set_listener(l[1]);
    bottom.set_listener(l[2]);
    deep.push_back(bottom);
    more.push_back(deep);
    MenuList list;
    for (MenuNodeInterface* n : std::vector<MenuNodeInterface*>{&go, &locked, &sep, &more, &mute})
    {
        list.push_back(*n);
    }

    // The label path is used if there is one, else the line numbers. With both empty nothing is
    // scripted, and the menu must close without a choice.
    if (!c.path.empty()) { presenter.choose_path(c.path); }
    else if (!c.lines.empty()) { presenter.choose_lines(c.lines); }
    bool ran_inside = false;
    for (auto& x : l)
    {
        // The answer 7 must not leak out: begin reports 0 for success whatever the listener
        // returned.
        x.answer = 7;
        x.on_act = [&] { ran_inside = true; };
    }
    EXPECT_EQ(pop_up(list), 0);
    EXPECT_EQ(presenter.get_nbr_answers_left(), 0);
    for (int k = 0; k < 3; ++k) { EXPECT_EQ(l[k].count, (k == c.expected_listener) ? 1 : 0) << k; }
    // The listener has run before begin returned.
    EXPECT_EQ(ran_inside, c.expected_listener >= 0);
    EXPECT_EQ(menu.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MenuChoice,
    ::testing::Values(ChoiceCase{"ByLabel", {"Go"}, {}, 0},
                      ChoiceCase{"TwoSubMenusDeep", {"More", "Deep", "Bottom"}, {}, 2},
                      ChoiceCase{"TwoSubMenusDeepByLine", {}, {4, 1, 1}, 2},
                      ChoiceCase{"CheckedDisabledItem", {"Locked"}, {}, -1},
                      ChoiceCase{"Separator", {}, {3}, -1},
                      ChoiceCase{"SubMenuLineItself", {"More"}, {}, -1},
                      ChoiceCase{"ItemWithoutListener", {"Mute"}, {}, -1},
                      ChoiceCase{"UnknownLabel", {"Nowhere"}, {}, -1},
                      ChoiceCase{"LineOutOfRange", {}, {9}, -1},
                      ChoiceCase{"NoScriptedAnswer", {}, {}, -1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// run shows a menu that was already built and passes the listener's answer on, so it needs
// set_menu_data and create_menu first and answers -1 without them. begin does those steps itself.
// A dismissed menu gives 0 and runs no listener, so the final count of 2 comes from one choice
// through run and one through begin.
TEST_F(MenuFixture, RunAnswersTheListenerAndBeginAnswersZero)
{
    CountListener l;
    l.answer = 42;
    MenuItem a("A", false, true, false);
    a.set_listener(l);
    MenuList list;
    list.push_back(a);

    Coord2D pos(10, 10);
    EXPECT_EQ(menu.run(pos), -1);  // no root yet
    menu.set_menu_data(list);
    ASSERT_NE(menu.create_menu(list), nullptr);
    presenter.choose_path({"A"});
    EXPECT_EQ(menu.run(pos), 42);
    presenter.dismiss_next();
    EXPECT_EQ(menu.run(pos), 0);
    menu.stop();

    presenter.choose_path({"A"});
    EXPECT_EQ(pop_up(list), 0);
    EXPECT_EQ(l.count, 2);
    menu.stop();
}

// The pointer, the offset in the request and the screen height decide where the menu must open.
struct PlaceCase
{
    const char* name;
    Coord2D     mouse;
    Coord2D     request_pos;
    int         screen_h;
    Coord2D     expected;
};

class MenuPlacement : public MenuFixture, public ::testing::WithParamInterface<PlaceCase>
{
};

// Three lines: 2 x 4 + 3 x 18 = 62 pixels high.
TEST_P(MenuPlacement, OpensAtThePointerAndEndsOnTheScreen)
{
    const PlaceCase& c = GetParam();
    MenuItem         a[3];
    MenuList         list;
    for (auto& item : a) { list.push_back(item); }
    // Pointer and screen size are read when the menu opens, so they are set before the request.
    backend.set_mouse_pos(c.mouse);
    backend.set_screen_size(Coord2D(1000, c.screen_h));
    ASSERT_EQ(pop_up(list, c.request_pos), 0);
    ASSERT_EQ(presenter.get_menu_height(*menu.use_root_menu()), 62);
    ASSERT_EQ(presenter.get_shown().size(), 1u);
    EXPECT_EQ(presenter.get_shown()[0].pos, c.expected);
    // The menu's own position is the plain sum; the shift and the limit at the bottom of the
    // screen apply just to where it is shown.
    EXPECT_EQ(menu.get_pos(), c.mouse + c.request_pos);
    menu.stop();
}

// The menu opens 5 pixels left of and above the sum of pointer and request position: 100 + 10 - 5
// = 105 and 100 + 20 - 5 = 115. Its top may not go below the screen height minus 62, which is 738
// for 800 and 138 for 200. JustFits lands on 743 - 5 = 738 without being moved, while 790 - 5 =
// 785 is pulled up to it.
INSTANTIATE_TEST_SUITE_P(
    Screens, MenuPlacement,
    ::testing::Values(PlaceCase{"AtThePointer", {100, 100}, {0, 0}, 800, {95, 95}},
                      PlaceCase{"RequestPositionAdded", {100, 100}, {10, 20}, 800, {105, 115}},
                      PlaceCase{"JustFits", {100, 743}, {0, 0}, 800, {95, 738}},
                      PlaceCase{"NearTheBottomOpensHigher", {100, 790}, {0, 0}, 800, {95, 738}},
                      PlaceCase{"SmallScreen", {40, 190}, {0, 0}, 200, {35, 138}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// The request inserts two menus, the root and its sub-menu. stop must take out both, along with
// the choice map, whose entries would otherwise point lines of a later menu at old items.
TEST_F(MenuFixture, StopLeavesNothingOfTheRequestBehind)
{
    MenuItem a;
    MenuItem b;
    MenuList sub("Sub");
    sub.push_back(b);
    MenuList list;
    list.push_back(a);
    list.push_back(sub);
    ASSERT_EQ(pop_up(list), 0);
    const MenuPresenterInterface& p = backend.use_menu_presenter();
    EXPECT_EQ(p.get_nbr_inserted_menus(), 2);
    EXPECT_EQ(menu.use_menu_data(), &list);

    EXPECT_EQ(menu.stop(), 0);
    EXPECT_EQ(p.get_nbr_inserted_menus(), 0);
    EXPECT_EQ(menu.use_root_menu(), nullptr);
    EXPECT_EQ(menu.get_nbr_sub_menus(), 0);
    EXPECT_TRUE(menu.get_choice_map().empty());

    // The next request starts its ids over.
    ASSERT_EQ(pop_up(list), 0);
    EXPECT_EQ(menu.use_root_menu()->get_id(), 2);
    menu.stop();
}

TEST_F(MenuFixture, IdsSkipMenusOfOtherWindowsStillShown)
{
    TestWindow other_window(Coord2D(10, 10));
    MenuItem   a;
    MenuList   sub("Sub");
    sub.push_back(a);
    MenuList list;
    list.push_back(sub);
    {
        // Lives in an inner scope and is not stopped, so ids 2 and 3 stay taken while the second
        // menu opens and so gets 4 and 5. The destructor at the end of the scope has to remove
        // them.
        MenuMachO   other(other_window, backend);
        MenuRequest req(list, Coord2D());
        ASSERT_EQ(other.begin(req), 0);  // ids 2 and 3, not yet stopped
        ASSERT_EQ(pop_up(list), 0);
        EXPECT_EQ(menu.use_root_menu()->get_id(), 4);
        EXPECT_EQ(menu.use_root_menu()->get_sub_menu_id(1), 5);
        menu.stop();
    }
    // A menu object that goes away takes its menus out of the back end's list.
    EXPECT_EQ(backend.use_menu_presenter().get_nbr_inserted_menus(), 0);
}

TEST_F(MenuFixture, IdsAbove255OnlyCountOn)
{
    // The menus are held by pointer so that their addresses stay the same while the vector grows;
    // the presenter is given references to them.
    std::vector<std::unique_ptr<PopupMenu>> taken;
    for (int id = 2; id <= 255; ++id)
    {
        taken.push_back(std::make_unique<PopupMenu>(id));
        presenter.insert_menu(*taken.back());
    }
    // With each id from 2 to 255 in use, the search for a free one gives up and simply counts,
    // answering 2 and then 3 although both are taken.
    EXPECT_EQ(menu.get_unique_menu_id(), 2);
    EXPECT_EQ(menu.get_unique_menu_id(), 3);
    // Taken out of the presenter before the vector destroys the menus it was given.
    for (int id = 2; id <= 255; ++id) { presenter.delete_menu(id); }
}

// The request needs three menus: the root, Sub and Sub 2. Limits 0, 1 and 2 therefore each stop
// the build at a different depth, and begin must answer -1 and undo what was already inserted.
TEST_F(MenuFixture, BackEndThatCannotBuildTheMenuMakesBeginFail)
{
    CountListener l;
    MenuItem      a;
    MenuItem      b;
    a.set_listener(l);
    MenuList sub2("Sub 2");
    sub2.push_back(b);
    MenuList sub("Sub");
    sub.push_back(sub2);
    MenuList list;
    list.push_back(a);
    list.push_back(sub);

    for (int limit : {0, 1, 2})
    {
        // The root, or one of its sub-menus, cannot be made; nothing half built stays.
        presenter.set_menu_limit(limit);
        EXPECT_EQ(pop_up(list), -1) << limit;
        EXPECT_EQ(backend.use_menu_presenter().get_nbr_inserted_menus(), 0);
        EXPECT_EQ(menu.use_root_menu(), nullptr);
        EXPECT_EQ(menu.get_nbr_sub_menus(), 0);
        EXPECT_TRUE(menu.get_choice_map().empty());
        EXPECT_TRUE(presenter.get_shown().empty());
        EXPECT_EQ(l.count, 0);
    }
    // A limit of -1 lifts the restriction. The same menu object then works normally, which shows
    // that the failed attempts left no state behind that gets in the way.
    presenter.set_menu_limit(-1);
    presenter.choose_lines({1});
    EXPECT_EQ(pop_up(list), 0);
    EXPECT_EQ(l.count, 1);
    menu.stop();
}

}  // namespace
}  // namespace pengui::test
