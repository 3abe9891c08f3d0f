#include "editor/browser/BrowserRig.h"

#include "basic/fnc.h"
#include "pengui/win/KeyboardMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using Strings = std::vector<std::string>;

// A root folder with a valid bank "A" (programs "A 0".."A 11"), a sub-folder holding bank "B",
// a file that is not a bank, a bank of 5 programs and a text file; the editor at the expert
// level unless a test says otherwise.
class BrowserTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _a_path = b.write_bank("A.zdm", BrowserRig::named_bank("A"));
        b.write_bank("sub/B.zdm", BrowserRig::named_bank("B"));
        write_file(b._root + "/Bad.zdm", std::string(300, 'x'));
        b.write_bank("Short.zdm", BrowserRig::named_bank("S", 5));
        write_file(b._root + "/readme.txt", "no bank");
        b.connect_at(b._root);
    }

    std::string selected_path()
    {
        std::string path;
        b.tree_listener().get_bank_path(path);
        return path;
    }

    BrowserRig  b;
    std::string _a_path;
};

TEST_F(BrowserTree, SingleClickSelectsAndShowsWithoutLoadingSecondDeselects)
{
    const mppi::BankManager before = b.editor_bank();
    b.unfold("A");
    b.press("A 3");
    EXPECT_EQ(b.selected_lines(), Strings{"A 3"});
    EXPECT_EQ(b.info(), (Strings{"A 3", "Author 3", "Mod Wheel", ""}));
    EXPECT_TRUE(b.tree_listener().is_preset_selected());
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), 3);
    EXPECT_EQ(selected_path(), _a_path);
    EXPECT_EQ(b._cur_tb.get_text(), "");
    EXPECT_STREQ(b.editor_bank()[0].get_name(), before[0].get_name());

    // Another line takes the selection; a second click on it deselects, the memory stays.
    b.press("A 0");
    EXPECT_EQ(b.selected_lines(), Strings{"A 0"});
    EXPECT_EQ(b.info(), (Strings{"A 0", "Author 0", "Mod Wheel", "Velo"}));
    b.press("A 0");
    EXPECT_TRUE(b.selected_lines().empty());
    EXPECT_TRUE(b.tree_listener().is_preset_selected());
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), 0);
    EXPECT_EQ(b._cur_tb.get_text(), "");
    EXPECT_TRUE(b.boxes().empty());
}

TEST_F(BrowserTree, DoubleClickOnPresetLoadsItAndLeavesTheLedsAlone)
{
    const mppi::BankManager before = b.editor_bank();
    b.unfold("A");
    b.double_click("A 5");
    EXPECT_EQ(b.selected_lines(), Strings{"A 5"});
    EXPECT_EQ(b._cur_tb.get_text(), "A 5");
    EXPECT_TRUE(b._led.reset_arr.empty());
    // A preset load changes the current program, not the editor bank.
    EXPECT_STREQ(b.editor_bank()[5].get_name(), before[5].get_name());

    // Selected already: the double click keeps it selected.
    b.double_click("A 6");
    EXPECT_EQ(b.selected_lines(), Strings{"A 6"});
    EXPECT_EQ(b._cur_tb.get_text(), "A 6");
}

TEST_F(BrowserTree, DoubleClickOnBankLoadsTheBankAndMakesPresetZeroCurrent)
{
    b.double_click("A");
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(std::string(b.editor_bank()[i].get_name()), "A " + std::to_string(i));
    }
    EXPECT_EQ(b._cur_tb.get_text(), "A 0");
    EXPECT_EQ(b._led.reset_arr, std::vector<int>{0});
    EXPECT_TRUE(b.tree_listener().is_bank_selected());
    EXPECT_EQ(selected_path(), _a_path);
    // A bank line shows no name, and the first preset's author and notes.
    EXPECT_EQ(b.info(), (Strings{"", "Author 0", "Mod Wheel", "Velo"}));
}

TEST_F(BrowserTree, FirstClickOnAnUnreadBankReadsItAndRebuildsTheLines)
{
    ASSERT_EQ(b.line("A").use_child_list().size(), 1u);
    EXPECT_EQ(b.line("A").use_child_list()[0]->get_text(), BankFileNode::INVALID_PRESET_TXT);
    b.press("A");
    EXPECT_EQ(b.line("A").use_child_list().size(), 12u);
    b.unfold("A");
    EXPECT_TRUE(b.has_line("A 11"));
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

TEST_F(BrowserTree, UnfoldingReadsABankOnceFoldingReadsNothing)
{
    b.unfold("A");
    EXPECT_TRUE(b.has_line("A 0"));
    // A bank read once is not read again by folding or unfolding its line.
    b.write_bank("A.zdm", BrowserRig::named_bank("X"));
    b.unfold("A");
    EXPECT_FALSE(b.has_line("A 0"));
    b.unfold("A");
    EXPECT_TRUE(b.has_line("A 11"));
    EXPECT_FALSE(b.has_line("X 0"));
    EXPECT_TRUE(b.selected_lines().empty());
}

TEST_F(BrowserTree, FolderClickEmptiesTheBoxesAndKeepsTheSelection)
{
    b.unfold("A");
    b.press("A 2");
    b.press("sub");
    EXPECT_EQ(b.info(), (Strings{"", "", "", ""}));
    EXPECT_EQ(b.selected_lines(), Strings{"A 2"});
    EXPECT_TRUE(b.tree_listener().is_preset_selected());
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), 2);
}

TEST_F(BrowserTree, ReleasedButtonChangesNothing)
{
    b.unfold("A");
    b.press("A 2");
    b.release("A 4");
    b.release("sub");
    EXPECT_EQ(b.selected_lines(), Strings{"A 2"});
    EXPECT_EQ(b.info()[0], "A 2");
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), 2);
}

