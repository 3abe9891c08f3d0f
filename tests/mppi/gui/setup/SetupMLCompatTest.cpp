/*
 * Checks three menu lines that switch a compatibility behaviour: mouse mode, Audio Unit automation
 * and NRPN handling. The tests pop the menu up through the rig and compare the shown text with the
 * stored preference key or the MIDI settings. Both directions are covered: a stored value must set
 * the check, and choosing the line must change the value. The rig has to exist before a key is
 * touched, because it moves the Preferences folder to a temporary place.
 */
#include "mppi/gui/setup/SetupMLAuAutoComp.h"
#include "mppi/gui/setup/SetupMLCompatibleMouse.h"
#include "mppi/gui/setup/SetupMLMidi.h"

#include "SetupMenuRig.h"

#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::SetupMenuRig;
using Lines = std::vector<std::string>;

std::string get_key(const std::string& path, const char* key_0)
{
    // "(none)" separates a key that does not exist from one that holds an empty string; the hidden
    // line test relies on that.
    std::string val;
    if (sys::PersistentKeyList(path, true).get_key(key_0, val) != 0) { return "(none)"; }
    return val;
}

void set_key(const std::string& path, const char* key_0, const std::string& val)
{
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(sys::PersistentKeyList(path, true).set_key(key_0, val), 0);
}

TEST(SetupMLCompatibleMouse, TwoChoicesReturnTheStoredBehaviour)
{
    SetupMenuRig rig;
    // Index 10 counts from the top: About 0, web group 1 to 5, Settings title 6, Load 7, Save 8,
    // Autoload 9. The stored value is the inverse of the check: "0" goes with "[x]".
    EXPECT_EQ(rig.pop_up()[10], "[x] Enhanced mouse mode");
    EXPECT_EQ(get_key("Vantrel", "MouseCompatibility"), "0");
    rig.pop_up({"Enhanced mouse mode"});
    EXPECT_EQ(get_key("Vantrel", "MouseCompatibility"), "1");
    EXPECT_EQ(rig.pop_up()[10], "Enhanced mouse mode");
    rig.pop_up({"Enhanced mouse mode"});
    EXPECT_EQ(get_key("Vantrel", "MouseCompatibility"), "0");
    EXPECT_EQ(rig.pop_up()[10], "[x] Enhanced mouse mode");
}

// The line reads the key again at each pop-up: another instance may have changed it.
TEST(SetupMLCompatibleMouse, KeyChangedElsewhereShowsAtTheNextPopUp)
{
    SetupMenuRig rig;
    rig.pop_up();
    set_key("Vantrel", "MouseCompatibility", "1");
    EXPECT_EQ(rig.pop_up()[10], "Enhanced mouse mode");
}

constexpr char AU_PATH_0[] = "Vantrel/TessaronVX";
constexpr char AU_KEY_0[]  = "AU Auto Compatibility";

struct AuCase
{
    const char* name;
    const char* stored;  // null: no key
    bool        checked;
    const char* after;  // the key after the pop-up
};

class SetupMLAuAutoCompRead : public ::testing::TestWithParam<AuCase>
{
};

TEST_P(SetupMLAuAutoCompRead, StoredValueSetsTheCheck)
{
    const AuCase& c = GetParam();
    SetupMenuRig  rig;
    rig._mgr.show_au_automation_compatibility(true);
    if (c.stored != nullptr) { set_key(AU_PATH_0, AU_KEY_0, c.stored); }
    // The host group after this one is hidden, so the Audio Unit line is the last one shown.
    EXPECT_EQ(rig.pop_up().back(),
              std::string(c.checked ? "[x] " : "") + "Old erroneous AU automation");
    EXPECT_EQ(get_key(AU_PATH_0, AU_KEY_0), c.after);
}

// Letter case is ignored and a recognised value keeps its spelling, so "OLD" stays "OLD". A
// missing, empty or unknown value reads as unchecked and is replaced by "New".
INSTANTIATE_TEST_SUITE_P(Rows, SetupMLAuAutoCompRead,
                         ::testing::Values(AuCase{"Missing", nullptr, false, "New"},
                                           AuCase{"Old", "Old", true, "Old"},
                                           AuCase{"OldInCapitals", "OLD", true, "OLD"},
                                           AuCase{"NewInSmallLetters", "new", false, "new"},
                                           AuCase{"Other", "maybe", false, "New"},
                                           AuCase{"Empty", "", false, "New"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupMLAuAutoComp, ChoosingTheLineStoresTheOtherMode)
{
    SetupMenuRig rig;
    rig._mgr.show_au_automation_compatibility(true);
    rig.pop_up({"Old erroneous AU automation"});
    EXPECT_EQ(get_key(AU_PATH_0, AU_KEY_0), "Old");
    EXPECT_EQ(rig.pop_up().back(), "[x] Old erroneous AU automation");
    // The path takes the bare label, without the "[x] " that the shown line carries.
    rig.pop_up({"Old erroneous AU automation"});
    EXPECT_EQ(get_key(AU_PATH_0, AU_KEY_0), "New");

    mppi::SetupMLAuAutoComp line;
    EXPECT_EQ(line.get_key_path(), AU_PATH_0);
    line.set_mode(false);
    EXPECT_FALSE(line.read_mode());
    line.set_mode(true);
    EXPECT_TRUE(line.get_mode());
}

// The line stays hidden, and unread, while the group is not shown.
TEST(SetupMLAuAutoComp, HiddenLineReadsNothing)
{
    SetupMenuRig rig;
    rig.pop_up();
    // A pop-up that read the key would have left "New" there, as in the Missing row.
    EXPECT_EQ(get_key(AU_PATH_0, AU_KEY_0), "(none)");
}

// --- NRPN compatibility ----------------------------------------------------------------------

class SetupMLMidiNrpn : public ::testing::Test
{
protected:
    SetupMenuRig _rig{SetupMenuRig::Config{.nrpn_flag = true}};

    mppi::PersistentMidiSettings& settings() { return _rig._midi.use_persistent_midi_settings(); }
    std::string                   nrpn_line() { return _rig.pop_up()[20]; }
};

TEST_F(SetupMLMidiNrpn, CheckedExactlyForTheOldBehaviour)
{
    EXPECT_EQ(nrpn_line(), "Old erroneous nrpn behaviour");
    settings().set_nrpn_compatibility(mppi::PersistentMidiSettings::NrpnCompatibility_OLD);
    EXPECT_EQ(nrpn_line(), "[x] Old erroneous nrpn behaviour");
}

TEST_F(SetupMLMidiNrpn, ChoosingTheLineStoresTheOtherBehaviour)
{
    _rig.pop_up({"Old erroneous nrpn behaviour"});
    EXPECT_EQ(settings().get_nrpn_compatibility(),
              mppi::PersistentMidiSettings::NrpnCompatibility_OLD);
    EXPECT_EQ(get_key("Vantrel/TessaronVX", "NRPN Compatibility"), "0");
    EXPECT_EQ(nrpn_line(), "[x] Old erroneous nrpn behaviour");
    _rig.pop_up({"Old erroneous nrpn behaviour"});
    EXPECT_EQ(settings().get_nrpn_compatibility(),
              mppi::PersistentMidiSettings::NrpnCompatibility_STANDARD);
    EXPECT_EQ(nrpn_line(), "Old erroneous nrpn behaviour");
}

}  // namespace
