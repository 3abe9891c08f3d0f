/*
 * Checks the key store through PersistentKeyList, which keeps text values under names in node
 * files below the Preferences folder. A node is a folder named by a relative path, with one binary
 * file: a 32-bit count, then a name and a value for each key, each written as a 32-bit length and
 * its bytes. The fixture points XDG_CONFIG_HOME at a temporary folder. Tests build such files with
 * i32() and str() to compare them byte for byte, or plant damaged ones and check what is read,
 * logged and kept.
 */
#include "sys/RegistryKeyManager.h"

#include "sys/PersistentKeyList.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{

using sys::PersistentKeyList;
using sys::RegistryKeyManager;

// lstat does not follow links, so even a link that leads nowhere counts as existing.
bool exists(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host-order 32-bit integer as the node file holds it.
std::string i32(int32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// The length counts bytes and no terminator follows: str("ab") is 6 bytes, 4 for the length and 2
// for the text.
std::string str(const std::string& txt) { return i32(int32_t(txt.size())) + txt; }

// Looks for the level between its tabs, so the bare word in a message does not count.
int nbr_errors(const tvx::test::LogCapture& log)
{
    int n = 0;
    for (const std::string& l : log.get_lines()) { n += (l.find("\tERROR\t") != std::string::npos); }
    return n;
}

// Every test works in a Preferences folder of its own.
class KeyStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old_ptr = std::getenv("XDG_CONFIG_HOME");
        // An unset variable and an empty one have to be put back differently, hence the flag
        // beside the text.
        _had_old_flag       = (old_ptr != nullptr);
        // Copied, because the setenv below may make the pointer stale.
        if (_had_old_flag) { _old = old_ptr; }
        _prefs = _dir.get_path() + "/prefs";
        ::mkdir(_prefs.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", _prefs.c_str(), 1);
    }
    void TearDown() override
    {
        if (_had_old_flag) { ::setenv("XDG_CONFIG_HOME", _old.c_str(), 1); }
        else { ::unsetenv("XDG_CONFIG_HOME"); }
    }
    std::string node_file(const std::string& rel) const
    {
        // An empty rel puts the file straight into the Preferences folder, without a doubled '/'.
        return _prefs + (rel.empty() ? "" : "/" + rel) + "/#keys_macho_intel";
    }

    tvx::test::TempDir _dir;
    std::string        _prefs;
    std::string        _old;
    bool               _had_old_flag = false;
};

TEST_F(KeyStore, WritesTheExactNodeFile)
{
    PersistentKeyList keys("Vantrel/TessaronVX", true);
    EXPECT_EQ(0, keys.set_key("Mouse", "1"));
    EXPECT_EQ(0, keys.set_key("Alpha", "xyz"));
    EXPECT_EQ(0, keys.set_key("zeta", ""));
    // Names are stored in lower case and sorted, whatever the order of the calls; values stay as
    // given. The count in the first 4 bytes is checked on its own below.
    EXPECT_EQ(str("alpha") + str("xyz") + str("mouse") + str("1") + str("zeta") + str(""),
              tvx::test::read_file(node_file("Vantrel/TessaronVX")).substr(4));
    EXPECT_EQ(i32(3), tvx::test::read_file(node_file("Vantrel/TessaronVX")).substr(0, 4));

    size_t nbr_file = 0;  // no temporary file left behind
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(_prefs + "/Vantrel/TessaronVX"))
    {
        ++nbr_file;
    }
    EXPECT_EQ(1u, nbr_file);

    EXPECT_EQ(0, keys.set_key("beta", "b"));  // four entries, in order
    EXPECT_EQ(i32(4) + str("alpha") + str("xyz") + str("beta") + str("b") + str("mouse") +
                  str("1") + str("zeta") + str(""),
              tvx::test::read_file(node_file("Vantrel/TessaronVX")));
}

TEST_F(KeyStore, KeyNamesIgnoreAsciiCase)
{
    PersistentKeyList keys("n", true);
    ASSERT_EQ(0, keys.set_key("AutoLoad", "on"));
    ASSERT_EQ(0, keys.set_key("AUTOLOAD", "off"));
    std::string value = "untouched";
    EXPECT_EQ(0, keys.get_key("autoload", value));
    EXPECT_EQ("off", value);
    // The second set_key replaced the first, so one entry is left.
    EXPECT_EQ(i32(1) + str("autoload") + str("off"), tvx::test::read_file(node_file("n")));
}

TEST_F(KeyStore, EmptyValueIsFound)
{
    PersistentKeyList keys("", true);  // the Preferences folder itself
    ASSERT_EQ(0, keys.set_key("k", ""));
    EXPECT_TRUE(exists(node_file("")));
    // Starts with other text, so that a value that was never written shows. The result 0 is what
    // tells an empty value from a missing key, which gives -1.
    std::string value = "x";
    EXPECT_EQ(0, keys.get_key("k", value));
    EXPECT_EQ("", value);
}

