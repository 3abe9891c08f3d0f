/*
 * Exercises BankFileNode from path handling up to a filled preset tree. Tables drive the static
 * path functions and the author and notes texts that get_prog_info extracts from the chunks of a
 * program. Further tests build nodes on display lines and scan banks held in memory, so the bank
 * paths given here need not exist. A node and its display line refer to each other, and the
 * closing test covers the end of that link when the node is destroyed first.
 */
#include "presets/banks/BankFileNode.h"

#include "presets/BankFileRig.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "pengui/tree/TreeViewNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bank_file_rig;

namespace
{

struct NameCase
{
    const char* _name_0;
    const char* _path_0;
    const char* _file_0;     // remove_path
    const char* _no_ext_0;   // keep_filename_only
    const char* _ext_0;      // keep_extension_only
    // 0 when the name ends in the extension, whatever its case, and -1 when it does not.
    int         _check_zdm;  // check_filename with "zdm"
};

// Names are split at the last dot, so "Pads.zdm.bak" gives "Pads.zdm" and "bak" and is not a bank
// file. In "/u.zdm/Pads" the only dot belongs to the folder: the extension of the whole string is
// then "zdm/Pads", while the filename functions still give "Pads".
const NameCase name_case_arr[] = {
    {"Plain", "/u/banks/Pads.zdm", "Pads.zdm", "Pads", "zdm", 0},
    {"Upper", "/u/banks/PADS.ZDM", "PADS.ZDM", "PADS", "ZDM", 0},
    {"Mixed", "Pads.zDm", "Pads.zDm", "Pads", "zDm", 0},
    {"OnlyExtension", "/u/.zdm", ".zdm", "", "zdm", 0},
    {"TwoDots", "/u/a.b.zdm", "a.b.zdm", "a.b", "zdm", 0},
    {"Backup", "/u/Pads.zdm.bak", "Pads.zdm.bak", "Pads.zdm", "bak", -1},
    {"NoDot", "/u/zdm", "zdm", "zdm", "", -1},
    {"Longer", "/u/Pads.zdmx", "Pads.zdmx", "Pads", "zdmx", -1},
    {"Shorter", "/u/Pads.zd", "Pads.zd", "Pads", "zd", -1},
    {"TrailingDot", "/u/Pads.", "Pads.", "Pads", "", -1},
    {"DotInFolder", "/u.zdm/Pads", "Pads", "Pads", "zdm/Pads", -1},
    {"Empty", "", "", "", "", -1},
};

class BankFileNodeName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(BankFileNodeName, SplitsPathsAndRecognisesBankFiles)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(BankFileNode::remove_path(c._path_0), c._file_0);
    EXPECT_EQ(BankFileNode::keep_filename_only(c._path_0), c._no_ext_0);
    // Of the whole string, as given.
    EXPECT_EQ(BankFileNode::keep_extension_only(c._path_0), c._ext_0);
    // The folder is removed before the check, so a dot in a folder name cannot make a file look
    // like a bank.
    EXPECT_EQ(BankFileNode::check_filename(BankFileNode::remove_path(c._path_0), "zdm"),
              c._check_zdm);
}

