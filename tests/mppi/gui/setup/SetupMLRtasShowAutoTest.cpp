/*
 * Checks the line that shows automated parameters, whose choice lives in three places: the
 * preference key, the check in the menu and the top layer of the rig's four controls. A pop-up
 * with the host's group shown reads the key, rewrites it in its normal spelling and applies it to
 * the controls. Choosing the line flips all three, and update_gui applies the key without a menu.
 * The group is hidden at first, so tests of the visible line call show_rtas_menu before the
 * pop-up.
 */
#include "mppi/gui/setup/SetupMLRtasShowAuto.h"

#include "SetupMenuRig.h"

#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using tvx::test::SetupMenuRig;

constexpr char PATH_0[] = "Vantrel/TessaronVX";
constexpr char KEY_0[]  = "RTAS show automation";
constexpr char LINE_0[] = "Show automated parameters";

std::string get_key()
{
    std::string val;
    if (sys::PersistentKeyList(PATH_0, true).get_key(KEY_0, val) != 0) { return "(none)"; }
    return val;
}

void set_key(const std::string& val)
{
    ASSERT_EQ(sys::PersistentKeyList(PATH_0, true).set_key(KEY_0, val), 0);
}

// The line as the pop-up shows it: "[x] ..." when checked, "" when not shown.
std::string rtas_line(const std::vector<std::string>& lines)
{
    const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l)
                                 { return l.find(LINE_0) != std::string::npos; });
    return (it != lines.end()) ? *it : "";
}

// Every parameter control's top layer on (1), off (0), or mixed (-1).
int top_layers(const SetupMenuRig& rig)
{
    int on = 0;
    for (const auto& ctrl : rig._ctrl_arr) { on += ctrl.is_top_layer_enabled() ? 1 : 0; }
    // 4 is the size of the rig's control array; three controls on would give -1.
    return (on == 4) ? 1 : (on == 0) ? 0 : -1;
}

struct ReadCase
{
    const char* name;
    const char* stored;  // null: no key
    bool        checked;
    const char* after;
};

class SetupMLRtasShowAutoRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SetupMLRtasShowAutoRead, StoredChoiceSetsTheCheckAndTheControls)
{
    const ReadCase& c = GetParam();
    SetupMenuRig    rig;
    rig._mgr.show_rtas_menu(true);
    if (c.stored != nullptr) { set_key(c.stored); }
    EXPECT_EQ(rtas_line(rig.pop_up()), std::string(c.checked ? "[x] " : "") + LINE_0);
    EXPECT_EQ(get_key(), c.after);
    EXPECT_EQ(top_layers(rig), c.checked ? 1 : 0);
    // The controls start with the layer off, so for a stored "No" only the refresh count shows
    // that the choice was applied.
    for (const auto& ctrl : rig._ctrl_arr) { EXPECT_GE(ctrl._nbr_refresh, 1); }
}

// The spelling is normalised, "no" to "No" and "YES" to "Yes". A missing, empty or unknown value
// counts as "Yes" and is stored so.
INSTANTIATE_TEST_SUITE_P(Rows, SetupMLRtasShowAutoRead,
                         ::testing::Values(ReadCase{"Missing", nullptr, true, "Yes"},
                                           ReadCase{"No", "No", false, "No"},
                                           ReadCase{"NoInSmallLetters", "no", false, "No"},
                                           ReadCase{"YesInCapitals", "YES", true, "Yes"},
                                           ReadCase{"Other", "maybe", true, "Yes"},
                                           ReadCase{"Empty", "", true, "Yes"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupMLRtasShowAuto, ChoosingTheLineTogglesStoreControlsAndCheck)
{
    SetupMenuRig rig;
    rig._mgr.show_rtas_menu(true);
    ASSERT_EQ(rtas_line(rig.pop_up()), std::string("[x] ") + LINE_0);
    // Taken after the first pop-up, which refreshes the controls itself.
    const int refresh_before = rig._ctrl_arr[0]._nbr_refresh;

    rig.pop_up({LINE_0});
    EXPECT_EQ(get_key(), "No");
    EXPECT_EQ(top_layers(rig), 0);
    EXPECT_GT(rig._ctrl_arr[0]._nbr_refresh, refresh_before);
    // The choice itself updates the item, before another pop-up reads the key again.
    EXPECT_FALSE(rig._mgr.use_rtas_listener().use_item()->is_checked());
    EXPECT_EQ(rtas_line(rig.pop_up()), LINE_0);

    rig.pop_up({LINE_0});
    EXPECT_EQ(get_key(), "Yes");
    EXPECT_EQ(top_layers(rig), 1);
    EXPECT_EQ(rtas_line(rig.pop_up()), std::string("[x] ") + LINE_0);
}

// While the host's group is hidden, the menu neither reads nor writes the choice.
TEST(SetupMLRtasShowAuto, HiddenLineReadsNothing)
{
    SetupMenuRig rig;
    EXPECT_EQ(rtas_line(rig.pop_up()), "");
    EXPECT_EQ(get_key(), "(none)");
    // Reading the missing key would have given "Yes" and switched the layers on.
    EXPECT_EQ(top_layers(rig), 0);
}

// At an instance's start: a line of its own, with the manager, applies the stored choice.
TEST(SetupMLRtasShowAuto, UpdateGuiAppliesTheStoredChoice)
{
    SetupMenuRig rig;
    set_key("No");
    // Switched on by hand, so that 0 afterwards can only come from update_gui.
    for (auto& ctrl : rig._ctrl_arr) { ctrl.enable_top_layer(true); }
    mppi::SetupMLRtasShowAuto line;
    EXPECT_EQ(line.get_key_path(), PATH_0);
    // The line reaches the controls through the manager, so this must come before update_gui.
    line.set_setup_mgr(rig._mgr);
    line.update_gui();
    EXPECT_EQ(top_layers(rig), 0);
    EXPECT_EQ(get_key(), "No");
    EXPECT_FALSE(line.read_mode());
    line.set_mode(true);
    EXPECT_TRUE(line.get_mode());
    EXPECT_EQ(top_layers(rig), 1);
}

}  // namespace