TEST_F(KeyStore, MissingKeyLeavesTheValueAndAnEmptyFile)
{
    std::string           value = "caller";
    tvx::test::LogCapture log;
    // Reading from an unknown node already makes its folder and an empty node file, both checked
    // below.
    EXPECT_EQ(-1, PersistentKeyList("fresh", true).get_key("None", value));
    EXPECT_EQ(1,
              log.count("WARNING",
                        "RegistryKeyManager::get_key key name not found [fresh | None | caller]."));
    EXPECT_EQ(1,
              log.count("INFO", "RegistryKeyManager::create_directory : Created directory fresh"));
    // A node nothing was written to yet is normal on a first run, not an error.
    EXPECT_EQ(0, nbr_errors(log));
    EXPECT_EQ("caller", value);
    EXPECT_EQ("", tvx::test::read_file(node_file("fresh")));
    // Asked again, the empty node reads as empty again.
    EXPECT_EQ(-1, PersistentKeyList("fresh", true).get_key("None", value));
    EXPECT_EQ(0, nbr_errors(log));
}

// A node file cut inside its key count is damaged: said so, and taken away.
TEST_F(KeyStore, NodeCutInsideItsCountIsAnError)
{
    ASSERT_EQ(0, PersistentKeyList("cut", true).set_key("k", "v"));
    {
        // The file now ends after 2 of the 4 bytes of its count.
        std::ofstream out(node_file("cut"), std::ios::binary | std::ios::trunc);
        // The length is passed because the second byte is a zero, which would end a C string.
        out.write("\1\0", 2);
    }
    std::string           value = "caller";
    tvx::test::LogCapture log;
    EXPECT_EQ(-1, PersistentKeyList("cut", true).get_key("k", value));
    EXPECT_EQ("caller", value);
    EXPECT_EQ(1, log.count("ERROR", "MacFile::read : FSReadFork failed with error -39"));
    EXPECT_EQ(1, log.count("ERROR",
                           "RegistryKeyManager::read_node_key_map can't read nbr_key, err = 7."));
}

TEST_F(KeyStore, TrailingSlashNamesTheSameNode)
{
    // split_path() drops the empty part after a last '/', so both spellings lead to one folder.
    ASSERT_EQ(0, PersistentKeyList("a/b/", true).set_key("k", "v"));
    std::string value;
    EXPECT_EQ(0, PersistentKeyList("a/b", true).get_key("k", value));
    EXPECT_EQ("v", value);
}

TEST_F(KeyStore, PathCharactersAreCheckedOnlyWhenReading)
{
    std::string value;
    try
    {
        PersistentKeyList("a:b", true).get_key("k", value);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("sys::RegistryKeyManager::get_key () : rel_path is invalid.", e.what());
    }
    // The throw comes before any folder is made. Writing, next, accepts the same path.
    EXPECT_FALSE(exists(_prefs + "/a:b"));
    EXPECT_EQ(0, PersistentKeyList("a:b", true).set_key("k", "v"));
    EXPECT_TRUE(exists(node_file("a:b")));
    EXPECT_TRUE(RegistryKeyManager::check_rel_path_name("Vantrel/Tessaron VX-1.0_b"));
    // Bytes outside ASCII and control characters such as the tab are refused; letters, digits,
    // '/', space, '-', '.' and '_' pass.
    EXPECT_FALSE(RegistryKeyManager::check_rel_path_name("caf\xC3\xA9"));
    EXPECT_FALSE(RegistryKeyManager::check_rel_path_name("a\tb"));
}

struct EscapeRow
{
    const char* name;
    const char* rel_path;
};

class KeyStoreEscape : public KeyStore, public ::testing::WithParamInterface<EscapeRow>
{
};

// Reading throws and writing returns -1. The paths checked afterwards are where a node would land
// if the path were followed: beside the Preferences folder for "..", in "x" next to it for "../x"
// and "a/../../x", and at the root for "/x".
TEST_P(KeyStoreEscape, NoPathLeavesThePreferencesFolder)
{
    std::string value;
    EXPECT_THROW(PersistentKeyList(GetParam().rel_path, true).get_key("k", value),
                 std::runtime_error);
    EXPECT_EQ(-1, PersistentKeyList(GetParam().rel_path, true).set_key("k", "v"));
    EXPECT_FALSE(exists(_dir.get_path() + "/#keys_macho_intel"));
    EXPECT_FALSE(exists(_dir.get_path() + "/x"));
    EXPECT_FALSE(exists("/x/#keys_macho_intel"));
}

