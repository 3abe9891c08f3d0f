/*
 * Checks the key tree in memory: names and comments, lookup by index, kind and path, edits,
 * copying, and the lists that data keys can hold. Errors are compared by their full message
 * through thrown_text(), so rewording a message in the library breaks these tests. Much of what is
 * pinned concerns ownership and order: containers store copies, the first key of a name wins, and
 * setting by path builds blocks as it goes, so a failed call can leave some behind.
 */
#include "basic/conf/ConfKeyMulti.h"
#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

const char* const txt_invalid_name = "basic::ConfKeyInterface::check_name_throw() : Invalid name.";
// Expected for each kind of bad path here, also from split_key_path_last() and is_key_unique(),
// although the text names just one function.
const char* const txt_invalid_path =
    "basic::ConfKeyMulti::split_key_path_first() : Invalid key path.";

// Runs fnc and returns the text of the std::runtime_error it throws ("" when none).
template <typename F> std::string thrown_text(F&& fnc)
{
    // Exceptions of other types pass through and fail the test. The message is copied into the
    // result, because e.what() does not outlive the handler.
    try
    {
        fnc();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return std::string();
}

TEST(ConfKeyInterface, NamesAndComments)
{
    // The constructors check the name too, and both slash and backslash are refused.
    EXPECT_EQ(thrown_text([] { basic::ConfKeyMulti k("a/b"); }), txt_invalid_name);
    EXPECT_EQ(thrown_text([] { basic::ConfKeyData k("a\\b", "1"); }), txt_invalid_name);

    basic::ConfKeyData k("ok");
    EXPECT_EQ(thrown_text([&] { k.set_name("x/y"); }), txt_invalid_name);
    EXPECT_EQ(k.get_name(), "x/y");  // stored before the check

    // A comment in the file ends with its line, so the line feed is turned into a space; otherwise
    // the rest would be read as keys.
    k.set_comment("line1\nline2");
    EXPECT_EQ(k.get_comment(), "line1 line2");

    // The spaces and the dot become underscores, while letters and digits stay.
    EXPECT_EQ(basic::ConfKeyInterface::mangle_name("My Synth 1.0"), "My_Synth_1_0");
    EXPECT_EQ(basic::ConfKeyInterface::mangle_name(""), "");
    // An empty name passes the check; it is refused only on writing, as the next test shows.
    EXPECT_TRUE(basic::ConfKeyInterface::check_name(""));
}

TEST(ConfKeyInterface, AnonymousKeyIsNotWritten)
{
    basic::ConfKeyMulti root;
    std::string         out;
    EXPECT_EQ(thrown_text([&] { root.write_to_string(out); }),
              "basic::ConfKeyInterface::do_write_to_string() : Key can't be anonymous.");
}

// Block holding a block "x", a data key "y" and a data key "x".
class ConfKeyMultiFixture : public ::testing::Test
{
protected:
    // The name "x" is used twice on purpose, at index 0 as a block and at index 2 as a data key,
    // to tell apart lookup by kind and by position. GoogleTest makes a new fixture for each test,
    // so edits do not carry over.
    void SetUp() override
    {
        _root.push_back(basic::ConfKeyMulti("x"));
        _root.push_back(basic::ConfKeyData("y", "1"));
        _root.push_back(basic::ConfKeyData("x", "2"));
    }
    basic::ConfKeyMulti _root{"root"};
};

TEST_F(ConfKeyMultiFixture, FindByKind)
{
    // The second argument is the index to start from, while the result still counts from the start
    // of the block: from 1, the search for "x" gives 2. A key of the right name but the wrong kind
    // is skipped, so "y" as a block gives -1.
    EXPECT_EQ(_root.find_index("x", 0), 0);
    EXPECT_EQ(_root.find_index_data("x", 0), 2);
    EXPECT_EQ(_root.find_index_multi("x", 0), 0);
    EXPECT_EQ(_root.find_index("x", 1), 2);
    EXPECT_EQ(_root.find_index_multi("y", 0), -1);
    EXPECT_EQ(_root.find_index_throw("y"), 1);
    EXPECT_EQ(thrown_text([&] { _root.find_index_throw("z"); }),
              "basic::ConfKeyMulti::find_index_throw() : Key not found.");
}

TEST_F(ConfKeyMultiFixture, AddUniqueReplacesInPlace)
{
    // Replaces the first "x", the block at index 0, by a data key in the same place. The count
    // stays 3, so the second "x" is still there, but get_key_str() returns "new" because the first
    // match wins.
    _root.add_unique(basic::ConfKeyData("x", "new"));
    ASSERT_EQ(_root.get_nbr_keys(), 3);
    // The long literal selects the overload by index; use_key() also takes a path.
    EXPECT_NE(dynamic_cast<basic::ConfKeyData*>(&_root.use_key(0L)), nullptr);
    EXPECT_EQ(_root.get_key_str("x"), "new");
    _root.add_unique(basic::ConfKeyData("z", "3"));
    EXPECT_EQ(_root.get_nbr_keys(), 4);
}

TEST_F(ConfKeyMultiFixture, EditsKeepCallersKey)
{
    basic::ConfKeyData mine("w", "5");
    _root.set_key(1, mine);
    // Renaming the caller's key must not reach the tree, as set_key() stores a copy.
    mine.set_name("changed");
    EXPECT_EQ(_root[1].get_name(), "w");
    // Removing index 0 moves the later keys down, so "w" goes from 1 to 0.
    _root.remove(0);
    EXPECT_EQ(_root[0].get_name(), "w");
    EXPECT_EQ(_root.get_nbr_keys(), 2);
    _root.clear();
    EXPECT_EQ(_root.get_nbr_keys(), 0);
}

// Setting "a/b/c" creates the missing blocks "a" and "a/b" on the way.
TEST(ConfKeyMulti, SetAndGetByPath)
{
    basic::ConfKeyMulti root("r");
    root.set_key_str("a/b/c", "1");
    EXPECT_NE(dynamic_cast<const basic::ConfKeyMulti*>(root.walk_key_tree("a")), nullptr);
    EXPECT_NE(dynamic_cast<const basic::ConfKeyMulti*>(root.walk_key_tree("a/b")), nullptr);
    EXPECT_EQ(root.get_key_str("a/b/c"), "1");
    EXPECT_EQ(root.get_key_str("a\\b\\c"), "1");
    // A block and a missing key both give the empty string, just as an empty value would;
    // is_key_existing() tells whether the key is there.
    EXPECT_EQ(root.get_key_str("a/b"), "");
    EXPECT_EQ(root.get_key_str("a/x"), "");
    EXPECT_TRUE(root.is_key_existing("a/"));
    // One trailing delimiter is ignored on lookup. Comparing addresses shows that use_key() refers
    // to the key in the tree and not to a copy.
    EXPECT_EQ(&root.use_key(std::string("a/")), root.walk_key_tree("a"));
    EXPECT_EQ(thrown_text([&] { root.use_key(std::string("a/x")); }),
              "basic::ConfKeyMulti::use_key() : Key doesn't exist.");

    root.set_key_str("a/b/c", "2");  // replaced, not added
    EXPECT_EQ(static_cast<basic::ConfKeyMulti&>(root.use_key(std::string("a/b"))).get_nbr_keys(),
              1);
}

// A data key in the middle of the path cannot hold sub-keys, so it gives way to a block and its
// value "1" is lost.
TEST(ConfKeyMulti, SetThroughDataKeyReplacesIt)
{
    basic::ConfKeyMulti root("r");
    root.set_key_str("a", "1");
    root.set_key_str("a/b", "2");
    EXPECT_EQ(root.get_nbr_keys(), 1);
    EXPECT_NE(dynamic_cast<const basic::ConfKeyMulti*>(root.walk_key_tree("a")), nullptr);
    EXPECT_EQ(root.get_key_str("a/b"), "2");
}

// The first key named "a" decides the walk, whatever its kind.
TEST(ConfKeyMulti, WalkStopsAtDataKey)
{
    basic::ConfKeyMulti root("r");
    root.push_back(basic::ConfKeyData("a", "1"));
    basic::ConfKeyMulti later("a");
    later.push_back(basic::ConfKeyData("b", "2"));
    root.push_back(later);
    EXPECT_EQ(root.walk_key_tree("a/b"), nullptr);  // the later block is not looked at
}

TEST(ConfKeyMulti, InvalidPaths)
{
    basic::ConfKeyMulti root("r");
    EXPECT_EQ(thrown_text([&] { root.is_key_existing(""); }), txt_invalid_path);
    EXPECT_EQ(thrown_text([&] { root.is_key_existing("/a"); }), txt_invalid_path);
    EXPECT_EQ(thrown_text([&] { root.get_key_str("/a"); }), txt_invalid_path);
    EXPECT_EQ(thrown_text([&] { root.set_key_str("", "1"); }), txt_invalid_path);
    EXPECT_EQ(thrown_text([&] { root.is_key_unique(""); }), txt_invalid_path);
    // An empty path element is noticed only when the walk reaches it. With "a" missing the answer
    // is just false; set_key_str() then creates "a" before it throws, and from then on the same
    // lookup throws as well. The order of these four checks therefore matters.
    EXPECT_FALSE(root.is_key_existing("a//b"));  // "a" is missing: no error
    EXPECT_EQ(thrown_text([&] { root.set_key_str("a//b", "1"); }), txt_invalid_path);
    EXPECT_TRUE(root.is_key_existing("a"));  // created before the error
    EXPECT_EQ(thrown_text([&] { root.is_key_existing("a//b"); }), txt_invalid_path);

    std::string head;
    std::string last;
    // Cuts at the last delimiter of either sort, so "a/b\c" gives "a/b" and "c". A path without
    // one leaves the head empty, and nothing after the last one is an error.
    basic::ConfKeyMulti::split_key_path_last(head, last, "a/b\\c");
    EXPECT_EQ(head, "a/b");
    EXPECT_EQ(last, "c");
    basic::ConfKeyMulti::split_key_path_last(head, last, "c");
    EXPECT_EQ(head, "");
    EXPECT_EQ(last, "c");
    EXPECT_EQ(thrown_text([&] { basic::ConfKeyMulti::split_key_path_last(head, last, "a/"); }),
              txt_invalid_path);
}

// A path that leads nowhere counts as unique, so false means that the last name occurs more than
// once.
TEST(ConfKeyMulti, Uniqueness)
{
    basic::ConfKeyMulti root("r");
    EXPECT_TRUE(root.is_key_unique("a/b"));
    basic::ConfKeyMulti a("a");
    a.push_back(basic::ConfKeyData("b", "1"));
    root.push_back(a);
    EXPECT_TRUE(root.is_key_unique("a/b"));
    a.push_back(basic::ConfKeyData("b", "2"));
    // The root holds its own copy of "a", so the second "b" counts only after the block is set
    // again.
    root.set_key(0, a);
    EXPECT_FALSE(root.is_key_unique("a/b"));
    EXPECT_TRUE(root.is_key_unique("a/c"));
}

// Assignment replaces the sub-keys, so "old" is gone, but the target keeps its name and comment.
// The copy constructor takes all three.
TEST(ConfKeyMulti, AssignmentCopiesSubKeysOnly)
{
    basic::ConfKeyMulti src("src");
    src.set_comment("from");
    src.set_key_str("k", "v");
    basic::ConfKeyMulti dst("dst");
    dst.set_comment("to");
    dst.set_key_str("old", "1");
    dst = src;
    EXPECT_EQ(dst.get_name(), "dst");
    EXPECT_EQ(dst.get_comment(), "to");
    ASSERT_EQ(dst.get_nbr_keys(), 1);
    EXPECT_EQ(dst.get_key_str("k"), "v");
    // Self-assignment must not clear the sub-keys before they are copied.
    dst = dst;
    EXPECT_EQ(dst.get_key_str("k"), "v");

    basic::ConfKeyMulti copy(src);
    EXPECT_EQ(copy.get_name(), "src");
    EXPECT_EQ(copy.get_comment(), "from");
    EXPECT_EQ(copy.get_key_str("k"), "v");
}

TEST(ConfKeyContentMulti, ListOperations)
{
    basic::ConfKeyContentMulti list;
    list.push_back(basic::ConfKeyContentString("a"));
    basic::ConfKeyContentMulti inner;
    inner.push_back(basic::ConfKeyContentString("b"));
    list.push_back(inner);
    list.set_content(0, basic::ConfKeyContentString("c"));
    // The copy must be deep: removing from the original leaves both elements here.
    basic::ConfKeyContentMulti copy(list);
    list.remove(0);
    ASSERT_EQ(copy.get_nbr_contents(), 2);
    EXPECT_EQ(static_cast<basic::ConfKeyContentString&>(copy[0]).get_text(), "c");
    EXPECT_EQ(static_cast<basic::ConfKeyContentMulti&>(copy[1]).get_nbr_contents(), 1);
    EXPECT_EQ(list.get_nbr_contents(), 1);
    copy = list;
    EXPECT_EQ(copy.get_nbr_contents(), 1);

    basic::ConfKeyData data("d", list);
    basic::ConfKeyData data_copy(data);
    // Each data key owns its content, so a copied key must not share it with the source.
    EXPECT_NE(&data.use_content(), &data_copy.use_content());
}

}  // namespace
