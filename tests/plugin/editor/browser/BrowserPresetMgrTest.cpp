/*
 * Checks the browser manager on its own and inside a real editor: what init links, which listener
 * each control gets, how the four switches make the load filter, and where the root path is kept.
 * Switching a flip-flop changes bits of the exclusion filter, and a double click on a bank then
 * leaves the excluded parameters of the editor bank as they were. The root path is read from the
 * key store while the editor starts, falls back to the plugin folder when there is no key, and is
 * written back by a restore, not when it changes.
 */
#include "editor/browser/BrowserRig.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "support/TempPrefsDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

using Strings = std::vector<std::string>;

TEST(BrowserPresetMgr, SaveDialogOffersOneBankFilter)
{
    BrowserPresetMgr                              mgr;
    const std::vector<sys::FileSelector::Filter>& list = mgr.use_save_dialog().get_filter_list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]._name, "ZDM Meta-Patch (*.zdm)");
    EXPECT_EQ(list[0]._pattern, "*.zdm");
    EXPECT_EQ(mgr.use_save_dialog().get_active_filter(), 0);
    EXPECT_EQ(mgr.use_stld_filter().get_exclusion_filter(), 0);
    EXPECT_FALSE(mgr.is_init());
    EXPECT_FALSE(mgr.is_root_set());
}

TEST(BrowserPresetMgr, InitLinksTheToolkitAndTakesThePreferencePath)
{
    BrowserRig        b;
    BrowserPresetMgr& mgr = b.mgr();
    EXPECT_TRUE(mgr.is_init());
    EXPECT_EQ(mgr.get_pref_path(), BrowserRig::pref_path());
    ZdmPresetBrowserToolkit& tk = mgr.use_toolkit();
    // Addresses are compared, as the toolkit must refer to the editor's own objects and not to
    // copies. The rig's connect is not called here, because it puts the LED double in place of the
    // editor's LED manager.
    EXPECT_EQ(&tk.use_stld_mgr(), &b._editor.data()._preset_mgr.use_stld_mgr());
    EXPECT_EQ(&tk.use_stld_data(), &b._editor.data()._preset_mgr.use_stld_data());
    EXPECT_EQ(&tk.use_stld_filter(), &mgr.use_stld_filter());
    EXPECT_EQ(&tk.use_tree_listener(), &mgr.use_tree_listener());
    EXPECT_EQ(&tk.use_led_mgr(), &b._editor.dsp().use_led_mgr());
}

TEST(BrowserPresetMgr, InitRefusesAnEditorThatIsNotTheProducts)
{
    GuiDouble            gui;
    BrowserPresetMgr     mgr;
    ZdmPresetStLdMgr     stld_mgr;
    mppi::PresetStLdData data{12};
    // The GUI double is not the product's editor type, so the cast inside init throws. The manager
    // must still report that it is not initialised.
    EXPECT_THROW(mgr.init(gui, stld_mgr, data), std::bad_cast);
    EXPECT_FALSE(mgr.is_init());
}

TEST(BrowserPresetMgr, ListenersWithoutToolkitRaiseBadCast)
{
    BrowserPresetMgr     mgr;
    pengui::PushButton   pb;
    pengui::FlipFlop     ff;
    PresetFilterListener filter;
    ff.set_listener(&filter);
    EXPECT_THROW(ff.set_val_user(1.0, 200), std::bad_cast);
    BrowserTreeRefreshListener refresh;
    pb.set_listener(&refresh);
    EXPECT_THROW(pb.send_custom_event(0, nullptr), std::bad_cast);
    // Unknown events are ignored before anything is looked at.
    EXPECT_NO_THROW(pb.send_custom_event(3, nullptr));
}

TEST(BrowserPresetMgr, ConnectAttachesEachListenerWithTheToolkit)
{
    BrowserRig b;
    b.connect();
    BrowserPresetMgr&                mgr      = b.mgr();
    mppi::PresetListenerToolkitBase* tk       = &mgr.use_toolkit();
    // The cast gives null both for a control with no listener and for a listener of another base,
    // so the one null check below covers both.
    auto                             listener = [](pengui::ControlInterface& c)
    { return dynamic_cast<mppi::PresetListenerBase*>(c.get_listener()); };
    for (pengui::ControlInterface* c :
         std::vector<pengui::ControlInterface*>{&b._save_as, &b._autoscan, &b._ff[0], &b._ff[1],
                                                &b._ff[2], &b._ff[3], &b._refresh, &b._root_tb})
    {
        ASSERT_NE(listener(*c), nullptr);
        EXPECT_EQ(&listener(*c)->use_toolkit(), tk);
        EXPECT_EQ(c->get_nbr_listeners(), 1);
    }
    EXPECT_NE(dynamic_cast<PresetSaveAsListener*>(b._save_as.get_listener()), nullptr);
    EXPECT_NE(dynamic_cast<MetaPPcAutoscanListener*>(b._autoscan.get_listener()), nullptr);
    EXPECT_NE(dynamic_cast<BrowserTreeRefreshListener*>(b._refresh.get_listener()), nullptr);
    EXPECT_NE(dynamic_cast<BrowserRootTbListener*>(b._root_tb.get_listener()), nullptr);
    // Listed in the order in which the flip-flops are handed to connect_controls. The bits do not
    // overlap, and together they make 0xF7FF, which leaves out 0x0800.
    const long masks[4] = {0x87FF, 0x2000, 0x1000, 0x4000};
    for (int i = 0; i < 4; ++i)
    {
        auto* f = dynamic_cast<PresetFilterListener*>(b._ff[i].get_listener());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->get_filter_flag(), masks[i]) << i;
    }
    EXPECT_EQ(&mgr.use_tree_listener().use_toolkit(), tk);
}

