/*
 * Checks how FileOp converts, compares and splits path names, and how it looks at real paths. Two
 * forms are in play: the system form with '/' between parts, and a portable form where "^/" is the
 * delimiter and "^^" stands for a plain '^'. Tables of rows feed the parameterised suites; loose
 * cases and the file system checks are plain tests.
 */
#include "sys/FileOp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{

using sys::FileOp;

// One path in both forms. Each row is checked in both directions, so it has to survive the round
// trip.
struct PortRow
{
    // Becomes part of the test name, so it must be unique in its table and free of spaces and
    // punctuation.
    const char* name;
    const char* sys_path;
    const char* port_path;
};

class FileOpPortable : public ::testing::TestWithParam<PortRow>
{
};

TEST_P(FileOpPortable, ConvertsBothWays)
{
    EXPECT_EQ(GetParam().port_path, FileOp::conv_path_sys_to_port(GetParam().sys_path));
    EXPECT_EQ(GetParam().sys_path, FileOp::conv_path_port_to_sys(GetParam().port_path));
}

// EscapeRun piece by piece: the first two '^' become "^^^^", '/' becomes "^/" and the last '^'
// becomes "^^". Bytes of multi-byte characters pass unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, FileOpPortable,
                         ::testing::Values(PortRow{"Escapes", "/Users/a^b/x", "^/Users^/a^^b^/x"},
                                           PortRow{"Empty", "", ""},
                                           PortRow{"EscapeRun", "^^/^", "^^^^^/^^"},
                                           PortRow{"Utf8Kept", "/Mus\xC3\xAFk/\xE2\x82\xAC",
                                                   "^/Mus\xC3\xAFk^/\xE2\x82\xAC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileOpPortable, ReadsLooseTextAsTheRulesSay)
{
    EXPECT_EQ("a/b", FileOp::conv_path_port_to_sys("a/b"));  // a bare '/' stays
    EXPECT_EQ("ab", FileOp::conv_path_port_to_sys("a^xb"));  // unknown escape dropped
    EXPECT_EQ("a", FileOp::conv_path_port_to_sys("a^"));     // trailing lone escape
    EXPECT_TRUE(FileOp::is_delimiter_port("^/x"));
    // The first '^' escapes the second, so the '/' after them is bare.
    EXPECT_FALSE(FileOp::is_delimiter_port("^^/"));
    EXPECT_FALSE(FileOp::is_delimiter_port("/"));
    EXPECT_FALSE(FileOp::is_delimiter_port(""));
}

TEST(FileOpCompare, IgnoresCaseButNotLength)
{
    EXPECT_TRUE(FileOp::compare_pathname("/Users/Me/File", "/users/me/file"));
    // A trailing delimiter counts; nothing is normalised before the comparison.
    EXPECT_FALSE(FileOp::compare_pathname("/a/b", "/a/b/"));
    EXPECT_TRUE(FileOp::compare_pathname("", ""));
    EXPECT_FALSE(FileOp::compare_pathname("/a/b", "/a/c"));
    EXPECT_FALSE(FileOp::compare_pathname("\xC3\xA9", "\xC3\x89"));  // ASCII folding only
    EXPECT_TRUE(FileOp::compare_pathname_port("^/A^/b", "^/a^/B"));
    EXPECT_FALSE(FileOp::compare_pathname_port("^/a", "^/a^/"));
}

// The folder comes without its trailing delimiter. A file at the root and a bare name both give an
// empty folder, so the folder alone cannot tell them apart.
struct SplitRow
{
    const char* name;
    const char* path;
    const char* folder;
    const char* file;
};

class FileOpSplit : public ::testing::TestWithParam<SplitRow>
{
};

TEST_P(FileOpSplit, CutsAtTheLastDelimiter)
{
    EXPECT_EQ(GetParam().folder, FileOp::extract_pathname(GetParam().path));
    EXPECT_EQ(GetParam().file, FileOp::extract_filename(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(Paths, FileOpSplit,
                         ::testing::Values(SplitRow{"File", "/a/b/c.wav", "/a/b", "c.wav"},
                                           SplitRow{"TrailingSlash", "/a/b/", "/a/b", ""},
                                           SplitRow{"AtRoot", "/c.wav", "", "c.wav"},
                                           SplitRow{"Empty", "", "", ""},
                                           SplitRow{"BareName", "c.wav", "", "c.wav"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileOpSplit, PortableFormsSplitTheSystemPath)
{
    EXPECT_EQ("^/a^/b", FileOp::extract_pathname_port("^/a^/b^/c"));
    // The escaped '^' is not taken for a delimiter and stays escaped in the result.
    EXPECT_EQ("c^^d", FileOp::extract_filename_port("^/a^/b^/c^^d"));
}

// Neither check opens the path: a FIFO without a writer would hold an open for ever (the alarm
// ends a hung run).
TEST(FileOpExisting, LooksAtThePathWithoutOpeningIt)
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char dir_tpl[] = "/tmp/tvx_fileop_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir_tpl));
    const std::string dir  = dir_tpl;
    const std::string file = dir + "/x.bin";
    const std::string fifo = dir + "/fifo";
    EXPECT_FALSE(FileOp::is_existing(file));
    EXPECT_FALSE(FileOp::is_regular_file(file));
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

    ::alarm(5);
    const struct
    {
        std::string path;
        bool        exists;
        bool        regular;
    } cases[] = {{file, true, true}, {fifo, true, false}, {dir, true, false}, {"", false, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.exists, FileOp::is_existing(c.path)) << c.path;
        EXPECT_EQ(c.regular, FileOp::is_regular_file(c.path)) << c.path;
    }
    ::alarm(0);
    // The folder goes last, since rmdir takes only an empty one.
    std::remove(fifo.c_str());
    std::remove(file.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
