// The name tree of the parameter selector: word-prefix comparison and insertion.
#include "editor/panes/midi/NameTreeMakerNode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{

// Two names and what they share, counted in whole words from the start.
struct CompareCase
{
    const char* a_0;
    const char* b_0;
    // 0: no first word in common; 1: common words, after which both names go on; 2: one name is
    // used up by the common words, or both are equal.
    int         ret;
    const char* common_0;  // checked when ret is not 0
};

// The common part keeps the letters of the first name, as "OSC" against "Osc Sub" shows. "Filter
// Cut" and "Filter Cutoff" match for ten characters, but the last word is complete in only one of
// them, so the common part falls back to "Filter" and the result is 1, not 2.
const CompareCase compare_case_arr[] = {
    {"Polyphony", "Portamento time", 0, ""},
    {"Filter Cutoff", "Filter Cut", 1, "Filter"},
    {"Filter Cut", "Filter Cutoff", 1, "Filter"},
    {"Osc", "Osc Sub", 2, "Osc"},
    {"Osc Sub", "Osc", 2, "Osc"},
    {"OSC", "Osc Sub", 2, "OSC"},
    {"Gain", "Gain", 2, "Gain"},
    {"osc drive", "Osc Spread", 1, "osc"},
    {"Osc Spread", "Osc Balance", 1, "Osc"},
    {"Osc Sub Pitch Transp Fine", "Osc Sub Pitch Transp Coarse", 1, "Osc Sub Pitch Transp"},
    {"Osc\tSub", "Osc\tMix", 1, "Osc"},
    {"A b", "A c", 1, "A"},
    {"A", "A B", 2, "A"},
    {"O", "Osc", 0, ""},
    {"Oscar", "Osc Sub", 0, ""},
    {"AB", "AC", 0, ""},
    {"", "Gain", 0, ""},
    {"Gain", "", 0, ""},
    {"Noise", "Osc", 0, ""},
};

TEST(NameTreeMakerNode, CompareNamesByWholeWords)
{
    for (const CompareCase& c : compare_case_arr)
    {
        SCOPED_TRACE(std::string(c.a_0) + " / " + c.b_0);
        // Starts with text in it, so a result that was appended or never written would show.
        std::string common = "left over";
        EXPECT_EQ(NameTreeMakerNode::compare_names(c.a_0, c.b_0, common), c.ret);
        if (c.ret != 0) { EXPECT_EQ(common, c.common_0); }
    }
}

// Case and white space are ASCII whatever the process locale says.
TEST(NameTreeMakerNode, CompareNamesIgnoresTheLocale)
{
    // Copied at once, because a later setlocale() may overwrite the string it returned.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.utf8");
    std::string common;
    // The capital and the small accented letter differ in their second byte. Only ASCII letters
    // are matched without case, so the first words differ.
    EXPECT_EQ(NameTreeMakerNode::compare_names("\xC3\x89tat a", "\xC3\xA9tat b", common), 0);
    // A non-breaking space is not white space here.
    EXPECT_EQ(NameTreeMakerNode::compare_names("Osc\xA0X", "Osc\xA0Y", common), 0);
    // The vertical tab is ASCII white space and does separate words.
    EXPECT_EQ(NameTreeMakerNode::compare_names("Osc\vX", "osc\vY", common), 1);
    EXPECT_EQ(common, "Osc");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, old.c_str());
}

// Children in order: a leaf as name(index), a folder as name{children}.
std::string dump(const NameTreeMakerNode& node)
{
    std::string out;
    for (const auto& child_sptr : node.use_child_list())
    {
        // After the first child the text is never empty, since even a nameless leaf writes its
        // index; hence "{(0),Mode(1)}" gets its comma.
        if (!out.empty()) { out += ","; }
        out += child_sptr->get_name();
        if (child_sptr->is_dir()) { out += "{" + dump(*child_sptr) + "}"; }
        else { out += "(" + std::to_string(child_sptr->get_index()) + ")"; }
    }
    return out;
}