// Flip-flops switched in order, and the filter after each step.
struct FilterCase
{
    const char*                      label;
    // Runs parallel to filters: entry k of that list is the filter expected after step k, so both
    // must have the same length.
    std::vector<std::pair<int, int>> steps;  // flip-flop, value
    std::vector<long>                filters;
};

class BrowserFilterSwitches : public ::testing::TestWithParam<FilterCase>
{
};

// In SynthThenSample, switch 0 gives 0x87FF, switch 1 adds 0x2000 for 0xA7FF, and turning switch 0
// off leaves 0x2000. Turning a switch off must therefore clear its own bits and no others.
TEST_P(BrowserFilterSwitches, FilterIsTheUnionOfTheSwitchesThatAreOn)
{
    BrowserRig b;
    b.connect();
    ASSERT_EQ(GetParam().steps.size(), GetParam().filters.size());
    for (size_t k = 0; k < GetParam().steps.size(); ++k)
    {
        const auto [ff, val] = GetParam().steps[k];
        b._ff[ff].set_val_user(double(val), 200);
        EXPECT_EQ(b.filter(), GetParam().filters[k]) << k;
        // The flip-flop keeps its own value.
        EXPECT_EQ(b._ff[ff].get_val(), double(val));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, BrowserFilterSwitches,
    ::testing::Values(FilterCase{"Each",
                                 {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}},
                                 {0x87FF, 0, 0x2000, 0, 0x1000, 0, 0x4000}},
                      FilterCase{
                          "SynthThenSample", {{0, 1}, {1, 1}, {0, 0}}, {0x87FF, 0xA7FF, 0x2000}},
                      FilterCase{"AllOnThenOff",
                                 {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}},
                                 {0x87FF, 0xA7FF, 0xB7FF, 0xF7FF, 0xB7FF, 0xA7FF, 0x87FF, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BrowserPresetMgr, FiltersOverlapNowhereAndLeaveTheTempoGroupOut)
{
    const long masks[4] = {BrowserPresetMgr::MASK_SYNTH, BrowserPresetMgr::MASK_SAMPLE,
                           BrowserPresetMgr::MASK_MIDI, BrowserPresetMgr::MASK_FILTER};
    long       all      = 0;
    for (const long m : masks)
    {
        // The bits of the masks seen so far are in all, so a shared bit shows at the second mask
        // that has it. With no overlap, each bit belongs to at most one switch.
        EXPECT_EQ(all & m, 0);
        all |= m;
    }
    EXPECT_EQ(all & 0x0800, 0);
}

class BrowserLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument is the number of the first program: slot i of One matches
        // make_zdm_prog(21 + i) and slot i of Two matches make_zdm_prog(41 + i). The ranges 21 to
        // 32 and 41 to 52 do not meet, so no program number is in both banks.
        b.write_bank("One.zdm", make_zdm_bank(12, 21));
        b.write_bank("Two.zdm", make_zdm_bank(12, 41));
        b.connect_at(b._root);
    }
    BrowserRig b;
};

TEST_F(BrowserLoad, AllSwitchesOffReplaceEverything)
{
    b.double_click("One");
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(values_of(b.editor_bank()[i]), values_of(make_zdm_prog(21 + i))) << i;
        EXPECT_EQ(extra_of(b.editor_bank()[i]), extra_of(make_zdm_prog(21 + i))) << i;
    }
}

// One is loaded with the switches off to give known contents, and Two is then loaded over it with
// switch 0 on. Slot 5 ends with the first value of program 46 and the rest from program 26.
TEST_F(BrowserLoad, SynthSwitchKeepsTheParametersButNotTheTempo)
{
    b.double_click("One");
    b._ff[0].set_val_user(1.0, 200);
    b.double_click("Two");
    for (int i = 0; i < 12; ++i)
    {
        const std::vector<float> got = values_of(b.editor_bank()[i]);
        const std::vector<float> one = values_of(make_zdm_prog(21 + i));
        const std::vector<float> two = values_of(make_zdm_prog(41 + i));
        ASSERT_EQ(got.size(), one.size());
        EXPECT_EQ(got[0], two[0]) << i;  // the tempo group is in no switch
        EXPECT_EQ(std::vector<float>(got.begin() + 1, got.end()),
                  std::vector<float>(one.begin() + 1, one.end()))
            << i;
    }
}