// Dot and EmptyInside would stay inside the folder, but as second names for the node "a/b"; they
// are refused like the others.
INSTANTIATE_TEST_SUITE_P(Paths, KeyStoreEscape,
                         ::testing::Values(EscapeRow{"Parent", ".."},
                                           EscapeRow{"ParentChild", "../x"},
                                           EscapeRow{"Inner", "a/../../x"},
                                           EscapeRow{"Absolute", "/x"}, EscapeRow{"Dot", "a/./b"},
                                           EscapeRow{"EmptyInside", "a//b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyStore, SplitsPathsAsTheRulesSay)
{
    std::vector<std::string> elt_list;
    RegistryKeyManager::split_path(elt_list, "");
    EXPECT_TRUE(elt_list.empty());
    RegistryKeyManager::split_path(elt_list, "a/b/");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), elt_list);
    // split_path() appends to the list, so it is emptied between calls.
    elt_list.clear();
    RegistryKeyManager::split_path(elt_list, "/a");
    // A leading '/' gives an empty first part, which keeps "/a" apart from "a".
    EXPECT_EQ((std::vector<std::string>{"", "a"}), elt_list);
}

TEST_F(KeyStore, FileInPlaceOfANodeFolderIsKept)
{
    tvx::test::write_file(_prefs + "/Vantrel", "not a folder");
    tvx::test::LogCapture log;
    // The file stands in the way twice: here as the parent of "x", and below as the node itself.
    // Both calls fail and its content stays.
    EXPECT_EQ(-1, PersistentKeyList("Vantrel/x", true).set_key("k", "v"));
    std::string value;
    EXPECT_EQ(-1, PersistentKeyList("Vantrel", true).get_key("k", value));
    EXPECT_EQ("not a folder", tvx::test::read_file(_prefs + "/Vantrel"));
    EXPECT_EQ(2,  // once per call
              log.count("ERROR",
                        "RegistryKeyManager::create_directory : Vantrel is a file, keeping it."));
}

TEST_F(KeyStore, UnwritableNodeFileIsAnError)
{
    // A folder where the node file belongs: the new image cannot take its place.
    ::mkdir((_prefs + "/n").c_str(), 0700);
    ::mkdir(node_file("n").c_str(), 0700);
    EXPECT_EQ(-1, PersistentKeyList("n", true).set_key("k", "v"));
    // What stands in the place of the node file must not be removed to make room.
    EXPECT_TRUE(is_dir(node_file("n")));
}

TEST_F(KeyStore, MissingPreferencesFolderThrows)
{
    ::setenv("XDG_CONFIG_HOME", (_dir.get_path() + "/gone").c_str(), 1);
    std::string value;
    try
    {
        // Other failed writes return -1; a missing Preferences folder throws from set_key() as
        // well as from get_key(). The store does not create that folder itself.
        PersistentKeyList("n", true).set_key("k", "v");
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(
            "sys::RegistryKeyManager::get_registry_path () : Cannot find preferences path.",
            e.what());
    }
    EXPECT_THROW(PersistentKeyList("n", true).get_key("k", value), std::runtime_error);
}

struct DamageRow
{
    const char* name;
    // A std::string and not a char pointer, since the content holds zero bytes.
    std::string content;
    bool        found;  // key "a" with value "1"
    bool        kept;   // the file is still there after the read
};

class KeyStoreDamage : public KeyStore, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(KeyStoreDamage, ReadsWhatItCanAndDropsBadFiles)
{
    ::mkdir((_prefs + "/d").c_str(), 0700);
    tvx::test::write_file(node_file("d"), GetParam().content);
    std::string value;
    // The result must be 0 when "a" came before the fault, and -1 otherwise.
    EXPECT_EQ(GetParam().found ? 0 : -1, PersistentKeyList("d", true).get_key("a", value));
    if (GetParam().found) { EXPECT_EQ("1", value); }
    EXPECT_EQ(GetParam().kept, exists(node_file("d")));
}

// A count of zero or less reads as no keys, and the file stays. CountBeyondEntries promises 3
// entries but "b" has no value: "a" is found and the file is dropped. A string may have 100000
// bytes; a length of 100001 or below zero is a fault. Bytes after the last counted entry do no
// harm, as TailIgnored shows.
INSTANTIATE_TEST_SUITE_P(
    Files, KeyStoreDamage,
    ::testing::Values(
        DamageRow{"ShorterThanACount", std::string("\x01\x00", 2), false, true},
        DamageRow{"ZeroCount", i32(0) + str("a") + str("1"), false, true},
        DamageRow{"NegativeCount", i32(-5) + str("a") + str("1"), false, true},
        DamageRow{"CountBeyondEntries", i32(3) + str("a") + str("1") + str("b"), true, false},
        DamageRow{"LongestString",
                  i32(2) + str("a") + str("1") + str("b") + str(std::string(100000, 'v')), true,
                  true},
        DamageRow{"TooLongString", i32(2) + str("a") + str("1") + i32(100001) + "b", true, false},
        DamageRow{"NegativeLength", i32(1) + i32(-1) + "a", false, false},
        DamageRow{"TailIgnored", i32(1) + str("a") + str("1") + "garbage", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyStore, DamagedNodeKeepsEntriesReadBeforeTheFault)
{
    ::mkdir((_prefs + "/d").c_str(), 0700);
    tvx::test::write_file(node_file("d"), i32(3) + str("a") + str("1") + str("b"));
    // set_key() reads the node before it writes: it gets "a", stops at "b", which has no value,
    // adds "c" and stores the two. The new count is 2, and "b" is gone.
    EXPECT_EQ(0, PersistentKeyList("d", true).set_key("c", "3"));
    EXPECT_EQ(i32(2) + str("a") + str("1") + str("c") + str("3"),
              tvx::test::read_file(node_file("d")));
}

}  // namespace
