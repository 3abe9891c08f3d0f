/*
 * Sends custom events to the pane's buttons and root text box, then checks the files on disk, the
 * dialog arguments, the message boxes and the tree. Line A is selected at the start and a rescan
 * clears the selected lines, so a selection still there at the end shows that the tree was not
 * rescanned. Dialog answers and box clicks are queued before the event, because the save and root
 * listeners finish their whole exchange inside that call. The autoscan instead answers only after
 * the host's idle step.
 */
#include "editor/browser/BrowserRig.h"

#include "basic/fnc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tvx::test
{
namespace
{

using Strings = std::vector<std::string>;

// The browser on a root folder holding bank "A", at the expert level, with line "A" selected.
class BrowserCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bank is on disk before connect_at scans the root, or press would find no line to
        // click.
        _a_path = b.write_bank("A.zdm", BrowserRig::named_bank("A"));
        b.connect_at(b._root);
        b.press("A");
        ASSERT_EQ(b.selected_lines(), Strings{"A"});
    }

    ScriptedDialogRunner& dialogs() { return b._editor._dialogs; }
    // The whole editor bank as save_bank writes it.
    std::string editor_bank_bytes()
    {
        // The reference file goes in the second folder, so it adds no entry to the root and cannot
        // show up in a scan of it.
        const std::string path = _other.get_path() + "/expected.zdm";
        EXPECT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), b.editor_bank()), 0);
        return read_file(path);
    }
    void save_as_to(const std::string& path)
    {
        // Status 0 with the path on one line is an accepted dialog, while the cancel tests push
        // status 1 and no text. The answer has to be queued before the event opens the dialog.
        dialogs().push(0, path + "\n");
        b._save_as.send_custom_event(0, nullptr);
    }

    BrowserRig  b;
    TempDir     _other{"tvx_browser_other"};
    std::string _a_path;
};

