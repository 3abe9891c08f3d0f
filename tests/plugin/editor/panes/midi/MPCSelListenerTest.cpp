// The parameter selector of the MIDI-mapping pane: which parameters it lists, the flat list and
// the tree of names, check marks, and what a choice selects.
#include "MpcPaneRig.h"

#include "editor/panes/midi/MPCSelListener.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test::mpc_sel_listener_test
{
namespace
{

using Lines = std::vector<std::string>;

// Parameter 5 takes no MIDI modulation; 1 and 3 have a source.
const std::vector<std::string> small_name_arr{"Osc Balance", "Osc Spread",    "Osc Sub Gain",
                                              "Noise Gain",  "Noise Balance", "Polyphony"};

// Says true for 6 and -1 as well, so the out-of-range checks of the listing test do not pass
// merely thanks to this predicate.
bool small_is_midi(int i) { return i != 5; }

// A selector wired to a button in the rig's window. The rig is declared first, so it is built
// before the selector that is initialised with its manager and hub, and destroyed after it.
struct SelectorRig
{
    MpcPaneRig     r;
    PanelCtrl      button;
    MPCSelListener selector;

    SelectorRig(const std::vector<std::string>& name_arr, bool (*is_midi)(int),
                MPCSelListener::Type            type)
        : r(name_arr, is_midi), selector(type)
    {
        // Each MIDI parameter gets its group before a menu is built: a listed parameter without
        // one makes the selector throw.
        for (int i = 0; i < int(name_arr.size()); ++i)
        {
            if (is_midi(i)) { r.add_group(i); }
        }
        selector.init(r._dsp.use_mpc_mgr(), r._hub);
        button.set_listener(&selector);
        r.place(button);
    }

    // A source of -1 takes the parameter's source away again.
    void  connect(int i, int src) { r._dsp.use_mpc_mgr().set_param_src(i, src); }
    // Opens the menu the way a user does, through the button's listener. A path given to
    // choose_path() beforehand is played during this opening. The count check matters because
    // last_menu() would otherwise return the lines of an earlier menu if the event had opened
    // nothing.
    Lines open()
    {
        const int nbr = r.nbr_menus_shown();
        button.send_custom_event(0, nullptr);
        EXPECT_EQ(r.nbr_menus_shown(), nbr + 1);
        return r.last_menu();
    }
    // Selecting a group makes it the hub's current manager, so a choice is verified by comparing
    // this pointer with the address of the expected group.
    mppi::NumParamMgrInterface2* current() const { return r._hub.use_current_mgr_ptr(); }
    // Throws std::out_of_range for a parameter that takes no MIDI modulation, such as 5 in the
    // small list, as it has no group.
    mppi::MCGroupMgr&            group(int i) { return r._group_map.at(i)->_group; }
};

struct ListingCase
{
    MPCSelListener::Type type;
    std::vector<bool>    listed_arr;  // parameters 0 to 5
    const char*          title_0;
    Lines                flat_arr;  // entries of the flat list after the title
};

// The expectations hold with sources on parameters 1 and 3 only. Type 0 lists five parameters yet
// its flat list has nothing but an error title, so listing and flat-menu building are checked
// apart from each other.
const ListingCase listing_case_arr[] = {
    {0, {true, true, true, true, true, false}, "!!! Run-time error !!! Unknown mode", {}},
    {1,
     {false, true, false, true, false, false},
     "Used params",
     {"Osc Spread\t[Modulation Wheel]", "Noise Gain\t[Pitch Wheel]"}},
    {2,
     {true, false, true, false, true, false},
     "Free params",
     {"Osc Balance", "Osc Sub Gain", "Noise Balance"}},
    {7, {false, false, false, false, false, false}, "!!! Run-time error !!! Unknown mode", {}},
};

class SelectorListing : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(SelectorListing, ListsByTypeUnderItsTitle)
{
    const ListingCase& c = GetParam();
    SelectorRig        s(small_name_arr, small_is_midi, c.type);
    s.connect(1, 6);
    s.connect(3, 20);
    int nbr_listed = 0;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(s.selector.is_param_to_be_listed(i), c.listed_arr[size_t(i)]) << i;
        // The selector's count follows its type in spite of its name: for type 2 it is 3, the free
        // parameters, although only two have a source.
        nbr_listed += c.listed_arr[size_t(i)] ? 1 : 0;
    }
    EXPECT_FALSE(s.selector.is_param_to_be_listed(6));
    EXPECT_FALSE(s.selector.is_param_to_be_listed(-1));
    EXPECT_EQ(s.selector.count_used_param(), nbr_listed);

    // Called directly to get the flat list for each type; opening through the button may show the
    // tree instead.
    s.selector.build_menu();
    // Entry 0 has the form a shown menu gives a title and serves here for the size only. The node
    // itself holds the bare title, which is compared separately after the loop.
    Lines expected{std::string("== ") + c.title_0 + " =="};
    expected.insert(expected.end(), c.flat_arr.begin(), c.flat_arr.end());
    pengui::MenuList& menu = s.selector.use_menu();
    ASSERT_EQ(menu.get_size(), int(expected.size()));
    // The title has no bundle: type 2 gives four menu nodes but three bundles.
    EXPECT_EQ(s.selector.use_bundle_list().size(), c.flat_arr.size());
    for (size_t k = 1; k < expected.size(); ++k)
    {
        EXPECT_EQ(menu.use_node(int(k))->get_label(), expected[k]);
    }
    EXPECT_EQ(menu.use_node(0)->get_label(), c.title_0);
}

// Cases are named by position, not by type value: the case of type 7 is "Type3".
INSTANTIATE_TEST_SUITE_P(Types, SelectorListing, ::testing::ValuesIn(listing_case_arr),
                         [](const auto& info) { return "Type" + std::to_string(info.index); });

TEST(MPCSelListener, FlatListChecksTheShownPanelAndSelectsTheChosenOne)
{
    SelectorRig s(small_name_arr, small_is_midi, MPCSelListener::Type_CONNECTED);
    s.connect(1, 6);
    s.connect(3, 20);
    // Selected before the first opening, so that exactly one entry has a mark to show.
    s.group(3).select();
    const Lines shown = s.open();
    EXPECT_EQ(shown, (Lines{"== Used params ==", "Osc Spread\t[Modulation Wheel]",
                            "[x] Noise Gain\t[Pitch Wheel]"}));

    // The choice is scripted first and takes effect in the next open(). The path uses the plain
    // label, without any "[x] ".
    s.r.menus().choose_path({"Osc Spread\t[Modulation Wheel]"});
    s.open();
    EXPECT_EQ(s.current(), &s.group(1));
    // This opening has no scripted choice; it shows that the mark has moved from parameter 3 to
    // parameter 1, the first line after the title.
    EXPECT_EQ(s.open()[1], "[x] Osc Spread\t[Modulation Wheel]");
}

TEST(MPCSelListener, OtherTypesShowTheTreeOfListedNamesOnly)
{
    SelectorRig s(small_name_arr, small_is_midi, MPCSelListener::Type_ALL);
    s.group(2).select();
    // "Sub Gain" stays one entry because no other name starts with "Osc Sub". Polyphony is missing
    // as it takes no MIDI modulation.
    EXPECT_EQ(s.open(), (Lines{"Osc >", "  Balance", "  Spread", "  [x] Sub Gain", "Noise >",
                               "  Gain", "  Balance"}));
    // Both folders have a "Balance"; the folder in the path decides between parameter 4 here and
    // parameter 0 under "Osc".
    s.r.menus().choose_path({"Noise", "Balance"});
    s.open();
    EXPECT_EQ(s.current(), &s.group(4));

    // Free parameters only: a folder whose parameters all have a source is left out.
    SelectorRig f(small_name_arr, small_is_midi, MPCSelListener::Type_FREE);
    f.connect(3, 2);
    // Source 0 is a real source. If it were taken for "none", "Noise" would still appear with
    // "Balance" in it.
    f.connect(4, 0);
    EXPECT_EQ(f.open(), (Lines{"Osc >", "  Balance", "  Spread", "  Sub Gain"}));
}

TEST(MPCSelListener, NothingListedPopsUpAnEmptyMenu)
{
    SelectorRig s(small_name_arr, small_is_midi, 7);
    // A menu is still shown, as open() checks the count, but it has no lines.
    EXPECT_EQ(s.open(), Lines{});
    EXPECT_FALSE(s.selector.build_menu_tree());
}

TEST(MPCSelListener, NameTreeHoldsEveryParameterOnce)
{
    // With no source connected, this type lists nothing; the name tree is nevertheless complete,
    // since it is built from all names and filtered only when a menu is made.
    SelectorRig              s(small_name_arr, small_is_midi, 1);
    // The reference is taken before the rebuild and read after it, so build_param_tree() has to
    // refill this same root node.
    const NameTreeMakerNode& root = s.selector.use_name_tree();
    ASSERT_EQ(root.use_child_list().size(), 3u);
    EXPECT_EQ(root.use_child_list()[2]->get_name(), "Polyphony");
    s.selector.build_param_tree();  // again: starts over
    EXPECT_EQ(root.use_child_list().size(), 3u);
    EXPECT_EQ(s.selector.use_mpc_mgr(), &s.r._dsp.use_mpc_mgr());
    EXPECT_EQ(s.selector.use_master_mgr(), &s.r._hub);
}

TEST(MPCSelListener, ListedParameterWithoutItsGroupIsAFault)
{
    // SelectorRig would create the groups, so the bare rig is used: all five MIDI parameters are
    // free and therefore listed, but none has a group to select.
    MpcPaneRig     r(small_name_arr, small_is_midi);
    MPCSelListener selector(MPCSelListener::Type_FREE);
    selector.init(r._dsp.use_mpc_mgr(), r._hub);
    EXPECT_THROW(selector.build_menu(), std::bad_cast);
}

// Sixty MIDI parameters "Ctrl 0" to "Ctrl 59", all in one folder of the tree.
std::vector<std::string> ctrl_names()
{
    std::vector<std::string> name_arr;
    for (int i = 0; i < 60; ++i) { name_arr.push_back("Ctrl " + std::to_string(i)); }
    return name_arr;
}

bool all_midi(int) { return true; }

TEST(MPCSelListener, FlatListUpToFiftyUsedParametersTreeBeyond)
{
    SelectorRig s(ctrl_names(), all_midi, MPCSelListener::Type_CONNECTED);
    // Fifty is the largest count still shown flat: the title and 50 entries make 51 lines, with
    // parameter i on line i + 1.
    for (int i = 0; i < 50; ++i) { s.connect(i, 7); }
    s.group(12).select();
    const Lines flat = s.open();
    ASSERT_EQ(flat.size(), 51u);
    EXPECT_EQ(flat[0], "== Used params ==");
    EXPECT_EQ(flat[1], "Ctrl 0\t[Breath (cc 2)]");
    EXPECT_EQ(flat[13], "[x] Ctrl 12\t[Breath (cc 2)]");

    // The 51st used parameter switches to the tree. The folder line stands where the title was, so
    // parameter i is again on line i + 1, now without its source.
    s.connect(50, 7);
    const Lines tree = s.open();
    ASSERT_EQ(tree.size(), 52u);
    EXPECT_EQ(tree[0], "Ctrl >");
    EXPECT_EQ(tree[1], "  0");
    EXPECT_EQ(tree[13], "  [x] 12");
    EXPECT_EQ(tree[51], "  50");
    EXPECT_EQ(s.selector.use_bundle_list().size(), 53u);  // root, folder, 51 entries
}

// Each opening drops the entries and listeners of the menu before: choices made after several
// rebuilds, flat and tree in turn, must reach live listeners (run under AddressSanitizer).
TEST(MPCSelListener, EntriesLiveUntilTheNextMenuIsBuilt)
{
    SelectorRig s(ctrl_names(), all_midi, MPCSelListener::Type_CONNECTED);
    // Starts one above the flat limit, so that removing or restoring a single source switches
    // between the two menus.
    for (int i = 0; i < 51; ++i) { s.connect(i, 7); }
    for (int round = 0; round < 4; ++round)
    {
        const int pick = 10 + round;
        s.r.menus().choose_path({"Ctrl", std::to_string(pick)});
        s.open();
        EXPECT_EQ(s.current(), &s.group(pick));
        s.connect(50 - round, -1);  // fewer than 51: the flat list
        // Picks 30 to 33 in the flat list, clear of parameters 47 to 50 whose source is removed in
        // turn.
        s.r.menus().choose_path({"Ctrl " + std::to_string(pick + 20) + "\t[Breath (cc 2)]"});
        s.open();
        EXPECT_EQ(s.current(), &s.group(pick + 20));
        // Back to 51 used parameters, so the next round opens with the tree.
        s.connect(50 - round, 7);
    }
    s.selector.build_menu_tree();
    s.selector.build_menu();
    // The title and 51 entries: build_menu() itself has no limit of fifty, which applies only when
    // the button opens the menu.
    EXPECT_EQ(s.selector.use_menu().get_size(), 52);
}

}  // namespace
}  // namespace tvx::test::mpc_sel_listener_test