INSTANTIATE_TEST_SUITE_P(Presets, BankFileNodeName, ::testing::ValuesIn(name_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

// A bank line that is never read: only get_prog_info is used.
class BankFileNodeInfo : public ::testing::Test
{
protected:
    // Must stay declared before _node, which receives it by reference in its constructor. Members
    // are destroyed in reverse order, so the display line also outlives the node.
    pengui::TreeViewNode _disp;
    BankFileNode _node{false, BankFileNode::Type_BANK, _disp, nullptr, "/nowhere/x.zdm", "", 0};

    // Wraps raw chunk bytes in a program and returns both texts through the reference arguments,
    // so a test can feed malformed blocks that the codec would not produce.
    void read(const Bytes& block, std::string& author, std::string& notes)
    {
        const mppi::ProgramSlot prog = make_raw_prog(block);
        _node.get_prog_info(prog, author, notes);
    }
};

struct NotesCase
{
    const char*      _name_0;
    // Stored separately from the entries, so that a row can make the two disagree.
    int32_t          _count;
    std::vector<int> _src_list;
    const char*      _notes_0;
};

// Names come out in a fixed list order, each once and at most eight. In FirstEightOfTen the
// entries 9 and 10 stand first in the chunk but late in the list, so they are dropped, while 3,
// the last entry, comes out first as "Velo". Sources 0, 1 and 2 all give "Pitch", which is why
// NamedOnce turns four entries into two names. Numbers without a name, negative ones included, are
// skipped.
const NotesCase notes_case_arr[] = {
    {"KeyPitchesArePitch", 2, {1, 2}, "Pitch"},
    {"ListOrderNotChunkOrder", 2, {3, 6}, "Mod Wheel\nVelo"},
    {"NamedOnce", 4, {6, 6, 0, 1}, "Mod Wheel\nPitch"},
    {"FirstEightOfTen",
     10,
     {9, 10, 18, 15, 19, 7, 5, 8, 4, 3},
     "Velo\nAftertouch\nFoot Pedal\nBreath\nCh. Pressure\nBrightness\nTimbre\nTremolo"},
    {"AllOfTheList",
     18,
     {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
     "Mod Wheel\nVelo\nAftertouch\nFoot Pedal\nBreath\nCh. Pressure\nBrightness\nTimbre"},
    {"TailOfTheList",
     6,
     {0, 11, 12, 13, 14, 16},
     "Balance\nFx Ctrl 1\nFx Ctrl 2\nSnd Var\nAttack\nPitch"},
    {"ReleaseAndPortamento", 3, {17, 10, 9}, "Portamento\nVolume\nRelease"},
    {"NoEntry", 0, {}, ""},
    {"PitchWheelAndStrangers", 5, {20, 21, 127, -1, -128}, ""},
    // Only the stored count is used, and only entries inside the chunk.
    {"CountBelowEntries", 1, {6, 3}, "Mod Wheel"},
    {"CountPastChunk", 1000, {3}, "Velo"},
    {"NegativeCount", -5, {6}, ""},
};

class BankFileNodeNotes : public BankFileNodeInfo, public ::testing::WithParamInterface<NotesCase>
{
};

TEST_P(BankFileNodeNotes, NamesSourcesInListOrder)
{
    const NotesCase& c = GetParam();
    std::string      author;
    // Filled beforehand so that a text which is appended to or left alone, instead of replaced,
    // fails the comparison. This matters most for the rows that expect an empty result.
    std::string      notes = "stale";
    read(make_block({{"MMST", make_mmst(c._count, c._src_list)}}), author, notes);
    EXPECT_EQ(notes, c._notes_0);
    // The block has no AUTN chunk, and the missing author must not disturb the notes.
    EXPECT_EQ(author, "<Unknown>");
}

INSTANTIATE_TEST_SUITE_P(Presets, BankFileNodeNotes, ::testing::ValuesIn(notes_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

TEST_F(BankFileNodeInfo, NotesFromProductChunkData)
{
    mppi::ProgramSlot prog;
    fill_prog(prog, "P", "Ann", {3, 4, 6, 1});
    std::string author;
    std::string notes;
    _node.get_prog_info(prog, author, notes);
    EXPECT_EQ(author, "Ann");
    // The sources were given as 3, 4, 6, 1. Source 6 moves to the front because the order is that
    // of the list, and source 1 appears as "Pitch".
    EXPECT_EQ(notes, "Mod Wheel\nVelo\nAftertouch\nPitch");
}

struct AuthorCase
{
    const char* _name_0;
    Bytes       _autn;
    std::string _author;
};

// A chunk that is present but empty gives an empty author, not "<Unknown>". The text ends at the
// first zero, at the end of the chunk or after 64 characters, whichever comes first. The explicit
// length 7 in CutAtFirstZero is needed to carry the characters behind the embedded zero into the
// chunk.
const AuthorCase author_case_arr[] = {
    {"Terminated", make_text("Ann Smith", true), "Ann Smith"},
    {"EndsWithChunk", make_text("Bobo", false), "Bobo"},
    {"CutAtFirstZero", make_text(std::string("Al\0ices", 7), true), "Al"},
    {"Empty", {}, ""},
    {"AtMost64", make_text(std::string(100, 'x'), false), std::string(64, 'x')},
};

class BankFileNodeAuthor : public BankFileNodeInfo, public ::testing::WithParamInterface<AuthorCase>
{
};

TEST_P(BankFileNodeAuthor, ReadsTheAuthorChunk)
{
    const AuthorCase& c = GetParam();
    std::string       author;
    std::string       notes;
    read(make_block({{"AUTN", c._autn}}), author, notes);
    EXPECT_EQ(author, c._author);
    // With no MMST chunk the notes read "<None>", unlike a chunk that is there but names nothing,
    // which gives an empty text.
    EXPECT_EQ(notes, "<None>");
}

INSTANTIATE_TEST_SUITE_P(Presets, BankFileNodeAuthor, ::testing::ValuesIn(author_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

TEST_F(BankFileNodeInfo, MissingChunksReadUnknownAndNone)
{
    // The last block announces 40 bytes of data but only two follow, so the chunk walk has to stop
    // without reading them.
    const Bytes block_arr[] = {
        {},                                           // no extra bytes at all
        make_block({}),                               // only the plug-in id
        make_block({{"MISC", Bytes(16, 0)}}),         // other chunks only
        {'P', 'I', 'I', 'D', 0, 0, 0, 40, 'V', 'Z'},  // a chunk running past the block
    };
    for (const Bytes& block : block_arr)
    {
        std::string author;
        std::string notes;
        read(block, author, notes);
        EXPECT_EQ(author, "<Unknown>");
        EXPECT_EQ(notes, "<None>");
    }
}

TEST_F(BankFileNodeInfo, ChunkShorterThanItsCountReadsNoEntry)
{
    std::string author;
    std::string notes;
    // Two bytes are too few for the count. The chunk still exists, so the notes are empty and not
    // "<None>".
    read(make_block({{"AUTN", make_text("Zed", true)}, {"MMST", Bytes{0, 0}}}), author, notes);
    EXPECT_EQ(author, "Zed");
    EXPECT_EQ(notes, "");

    // An entry cut by the end of the chunk is not read.
    Bytes mmst = make_mmst(2, {6, 3});
    // The stored count remains 2 but the second entry is now incomplete, so only source 6 is
    // named.
    mmst.resize(mmst.size() - 2);
    read(make_block({{"MMST", mmst}}), author, notes);
    EXPECT_EQ(notes, "Mod Wheel");
}

TEST_F(BankFileNodeInfo, AuthorChunkSizeBoundsTheRead)
{
    // "AUTN" without a zero followed by more text: the text stops at the chunk's end.
    Bytes block =
        make_block({{"AUTN", make_text("Kims", false)}, {"MISC", make_text("Extra", true)}});
    std::string author;
    std::string notes;
    read(block, author, notes);
    EXPECT_EQ(author, "Kims");
}

TEST(BankFileNode, PresetLineAtConstruction)
{
    pengui::TreeViewNode disp;
    // Selected beforehand so that the check further down can show that constructing the node
    // clears the selection.
    disp.select(true);
    // For a preset line the path argument carries the name to display. Everything it shows is
    // passed in, so the node counts as cached from the start.
    BankFileNode node(true, BankFileNode::Type_PRESET, disp, nullptr, "Lead", "Ann", 7);
    EXPECT_TRUE(node.is_preset());
    EXPECT_TRUE(node.is_data_cached());
    EXPECT_TRUE(node.has_significant_content());
    EXPECT_EQ(node.get_preset_index(), 7);
    EXPECT_EQ(node.get_author(), "Ann");
    EXPECT_EQ(node.get_notes(), "");
    EXPECT_EQ(disp.get_text(), "Lead");
    EXPECT_EQ(disp.get_color(), 8289918);
    EXPECT_FALSE(disp.is_selected());
    EXPECT_EQ(disp.get_custom_ptr(), &node);
    node.set_notes("Velo");
    EXPECT_EQ(node.get_notes(), "Velo");
    // Null is a valid argument here and clears the notes.
    node.set_notes(nullptr);
    EXPECT_EQ(node.get_notes(), "");
}

TEST(BankFileNode, BankFromMemoryBuildsPresetsAtExpertLevel)
{
    pengui::TreeViewNode disp;
    BankFileNode         node(true, BankFileNode::Type_BANK, disp, nullptr, "/x/Pads.zdm", "", 0);
    const mppi::BankManager bank = make_bank(3);
    node.scan_bank(bank);
    EXPECT_TRUE(node.is_data_cached());
    // The bank line takes its own author and notes from program 0.
    EXPECT_EQ(node.get_author(), prog_author(0));
    EXPECT_EQ(node.get_notes(), "Mod Wheel\nVelo");
    ASSERT_EQ(node.use_child_list().size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        const BankFileNode& child = *node.use_child_list()[size_t(k)];
        EXPECT_TRUE(child.is_preset());
        EXPECT_EQ(child.get_name(), prog_name(k));
        EXPECT_EQ(child.get_author(), prog_author(k));
        // Program 0 has one source more than the others, so a child that copied the details of the
        // bank line would be noticed.
        EXPECT_EQ(child.get_notes(), (k == 0) ? "Mod Wheel\nVelo" : "Mod Wheel");
        EXPECT_EQ(child.get_preset_index(), k);
        EXPECT_EQ(child.use_disp_node().get_text(), prog_name(k));
    }
    expect_paired(node);

    // An empty bank leaves no preset and keeps the first preset's details.
    node.scan_bank(mppi::BankManager(0));
    EXPECT_TRUE(node.is_data_cached());
    EXPECT_TRUE(node.use_child_list().empty());
    EXPECT_TRUE(disp.use_child_list().empty());
    EXPECT_EQ(node.get_author(), prog_author(0));
}

TEST(BankFileNode, DisplayLineOutlivingItsNodeLeadsNowhere)
{
    // Held outside the inner scope so that the display line and its children survive the node.
    auto disp_sptr = basic::SharedPtr<pengui::TreeViewNode>(new pengui::TreeViewNode);
    {
        BankFileNode node(true, BankFileNode::Type_BANK, *disp_sptr, nullptr, "/x/a.zdm", "", 0);
        node.scan_bank(make_bank(2));
        // Asserted so that the loop below has children to look at and cannot pass on an empty
        // list.
        ASSERT_EQ(disp_sptr->use_child_list().size(), 2u);
    }
    // Destroying the node must clear the pointer in its own line and in those of its presets.
    // Otherwise anything still holding a display line would follow it to a destroyed node.
    EXPECT_EQ(disp_sptr->get_custom_ptr(), nullptr);
    for (const auto& child_sptr : disp_sptr->use_child_list())
    {
        EXPECT_EQ(child_sptr->get_custom_ptr(), nullptr);
    }
}

}  // namespace
