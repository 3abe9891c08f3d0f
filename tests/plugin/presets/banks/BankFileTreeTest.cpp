/*
 * Lays out real files and folders under a temporary directory, scans them with BankFileTree, and
 * checks the node tree together with the display lines that run parallel to it. The scan goes by
 * file kind and name alone; a bank file is opened later, when scan_bank or is_valid_bank is called
 * on its node. In expert mode that read swaps a placeholder child for the presets. A successful
 * rescan replaces the tree, so node references taken before it must not be used afterwards, while
 * display lines can live on through shared pointers.
 */
#include "presets/banks/BankFileTree.h"

#include "presets/BankFileRig.h"

#include "presets/banks/BankFileNode.h"
#include "support/AllocGuard.h"
#include "support/TempDir.h"
#include "zel/zdbg/LogMgr.h"

#include "mppi/core/prog/BankManager.h"
#include "pengui/tree/TreeViewNode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace bank_file_rig;
namespace fs = std::filesystem;

namespace
{

class BankFileTreeTest : public ::testing::Test
{
protected:
    // Declared first because _root reads its path, and members are built in declaration order.
    // Destruction runs in reverse, so the tree goes before the folder it was scanned from.
    tvx::test::TempDir _dir{"tvx_bank_tree"};
    std::string        _root = _dir.get_path() + "/Banks";
    BankFileTree       _tree;

    void SetUp() override { fs::create_directory(_root); }

    std::string path(const std::string& rel) const { return _root + "/" + rel; }
    void        make_dirs(const std::string& rel) const { fs::create_directories(path(rel)); }
    // The content fails as a bank on purpose: a file made here shows up by name, but reading it
    // would mark it invalid.
    void touch(const std::string& rel) const { tvx::test::write_file(path(rel), "not a bank"); }
    // Twelve programs is the count a bank must have; the cases with eleven and thirteen below are
    // refused.
    void write_good_bank(const std::string& rel) const { write_bank(path(rel), make_bank(12)); }