TEST_F(BrowserCtrl, SaveAsCancelledInTheDialogWritesNothing)
{
    dialogs().push(1, "");
    b._save_as.send_custom_event(0, nullptr);
    ASSERT_EQ(dialogs()._argv_arr.size(), 1u);
    EXPECT_TRUE(dialogs().has_arg(0, "--title=Save preset bank"));
    EXPECT_TRUE(dialogs().has_arg(0, "--save"));
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(b._root),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

// The three buttons act on event 0 and the root text box on event 1, so each is sent a number that
// is not its own.
TEST_F(BrowserCtrl, OtherEventsAreIgnored)
{
    b._save_as.send_custom_event(1, nullptr);
    b._autoscan.send_custom_event(1, nullptr);
    b._refresh.send_custom_event(1, nullptr);
    b._root_tb.send_custom_event(0, nullptr);
    b._root_tb.send_custom_event(2, nullptr);
    EXPECT_TRUE(dialogs()._argv_arr.empty());
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

struct DeclineCase
{
    const char* label;
    bool        cancel_click;  // else Return, which takes the default
};

class BrowserSaveAsDecline : public BrowserCtrl, public ::testing::WithParamInterface<DeclineCase>
{
};

TEST_P(BrowserSaveAsDecline, ExistingFileStaysWholeAndTheTreeIsNotRescanned)
{
    // A path that would be a format if it were used as one.
    const std::string path = b._root + "/%s%n.zdm";
    write_file(path, "not a bank, but mine");
    // x 250 hits the Cancel button, left of the OK button that answer_ok clicks at x 370. With no
    // click queued the box gets Return, and the same result is expected, so the default must be to
    // keep the file.
    if (GetParam().cancel_click) { b._editor._msg_box.click(250, 210); }
    save_as_to(path);
    EXPECT_EQ(read_file(path), "not a bank, but mine");
    ASSERT_EQ(b.boxes().size(), 1u);
    EXPECT_EQ(b.boxes()[0], (Strings{"Conflict", path, "already exists. Overwrite ?"}));
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserSaveAsDecline,
                         ::testing::Values(DeclineCase{"Cancel", true},
                                           DeclineCase{"Return", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BrowserCtrl, SaveAsOverAnExistingFileWithOkWritesTheBank)
{
    const std::string path = b._root + "/Old.zdm";
    write_file(path, "old");
    b.answer_ok();
    save_as_to(path);
    ASSERT_EQ(b.boxes().size(), 1u);
    EXPECT_EQ(b.boxes()[0][0], "Conflict");
    // The whole file is compared, so the test also fails if a part of the old content stays
    // behind.
    EXPECT_EQ(read_file(path), editor_bank_bytes());
    EXPECT_TRUE(b.has_line("Old"));
}

TEST_F(BrowserCtrl, SaveAsWritesTheWholeBankUnfilteredAndRescans)
{
    // The four switches hold back parameters when a bank is loaded. With all of them on, the saved
    // file must still equal the full editor bank.
    for (pengui::FlipFlop& ff : b._ff) { ff.set_val_user(1.0, 200); }
    const std::string path = b._root + "/New.zdm";
    save_as_to(path);
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(read_file(path), editor_bank_bytes());
    EXPECT_TRUE(b.has_line("New"));
    EXPECT_TRUE(b.selected_lines().empty());
    // The remembered selection is the one clicked before.
    EXPECT_TRUE(b.tree_listener().is_bank_selected());
    std::string sel;
    b.tree_listener().get_bank_path(sel);
    EXPECT_EQ(sel, _a_path);
    // The dialog keeps the last name chosen.
    EXPECT_EQ(b.mgr().use_save_dialog().get_filename(), path);
}

// There are two ways to stay out of the tree: Far.zdm has the right extension but lies in another
// folder, and Plain.bnk lies in the root but lacks the extension. Neither counts as an error, so
// no box is shown.
TEST_F(BrowserCtrl, SaveAsOutsideTheRootOrWithoutTheExtensionIsWrittenButNotListed)
{
    const std::string outside = _other.get_path() + "/Far.zdm";
    save_as_to(outside);
    const std::string plain = b._root + "/Plain.bnk";
    save_as_to(plain);
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(read_file(outside), editor_bank_bytes());
    EXPECT_EQ(read_file(plain), editor_bank_bytes());
    EXPECT_FALSE(b.has_line("Far"));
    EXPECT_FALSE(b.has_line("Plain"));
    EXPECT_FALSE(b.has_line("Plain.bnk"));
}

TEST_F(BrowserCtrl, SaveAsWriteErrorShowsThePathAndCodeAndDoesNotRescan)
{
    // The conversion marks in the folder name would alter the text of the error box if the path
    // were used as a format.
    const std::string folder = b._root + "/%s %n";
    std::filesystem::create_directories(folder);
    // A name longer than the file system takes: the file cannot be opened.
    const std::string path = folder + "/" + std::string(300, 'n') + ".zdm";
    save_as_to(path);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    ASSERT_EQ(b.boxes().size(), 1u);
    EXPECT_EQ(b.boxes()[0], (Strings{"Error", "Can't save bank file", path, "",
                                     "Code " + std::to_string(mppi::VtpbFileOp::Err_OPEN)}));
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

TEST_F(BrowserCtrl, RootChooserCancelChangesNothing)
{
    dialogs().push(1, "");
    b._root_tb.send_custom_event(1, nullptr);
    ASSERT_EQ(dialogs()._argv_arr.size(), 1u);
    EXPECT_TRUE(dialogs().has_arg(0, "--title=Select the root directory:"));
    EXPECT_TRUE(dialogs().has_arg(0, "--filename=" + b._root + "/"));
    EXPECT_EQ(b.mgr().get_root(), b._root);
    EXPECT_EQ(b.selected_lines(), Strings{"A"});
}

TEST_F(BrowserCtrl, RootChooserRescansAndShowsTheNewRoot)
{
    const std::string other = _other.get_path();
    mppi::VtpbFileOp::save_bank((other + "/Z.zdm").c_str(), BrowserRig::named_bank("Z"));
    dialogs().push(0, other + "\n");
    b._root_tb.send_custom_event(1, nullptr);
    EXPECT_EQ(b.mgr().get_root(), other);
    EXPECT_EQ(b.tree_listener().use_bank_file_tree().get_root_path(), other);
    EXPECT_TRUE(b.has_line("Z"));
    EXPECT_FALSE(b.has_line("A"));
    EXPECT_EQ(b._root_tb.get_text(),
              basic::compact_string_for_display(other, BrowserRig::ROOT_LEN, "//"));
    // The key is written when the editor is restored, not now.
    std::string value;
    EXPECT_NE(BrowserRig::get_key(value), 0);
}

TEST_F(BrowserCtrl, RefreshRescansTheTreeAndKeepsTheRememberedSelection)
{
    // Written after connect_at has scanned, so it stays unlisted until the refresh.
    b.write_bank("Later.zdm", BrowserRig::named_bank("L"));
    EXPECT_FALSE(b.has_line("Later"));
    b._refresh.send_custom_event(0, nullptr);
    EXPECT_TRUE(b.has_line("Later"));
    EXPECT_TRUE(b.selected_lines().empty());
    EXPECT_TRUE(b.tree_listener().is_bank_selected());
}

struct ScanCase
{
    const char* label;
    bool        empty_root;
};

class BrowserAutoscan : public BrowserCtrl, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(BrowserAutoscan, HandsTheRootToTheMetaPatchLoader)
{
    // With A.zdm in the root this makes two bank files, one of them in a subfolder, and the
    // expected count is 2 although each bank holds 12 programs.
    b.write_bank("sub/B.zdm", BrowserRig::named_bank("B"));
    if (GetParam().empty_root) { b.mgr().set_root_no_rescan(""); }
    b._autoscan.send_custom_event(0, nullptr);
    // The loader answers from its background step.
    EXPECT_TRUE(b.boxes().empty());
    b._editor.host().idle();
    ASSERT_EQ(b.boxes().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the title open.
    if (GetParam().empty_root) { EXPECT_EQ(b.boxes()[0][0].rfind("Mapping", 0), 0u); }
    else { EXPECT_EQ(b.boxes()[0], (Strings{"Mapping done", "2 meta patches mapped."})); }
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserAutoscan,
                         ::testing::Values(ScanCase{"Root", false}, ScanCase{"EmptyRoot", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tvx::test