TEST(BrowserPersistentPath, WithoutKeyTheRootIsThePluginFolderOnceConnected)
{
    BrowserRig  b;
    std::string value;
    EXPECT_NE(BrowserRig::get_key(value), 0);
    const std::string plugin_dir = b._editor.gui().get_host()->get_plugin_dir();
    // The browser pane connected its own controls during the build.
    EXPECT_EQ(b.mgr().get_root(), plugin_dir);
    b.connect();
    EXPECT_EQ(b.mgr().get_root(), plugin_dir);
    EXPECT_EQ(b.tree_listener().use_bank_file_tree().get_root_path(), plugin_dir);
}

TEST(BrowserPersistentPath, StoredRootIsLoadedByInitEvenWhenItNoLongerExists)
{
    // Stopping at this stage lets the key be set before set_default_state reads it.
    BrowserRig b(EditorRig::Stage_INIT);
    BrowserRig::set_key("/no/such/folder");
    b._editor.gui().set_default_state();
    EXPECT_EQ(b.mgr().get_root(), "/no/such/folder");
    b.connect();
    EXPECT_EQ(b.mgr().get_root(), "/no/such/folder");
    b.mgr().restore();
    std::string value;
    ASSERT_EQ(BrowserRig::get_key(value), 0);
    EXPECT_EQ(value, "/no/such/folder");
}

TEST(BrowserPersistentPath, WrittenOnlyByTheRestoreOfAnInitialisedManager)
{
    // Declared first, so it is in place before the first manager is used and is destroyed after
    // the rig.
    TempPrefsDir prefs;
    std::string  value;
    {
        BrowserPresetMgr mgr;
        // This manager has a root but was never given to init, so its restore must write nothing.
        mgr.set_root_no_rescan("/early");
        mgr.restore();
        EXPECT_NE(BrowserRig::get_key(value), 0);
    }
    BrowserRig b;
    b.connect_at(b._root);
    EXPECT_NE(BrowserRig::get_key(value), 0);
    // The manager's own restore writes each time, the same value.
    b.mgr().restore();
    ASSERT_EQ(BrowserRig::get_key(value), 0);
    EXPECT_EQ(value, b._root);
    // A different value is stored from outside to tell a write from no write: after a restore the
    // key holds the root if it was written, and still /other if not.
    BrowserRig::set_key("/other");
    b.mgr().restore();
    ASSERT_EQ(BrowserRig::get_key(value), 0);
    EXPECT_EQ(value, b._root);
    // The preset manager's restore writes once; after it nothing is written again.
    BrowserRig::set_key("/other");
    ZdmPresetMgr& preset_mgr = b._editor.data()._preset_mgr;
    preset_mgr.restore();
    ASSERT_EQ(BrowserRig::get_key(value), 0);
    EXPECT_EQ(value, b._root);
    BrowserRig::set_key("/other");
    preset_mgr.restore();
    ASSERT_EQ(BrowserRig::get_key(value), 0);
    EXPECT_EQ(value, "/other");
}

struct BankDirCase
{
    const char* label;
    const char* filename;
    const char* expected;
};

class BrowserBankDir : public ::testing::TestWithParam<BankDirCase>
{
};

// What follows the last slash is kept and the folder before it is replaced: /x/y/name.zdm becomes
// /a/b/name.zdm. An empty name leaves just the new folder with its closing slash.
TEST_P(BrowserBankDir, KeepsTheFileNameInTheNewFolder)
{
    BrowserPresetMgr mgr;
    mgr.use_save_dialog().set_filename(GetParam().filename);
    mgr.set_bank_dir("/a/b");
    EXPECT_EQ(mgr.use_save_dialog().get_filename(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserBankDir,
                         ::testing::Values(BankDirCase{"Path", "/x/y/name.zdm", "/a/b/name.zdm"},
                                           BankDirCase{"Empty", "", "/a/b/"},
                                           BankDirCase{"NameOnly", "name.zdm", "/a/b/name.zdm"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BrowserPresetMgr, SetRootNoRescanLeavesTheTreeUntilRefresh)
{
    BrowserRig b;
    b.write_bank("One.zdm", make_zdm_bank(12, 21));
    b.connect_at(b._root);
    // The manager's root and the tree's root are separate values, and this call changes only the
    // manager's. The two now differ, so the refresh below shows which of them it uses.
    EXPECT_EQ(b.mgr().set_root_no_rescan("/elsewhere"), 0);
    EXPECT_EQ(b.mgr().get_root(), "/elsewhere");
    b._refresh.send_custom_event(0, nullptr);
    // Refresh rescans the tree's own root: still the bank files.
    EXPECT_EQ(b.tree_listener().use_bank_file_tree().get_root_path(), b._root);
    EXPECT_TRUE(b.has_line("One"));
}

}  // namespace
}  // namespace tvx::test