    // Call it only after a scan: the macro reports a null root but does not stop the function,
    // since ASSERT macros need a void return type.
    BankFileNode& root() const
    {
        EXPECT_NE(_tree.use_root(), nullptr);
        return *_tree.use_root();
    }
    BankFileNode& scan(bool expert_flag = false)
    {
        // The level goes in before the scan, because nodes take it over when they are built. Later
        // changes wait for the next rescan.
        _tree.set_ui_level_expert(expert_flag);
        EXPECT_EQ(_tree.set_root_and_rescan(_root), 0);
        expect_paired(root());
        return root();
    }
};

TEST_F(BankFileTreeTest, NothingBeforeTheFirstScan)
{
    EXPECT_EQ(_tree.use_root(), nullptr);
    EXPECT_EQ(_tree.use_disp_root().get(), nullptr);
    EXPECT_EQ(_tree.get_root_path(), "");
    EXPECT_FALSE(_tree.is_ui_level_expert());
}

TEST_F(BankFileTreeTest, EmptyRootGivesRootLineWithoutChildren)
{
    BankFileNode& r = scan();
    EXPECT_EQ(_tree.get_root_path(), _root);
    EXPECT_TRUE(r.is_dir());
    // The node keeps the full path, while its line shows the last part: "/Banks" at the end of
    // _root becomes "Banks".
    EXPECT_EQ(r.get_name(), _root);
    EXPECT_EQ(r.use_parent(), nullptr);
    EXPECT_TRUE(r.use_child_list().empty());
    EXPECT_FALSE(r.has_significant_content());
    EXPECT_FALSE(r.is_data_cached());
    EXPECT_EQ(r.get_preset_index(), 0);
    EXPECT_EQ(_tree.use_disp_root().get(), &r.use_disp_node());
    const pengui::TreeViewNode& line = r.use_disp_node();
    EXPECT_EQ(line.get_text(), "Banks");
    EXPECT_EQ(line.get_color(), 1054728);
    EXPECT_TRUE(line.is_expanded());
    EXPECT_FALSE(line.is_selected());
    EXPECT_TRUE(line.use_child_list().empty());
}

TEST_F(BankFileTreeTest, MissingRootIsAnEmptyRoot)
{
    _tree.set_ui_level_expert(true);
    // A folder that does not exist is no error: the call returns 0 and leaves a root node with no
    // children. ASSERT is needed here, as the lines below dereference the root.
    ASSERT_EQ(_tree.set_root_and_rescan(_root + "/absent"), 0);
    ASSERT_NE(_tree.use_root(), nullptr);
    EXPECT_TRUE(_tree.use_root()->use_child_list().empty());
    EXPECT_EQ(_tree.use_root()->use_disp_node().get_text(), "absent");
}

struct FileNameCase
{
    const char* _name_0;
    const char* _file_0;
    bool        _bank_flag;
    const char* _text_0;
};

// The extension is matched without regard to case, but the shown text keeps the case of the file.
// Only the last dot counts, so "a.b.zdm" shows as "a.b". A name that is nothing but ".zdm" is a
// bank with an empty text, although std::filesystem reports no extension for such a name.
const FileNameCase file_name_case_arr[] = {
    {"Plain", "Pads.zdm", true, "Pads"},         {"Upper", "PADS.ZDM", true, "PADS"},
    {"OnlyExtension", ".zdm", true, ""},         {"TwoDots", "a.b.zdm", true, "a.b"},
    {"Backup", "Pads.zdm.bak", false, ""},       {"NoDot", "zdm", false, ""},
    {"LongerExtension", "Pads.zdmx", false, ""},
};

class BankFileTreeName : public BankFileTreeTest, public ::testing::WithParamInterface<FileNameCase>
{
};

TEST_P(BankFileTreeName, ShowsBankFilesByExtension)
{
    const FileNameCase& c = GetParam();
    touch(c._file_0);
    BankFileNode& r = scan();
    if (!c._bank_flag)
    {
        EXPECT_TRUE(r.use_child_list().empty());
        return;
    }
    ASSERT_EQ(r.use_child_list().size(), 1u);
    const BankFileNode& bank = *r.use_child_list()[0];
    EXPECT_TRUE(bank.is_bank());
    EXPECT_EQ(bank.get_name(), path(c._file_0));
    EXPECT_EQ(bank.use_disp_node().get_text(), c._text_0);
    EXPECT_EQ(bank.use_disp_node().get_color(), 0);
    EXPECT_FALSE(bank.use_disp_node().is_expanded());
    EXPECT_TRUE(r.has_significant_content());
    // The scan opens no bank file: this one is not a bank at all, yet it is not marked.
    EXPECT_FALSE(bank.is_data_cached());
    // For a bank, 0 covers both unread and read; -1 comes in once a read has failed.
    EXPECT_EQ(bank.get_preset_index(), 0);
}

// The case name becomes part of the test name, so it must be unique and use letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Presets, BankFileTreeName, ::testing::ValuesIn(file_name_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

TEST_F(BankFileTreeTest, ShowsOnlyFoldersLeadingToBanks)
{
    make_dirs("Empty/Deeper/Deepest");
    make_dirs("Docs");
    touch("Docs/readme.txt");
    touch("Docs/old.zdm.bak");
    make_dirs("Lib/Sub");
    write_good_bank("Lib/Sub/Deep.zdm");
    touch("Top.zdm");
    touch("notes.txt");

    BankFileNode& r = scan();
    // Empty, Docs and notes.txt are gone. Lib stays because of a bank two levels down, and Top.zdm
    // because the scan does not look inside it.
    EXPECT_EQ(child_texts(r), (std::vector<std::string>{"Lib", "Top"}));
    const BankFileNode* lib_ptr = find_child(r, "Lib");
    ASSERT_NE(lib_ptr, nullptr);
    EXPECT_TRUE(lib_ptr->is_dir());
    EXPECT_EQ(lib_ptr->get_name(), path("Lib"));
    EXPECT_EQ(lib_ptr->use_disp_node().get_color(), BankFileNode::color_dir);
    EXPECT_TRUE(lib_ptr->use_disp_node().is_expanded());
    EXPECT_TRUE(lib_ptr->has_significant_content());
    ASSERT_EQ(child_texts(*lib_ptr), std::vector<std::string>{"Sub"});
    const BankFileNode& sub = *lib_ptr->use_child_list()[0];
    EXPECT_EQ(sub.get_name(), path("Lib/Sub"));
    ASSERT_EQ(child_texts(sub), std::vector<std::string>{"Deep"});
    EXPECT_EQ(sub.use_child_list()[0]->get_name(), path("Lib/Sub/Deep.zdm"));
}

TEST_F(BankFileTreeTest, NormalLevelBankHasNoChildren)
{
    write_good_bank("Pads.zdm");
    BankFileNode& bank = *scan(false).use_child_list().at(0);
    EXPECT_TRUE(bank.use_child_list().empty());
    // These getters do not read the file, so both are empty until the query below does.
    EXPECT_EQ(bank.get_author(), "");
    EXPECT_EQ(bank.get_notes(), "");

    // More than a getter: on an unread bank this call reads the file and fills the author, the
    // notes and the cached state.
    EXPECT_TRUE(bank.is_valid_bank());
    EXPECT_TRUE(bank.is_data_cached());
    EXPECT_EQ(bank.get_preset_index(), 0);
    EXPECT_TRUE(bank.use_child_list().empty());
    EXPECT_TRUE(bank.use_disp_node().use_child_list().empty());
    // The bank takes its author and notes from its first program.
    EXPECT_EQ(bank.get_author(), prog_author(0));
    EXPECT_EQ(bank.get_notes(), "Mod Wheel\nVelo");
    EXPECT_EQ(bank.use_disp_node().get_text(), "Pads");
}

TEST_F(BankFileTreeTest, ExpertLevelReadsBankLazily)
{
    write_good_bank("Pads.zdm");
    BankFileNode& bank = *scan(true).use_child_list().at(0);

    // Unread: one placeholder.
    ASSERT_EQ(bank.use_child_list().size(), 1u);
    const BankFileNode& dummy = *bank.use_child_list()[0];
    EXPECT_TRUE(dummy.is_preset());
    EXPECT_EQ(dummy.get_name(), "*** Not a valid preset ***");
    EXPECT_EQ(dummy.use_disp_node().get_text(), "*** Not a valid preset ***");
    EXPECT_EQ(dummy.use_disp_node().get_color(), 8289918);
    EXPECT_EQ(dummy.get_preset_index(), -1);
    EXPECT_EQ(dummy.get_author(), "");
    EXPECT_FALSE(bank.is_data_cached());

    bank.scan_bank();
    expect_paired(root());
    EXPECT_TRUE(bank.is_data_cached());
    EXPECT_EQ(bank.get_preset_index(), 0);
    EXPECT_EQ(bank.get_author(), prog_author(0));
    ASSERT_EQ(bank.use_child_list().size(), 12u);
    for (int k = 0; k < 12; ++k)
    {
        const BankFileNode& preset = *bank.use_child_list()[size_t(k)];
        EXPECT_TRUE(preset.is_preset());
        EXPECT_EQ(preset.get_name(), prog_name(k));
        EXPECT_EQ(preset.use_disp_node().get_text(), prog_name(k));
        EXPECT_EQ(preset.get_preset_index(), k);
        EXPECT_EQ(preset.get_author(), prog_author(k));
        // The test bank gives a second note line to program 0 alone, which tells whether notes
        // were taken from the right program.
        EXPECT_EQ(preset.get_notes(), (k == 0) ? "Mod Wheel\nVelo" : "Mod Wheel");
        EXPECT_TRUE(preset.is_data_cached());
    }
}

TEST_F(BankFileTreeTest, ReadBankDoesNotTouchTheDiskAgain)
{
    write_good_bank("Pads.zdm");
    BankFileNode& bank = *scan(true).use_child_list().at(0);
    ASSERT_TRUE(bank.is_valid_bank());
    const BankFileNode* first_ptr = bank.use_child_list()[0].get();

    // With the file gone, another read would fail and turn the bank invalid, so the answer has to
    // come from the cached data.
    fs::remove(path("Pads.zdm"));
    EXPECT_TRUE(bank.is_valid_bank());
    EXPECT_EQ(bank.use_child_list()[0].get(), first_ptr);
    EXPECT_EQ(bank.use_child_list().size(), 12u);
}

struct BadBankCase
{
    const char* _name_0;
    void (*_write)(const std::string& path);
};

// The program count stays at twelve, so a refusal can only come from the content of program 0.
void damage_first_prog(const std::string& path)
{
    mppi::BankManager bank = make_bank(12);
    std::memcpy(bank[0].use_extra_byte_buf() + 8, "ABCD", 4);  // not this product's
    write_bank(path, bank);
}

const BadBankCase bad_bank_case_arr[] = {
    {"ElevenPrograms", [](const std::string& p) { write_bank(p, make_bank(11)); }},
    {"ThirteenPrograms", [](const std::string& p) { write_bank(p, make_bank(13)); }},
    {"BadFirstProgram", damage_first_prog},
    {"NoExtraBytes", [](const std::string& p) { write_bank(p, mppi::BankManager(12)); }},
    {"WrongMagic", [](const std::string& p) { tvx::test::write_file(p, "XTPB\0\0\0\0"); }},
    {"Empty", [](const std::string& p) { tvx::test::write_file(p, ""); }},
    {"Truncated",
     [](const std::string& p)
     {
         write_bank(p, make_bank(12));
         // Half of a good file still begins like one, so the damage shows only once the reader
         // runs out of bytes.
         const std::string all = tvx::test::read_file(p);
         tvx::test::write_file(p, all.substr(0, all.size() / 2));
     }},
};

class BankFileTreeBadBank : public BankFileTreeTest,
                            public ::testing::WithParamInterface<BadBankCase>
{
};

TEST_P(BankFileTreeBadBank, MarkedInvalidAndReadAgain)
{
    GetParam()._write(path("My Bank.zdm"));
    BankFileNode& r        = scan(true);
    BankFileNode* bank_ptr = find_child(r, "My Bank");
    ASSERT_NE(bank_ptr, nullptr);
    BankFileNode& bank = *bank_ptr;

    EXPECT_FALSE(bank.is_valid_bank());
    EXPECT_EQ(bank.get_preset_index(), -1);
    // Leaving the bank uncached is what makes the next query try the file again.
    EXPECT_FALSE(bank.is_data_cached());
    EXPECT_EQ(bank.use_disp_node().get_text(), "My Bank *** Not a valid bank ***");
    // The placeholder stays.
    ASSERT_EQ(bank.use_child_list().size(), 1u);
    EXPECT_EQ(bank.use_child_list()[0]->get_preset_index(), -1);
    EXPECT_EQ(bank.get_author(), "");

    // Read again on the next query: once repaired, the bank reads and loses its mark.
    write_good_bank("My Bank.zdm");
    EXPECT_TRUE(bank.is_valid_bank());
    EXPECT_EQ(bank.get_preset_index(), 0);
    EXPECT_EQ(bank.use_disp_node().get_text(), "My Bank");
    EXPECT_EQ(bank.use_child_list().size(), 12u);
    // r is still good here: reading a bank changes its children but does not replace the tree.
    expect_paired(r);
}

INSTANTIATE_TEST_SUITE_P(Presets, BankFileTreeBadBank, ::testing::ValuesIn(bad_bank_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

TEST_F(BankFileTreeTest, FolderNamedLikeABankIsAFolder)
{
    make_dirs("Odd.zdm");
    write_good_bank("Odd.zdm/Inner.zdm");
    BankFileNode& r       = scan(true);
    BankFileNode* dir_ptr = find_child(r, "Odd.zdm");
    ASSERT_NE(dir_ptr, nullptr);
    // What counts is the kind of entry, not the name, so the extension also stays in the text.
    EXPECT_TRUE(dir_ptr->is_dir());
    EXPECT_FALSE(dir_ptr->is_valid_bank());
    EXPECT_EQ(dir_ptr->use_disp_node().get_text(), "Odd.zdm");
    EXPECT_EQ(child_texts(*dir_ptr), std::vector<std::string>{"Inner"});
}

TEST_F(BankFileTreeTest, LevelTakesEffectAtNextRescan)
{
    touch("Pads.zdm");
    scan(false);
    _tree.set_ui_level_expert(true);
    EXPECT_TRUE(root().use_child_list()[0]->use_child_list().empty());
    ASSERT_EQ(_tree.rescan(), 0);
    EXPECT_TRUE(root().is_expert());
    EXPECT_EQ(root().use_child_list()[0]->use_child_list().size(), 1u);
}

TEST_F(BankFileTreeTest, RescanReplacesTheWholeTree)
{
    write_good_bank("Pads.zdm");
    scan(true);
    // Holding the old root line keeps its memory in use, so the new line cannot get the same
    // address and the comparison below means something.
    auto old_disp_sptr = _tree.use_disp_root();
    ASSERT_TRUE(root().use_child_list()[0]->is_valid_bank());

    write_good_bank("Keys.zdm");
    ASSERT_EQ(_tree.rescan(), 0);
    EXPECT_NE(_tree.use_disp_root().get(), old_disp_sptr.get());
    EXPECT_EQ(child_texts(root()), (std::vector<std::string>{"Keys", "Pads"}));
    // Nothing of the old tree survives: the bank is unread again.
    for (const auto& bank_sptr : root().use_child_list())
    {
        EXPECT_FALSE(bank_sptr->is_data_cached());
    }
    // The tree view may still hold the old lines: they no longer lead to freed nodes.
    EXPECT_EQ(old_disp_sptr->get_custom_ptr(), nullptr);
    for (const auto& line_sptr : old_disp_sptr->use_child_list())
    {
        EXPECT_EQ(line_sptr->get_custom_ptr(), nullptr);
        for (const auto& sub_sptr : line_sptr->use_child_list())
        {
            EXPECT_EQ(sub_sptr->get_custom_ptr(), nullptr);
        }
    }
}

TEST_F(BankFileTreeTest, DisplayTreeOutlivesTheTree)
{
    make_dirs("A");
    write_good_bank("A/Pads.zdm");
    basic::SharedPtr<pengui::TreeViewNode> disp_sptr;
    {
        BankFileTree tree;
        tree.set_ui_level_expert(true);
        ASSERT_EQ(tree.set_root_and_rescan(_root), 0);
        ASSERT_TRUE(tree.use_root()->use_child_list()[0]->use_child_list()[0]->is_valid_bank());
        disp_sptr = tree.use_disp_root();
    }
    // Walks the lines with its own stack; the tree is already destroyed, so disp_sptr alone keeps
    // them alive.
    std::vector<const pengui::TreeViewNode*> stack{disp_sptr.get()};
    int                                      nbr_lines = 0;
    while (!stack.empty())
    {
        const pengui::TreeViewNode* line_ptr = stack.back();
        stack.pop_back();
        ++nbr_lines;
        EXPECT_EQ(line_ptr->get_custom_ptr(), nullptr);
        for (const auto& sub_sptr : line_ptr->use_child_list()) { stack.push_back(sub_sptr.get()); }
    }
    // Root, folder A, the bank and its twelve presets make 15, which proves that no line was lost
    // with the nodes.
    EXPECT_EQ(nbr_lines, 1 + 1 + 1 + 12);
}

TEST_F(BankFileTreeTest, SymlinkedFoldersAreNotFollowed)
{
    make_dirs("A/B");
    write_good_bank("A/B/Pads.zdm");
    // A loop back to the root, and a second way into a folder that holds a bank.
    ASSERT_EQ(::symlink(_root.c_str(), path("A/B/loop").c_str()), 0);
    ASSERT_EQ(::symlink(path("A").c_str(), path("alias").c_str()), 0);
    // A link to a bank file is a bank file.
    ASSERT_EQ(::symlink(path("A/B/Pads.zdm").c_str(), path("Link.zdm").c_str()), 0);

    BankFileNode& r = scan(true);
    EXPECT_EQ(child_texts(r), (std::vector<std::string>{"A", "Link"}));
    const BankFileNode& b = *find_child(r, "A")->use_child_list().at(0);
    // loop is not listed either; following it would lead back to the root again and again.
    EXPECT_EQ(child_texts(b), std::vector<std::string>{"Pads"});
    EXPECT_TRUE(find_child(r, "Link")->is_valid_bank());
}

TEST_F(BankFileTreeTest, DepthIsLimited)
{
    // Folders down to MAX_DEPTH levels below the root are entered, none deeper.
    std::string deepest_ok;
    std::string too_deep;
    for (int level = 1; level <= BankFileNode::MAX_DEPTH + 1; ++level)
    {
        too_deep.append(level > 1 ? "/d" : "d");
        // With a limit of 3, deepest_ok would be "d/d/d" and too_deep "d/d/d/d".
        if (level == BankFileNode::MAX_DEPTH) { deepest_ok = too_deep; }
    }
    make_dirs(too_deep);
    touch(too_deep + "/Lost.zdm");
    // A bank out of reach gives its parent folders nothing to lead to, so the whole chain is left
    // out.
    EXPECT_TRUE(scan().use_child_list().empty());

    touch(deepest_ok + "/Found.zdm");
    scan();
    const BankFileNode* node_ptr = &root();
    for (int level = 1; level <= BankFileNode::MAX_DEPTH; ++level)
    {
        ASSERT_EQ(child_texts(*node_ptr), std::vector<std::string>{"d"}) << level;
        node_ptr = node_ptr->use_child_list()[0].get();
    }
    // The folder one level further still exists on disk with its bank, yet does not show.
    EXPECT_EQ(child_texts(*node_ptr), std::vector<std::string>{"Found"});
}

TEST_F(BankFileTreeTest, UnreadableFolderIsLeftOut)
{
    // Permission bits do not hold back root, so the folder would be read and the check below would
    // fail.
    if (::geteuid() == 0) { GTEST_SKIP() << "root reads every folder"; }
    make_dirs("Locked");
    touch("Locked/Pads.zdm");
    touch("Open.zdm");
    ASSERT_EQ(::chmod(path("Locked").c_str(), 0), 0);
    // The mode is restored right after the scan, before any check, so the folder can be listed and
    // deleted again at clean-up.
    BankFileNode& r = scan();
    ::chmod(path("Locked").c_str(), 0755);
    EXPECT_EQ(child_texts(r), std::vector<std::string>{"Open"});
}

TEST_F(BankFileTreeTest, FailedRescanKeepsThePreviousTree)
{
    make_dirs("A/B");
    write_good_bank("A/B/Pads.zdm");
    touch("Top.zdm");
    scan(true);
    zel::zdbg::LogMgr::use_instance();  // the log exists before memory runs out
    // Every allocation of a second scan may fail: each time the first tree stays untouched.
    BankFileNode*         old_root_ptr = _tree.use_root();
    pengui::TreeViewNode* old_disp_ptr = _tree.use_disp_root().get();
    bool                  done_flag    = false;
    int                   nbr_failed   = 0;
    // nbr_ok lets one more allocation succeed each round, which moves the failure step by step
    // through the scan until a round meets no failure. The bound only stops an endless loop.
    for (std::size_t nbr_ok = 0; nbr_ok < 100000 && !done_flag; ++nbr_ok)
    {
        int ret = 0;
        {
            // The guard covers the rescan alone, so the checks and the test library can allocate
            // freely. has_failed must be read before the guard goes.
            tvx::test::AllocFailure fail(nbr_ok);
            ret       = _tree.rescan();
            done_flag = !fail.has_failed();
        }
        if (done_flag)
        {
            ASSERT_EQ(ret, 0);
            break;
        }
        ++nbr_failed;
        if (ret == 0)
        {
            // A failure that the folder listing logs and gets over: a new tree all the same.
            ASSERT_NE(_tree.use_root(), old_root_ptr);
            expect_paired(root());
            old_root_ptr = _tree.use_root();
            old_disp_ptr = _tree.use_disp_root().get();
            continue;
        }
        ASSERT_EQ(_tree.use_root(), old_root_ptr) << nbr_ok;
        ASSERT_EQ(_tree.use_disp_root().get(), old_disp_ptr);
        expect_paired(root());
        ASSERT_EQ(child_texts(root()), (std::vector<std::string>{"A", "Top"}));
    }
    EXPECT_TRUE(done_flag);
    EXPECT_GT(nbr_failed, 20);  // the walk went deep into the scan
    EXPECT_NE(_tree.use_root(), old_root_ptr);
    expect_paired(root());
    EXPECT_EQ(child_texts(root()), (std::vector<std::string>{"A", "Top"}));
}

}  // namespace