struct InsertCase
{
    const char*              name_0;
    std::vector<std::string> name_arr;  // inserted in order, with their positions as indices
    const char*              tree_0;
};

// In the worked example "Osc Spread" turns the leaf "Osc Balance" into a folder "Osc"; later names
// beginning with "Osc" enter it with the rest of their words. There "Sub Pitch Transp Coarse"
// meets "Sub Gain" and makes "Sub", and the "Fine" name then splits off "Pitch Transp". A name
// with no words left becomes a leaf with an empty name that keeps its index, as with "Polyphony"
// or repeated names.
const InsertCase insert_case_arr[] = {
    {"WorkedExample",
     {"Osc Balance", "Osc Spread", "Osc Sub Gain", "Osc Sub Pitch Transp Coarse",
      "Osc Sub Pitch Transp Fine", "Noise Gain", "Noise Balance"},
     "Osc{Balance(0),Spread(1),Sub{Gain(2),Pitch Transp{Coarse(3),Fine(4)}}},"
     "Noise{Gain(5),Balance(6)}"},
    {"PartOfTheFirstWordStaysApart",
     {"Polyphony", "Portamento time"},
     "Polyphony(0),Portamento time(1)"},
    {"CommonWordsMakeAFolder", {"Filter Cut", "Filter Cutoff"}, "Filter{Cut(0),Cutoff(1)}"},
    {"WholeNameBecomesAFolder", {"Polyphony", "Polyphony Mode"}, "Polyphony{(0),Mode(1)}"},
    {"DuplicateNames", {"Gain", "Gain", "Gain"}, "Gain{(0),(1),(2)}"},
    {"ShorterNameGoesIntoTheFolder",
     {"Osc Sub Gain", "Osc Sub Mix", "Osc"},
     "Osc Sub{Gain(0),Mix(1),(2)}"},
    {"FolderTakesTheInsertedLetters", {"Osc Spread", "osc drive"}, "osc{Spread(0),drive(1)}"},
    {"SplitTakesThePlaceOfTheChild", {"Osc A", "Noise", "Osc B"}, "Osc{A(0),B(2)},Noise(1)"},
    {"UnrelatedNameGoesLast", {"Osc A", "Osc B", "Noise"}, "Osc{A(0),B(1)},Noise(2)"},
    {"EmptyNameIsALeaf", {"Osc A", "", "Osc B"}, "Osc{A(0),B(2)},(1)"},
    {"BlanksAroundTheRestAreTrimmed", {"Osc A \t", "Osc B\n"}, "Osc{A(0),B(1)}"},
};

class NameTreeInsert : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(NameTreeInsert, BuildsTheTree)
{
    NameTreeMakerNode root;
    const InsertCase& c = GetParam();
    for (size_t i = 0; i < c.name_arr.size(); ++i) { root.insert_elt(c.name_arr[i], int(i)); }
    EXPECT_EQ(dump(root), c.tree_0);
    // Insertion works on the children only; the root stays a nameless folder.
    EXPECT_TRUE(root.is_dir());
    EXPECT_EQ(root.get_name(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, NameTreeInsert, ::testing::ValuesIn(insert_case_arr),
                         [](const auto& info) { return std::string(info.param.name_0); });

TEST(NameTreeMakerNode, StartsAsAnEmptyFolder)
{
    NameTreeMakerNode node;
    // A node counts as a folder even without children; set_attrib() is what makes it a leaf.
    EXPECT_TRUE(node.is_dir());
    EXPECT_EQ(node.get_index(), -1);
    EXPECT_EQ(node.get_name(), "");
    EXPECT_TRUE(node.use_child_list().empty());
    node.set_attrib("Gain", 4);
    EXPECT_FALSE(node.is_dir());
    EXPECT_EQ(node.get_index(), 4);
    EXPECT_EQ(node.get_name(), "Gain");
}

}  // namespace