// A file that is not a bank, and a well-formed bank of fewer than the editor's 12 programs.
class BrowserInvalidBank : public BrowserTree, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BrowserInvalidBank, IsSelectedAndShownButNeverLoaded)
{
    const std::string       name   = GetParam();
    const mppi::BankManager before = b.editor_bank();
    b.double_click(name);
    const std::string bad_line = name + BankFileNode::INVALID_BANK_TXT;
    EXPECT_TRUE(b.has_line(bad_line));
    EXPECT_EQ(b.selected_lines(), Strings{bad_line});
    EXPECT_TRUE(b.tree_listener().is_bank_selected());
    EXPECT_EQ(b._cur_tb.get_text(), "");
    EXPECT_TRUE(b._led.reset_arr.empty());
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_STREQ(b.editor_bank()[0].get_name(), before[0].get_name());

    // Its placeholder remembers preset -1 and loads nothing.
    b.unfold(bad_line);
    b.double_click(BankFileNode::INVALID_PRESET_TXT);
    EXPECT_TRUE(b.tree_listener().is_preset_selected());
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), -1);
    EXPECT_EQ(selected_path(), b._root + "/" + name + ".zdm");
    EXPECT_EQ(b._cur_tb.get_text(), "");
    EXPECT_TRUE(b._led.reset_arr.empty());
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_STREQ(b.editor_bank()[0].get_name(), before[0].get_name());
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserInvalidBank, ::testing::Values("Bad", "Short"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(BrowserTree, BankChangedOnDiskSinceItWasReadIsRefusedWithTheLoadError)
{
    const mppi::BankManager before = b.editor_bank();
    b.unfold("A");
    // The load reads the file again: what it finds now is a bank of 5 programs.
    b.write_bank("A.zdm", BrowserRig::named_bank("S", 5));
    b.double_click("A 4");
    ASSERT_EQ(b.boxes().size(), 1u);
    EXPECT_EQ(b.boxes()[0], (Strings{"Error", "Can't load bank file", _a_path, "",
                                     "Code " + std::to_string(mppi::VtpbFileOp::Err_NBR_PROG)}));
    EXPECT_EQ(b._cur_tb.get_text(), "");
    EXPECT_STREQ(b.editor_bank()[4].get_name(), before[4].get_name());
    // The selection and the boxes follow the click all the same.
    EXPECT_EQ(b.info()[0], "A 4");
}

TEST_F(BrowserTree, BelowExpertLevelAPressLoadsAndBanksHaveNoPresetLines)
{
    b.mgr().set_ui_level_expert(false);
    EXPECT_TRUE(b.line("A").use_child_list().empty());
    b.press("A");
    EXPECT_EQ(b._cur_tb.get_text(), "A 0");
    EXPECT_EQ(std::string(b.editor_bank()[11].get_name()), "A 11");
    // A second single press on the selected line deselects it and loads again.
    b.press("A");
    EXPECT_TRUE(b.selected_lines().empty());
    EXPECT_EQ(b._led.reset_arr, (std::vector<int>{0, 0}));
    EXPECT_FALSE(b.has_line("A 0"));
}

TEST_F(BrowserTree, RememberedSelectionSurvivesRescans)
{
    b.unfold("A");
    b.press("A 7");
    ASSERT_EQ(b.tree_listener().rescan(), 0);
    EXPECT_TRUE(b.selected_lines().empty());
    EXPECT_TRUE(b.tree_listener().is_preset_selected());
    EXPECT_EQ(b.tree_listener().get_preset_nbr(), 7);
    EXPECT_EQ(selected_path(), _a_path);
    // The rescan forgot the read banks: the placeholder is back.
    ASSERT_EQ(b.line("A").use_child_list().size(), 1u);
    EXPECT_EQ(b.line("A").use_child_list()[0]->get_text(), BankFileNode::INVALID_PRESET_TXT);
}

TEST_F(BrowserTree, MixedCaseExtensionIsListedOtherFilesAreNot)
{
    b.write_bank("Mixed.ZDM", BrowserRig::named_bank("M"));
    ASSERT_EQ(b.tree_listener().rescan(), 0);
    EXPECT_TRUE(b.has_line("Mixed"));
    EXPECT_FALSE(b.has_line("readme"));
    EXPECT_FALSE(b.has_line("readme.txt"));
}

TEST_F(BrowserTree, KeysDoNothing)
{
    pengui::KeyPressed key;
    EXPECT_EQ(b._tree.key_pressed(key), 0);
}

struct RootCase
{
    const char* label;
    int         len;  // of the root folder
};

class BrowserRootText : public ::testing::TestWithParam<RootCase>
{
};

TEST_P(BrowserRootText, ShowsTheRootShortenedToFortyCharacters)
{
    BrowserRig  b;
    std::string root = "/";
    for (int i = 0; root.size() < size_t(GetParam().len); ++i)
    {
        root += "d" + std::to_string(i) + "/";
    }
    root.resize(size_t(GetParam().len));
    b.connect();
    b.tree_listener().set_root_and_rescan(root);
    b.tree_listener().update_tree_view_after_rescan();
    EXPECT_EQ(b._root_tb.get_text(),
              basic::compact_string_for_display(root, BrowserRig::ROOT_LEN, "//"));
    EXPECT_LE(b._root_tb.get_text().size(), size_t(BrowserRig::ROOT_LEN));
    if (root.size() <= size_t(BrowserRig::ROOT_LEN)) { EXPECT_EQ(b._root_tb.get_text(), root); }
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserRootText,
                         ::testing::Values(RootCase{"Short", 12}, RootCase{"Exact", 40},
                                           RootCase{"Long", 90}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tvx::test
