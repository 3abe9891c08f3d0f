/*
 * Lists real temporary folders and checks the entries, the log lines and the clean-up after
 * failure. A DirectoryLister reads the folder while it is being constructed, so a test must create
 * its files first. Problems with the path show up as an empty list and a logged error, while
 * running out of memory surfaces as std::bad_alloc. The last test covers the descriptor's flag
 * bits and its copy.
 */
#include "zel/sys/DirectoryLister.h"

#include "support/AllocGuard.h"
#include "support/LogCapture.h"
#include "zel/zdbg/LogMgr.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace
{

using zel::sys::DirectoryLister;
using zel::util::FileDescriptor;

class ListingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tvx_list_XXXXXX";
        // mkdtemp() replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        _dir        = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        const std::string cmd = "rm -rf '" + _dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Searches by name because the order of a folder listing is not fixed. The result points into
    // the lister's own list, so the lister must outlive it; nullptr means no such entry.
    const FileDescriptor* find(const DirectoryLister& l, const std::string& name)
    {
        for (const auto& fd : l.get_filelist())
        {
            if (fd.get_name() == name) { return &fd; }
        }
        return nullptr;
    }

    std::string _dir;
};

TEST_F(ListingFixture, EntriesWithTheirFields)
{
    std::ofstream(_dir + "/a.txt") << "abc";
    std::ofstream(_dir + "/.dot") << "";
    mkdir((_dir + "/folder").c_str(), 0755);
    symlink((_dir + "/folder").c_str(), (_dir + "/link").c_str());
    const DirectoryLister l(_dir + "/");
    EXPECT_EQ(l.get_pathname(), _dir + "/");
    // Two files, the folder and the link; the "." and ".." entries are left out.
    ASSERT_EQ(l.get_nbr_elt(), 4);
    EXPECT_EQ(find(l, "."), nullptr);
    EXPECT_EQ(find(l, ".."), nullptr);
    const FileDescriptor* a = find(l, "a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_length(), 3);
    EXPECT_FALSE(a->is_directory());
    EXPECT_TRUE(a->get_modification_date().is_valid());
    const FileDescriptor* f = find(l, "folder");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->is_directory());
    EXPECT_EQ(f->get_length(), 0);
    EXPECT_FALSE(find(l, ".dot")->is_hidden());     // the name is not examined
    EXPECT_FALSE(find(l, "link")->is_directory());  // a link is never followed
}

TEST_F(ListingFixture, TrailingSlashListsTheSameEntries)
{
    std::ofstream(_dir + "/x") << "";
    const DirectoryLister with(_dir + "/");
    const DirectoryLister without(_dir);
    ASSERT_EQ(with.get_nbr_elt(), without.get_nbr_elt());
    // With a single file in the folder, index 0 can be compared without relying on any listing
    // order.
    EXPECT_EQ(with[0].get_name(), without[0].get_name());
}

TEST_F(ListingFixture, EmptyFolderHasNoEntryAndNoError)
{
    tvx::test::LogCapture cap;
    const DirectoryLister l(_dir);
    EXPECT_EQ(l.get_nbr_elt(), 0);
    EXPECT_EQ(cap.count("INFO", "DirectoryListerImpl::collect_files for '" + _dir + "'"), 1);
    for (const auto& line : cap.get_lines())
    {
        EXPECT_EQ(line.find("\tERROR\t"), std::string::npos);
    }
}

TEST_F(ListingFixture, MissingFolderAndFileGiveEmptyListsAndOneError)
{
    tvx::test::LogCapture cap;
    // The path is given with a trailing slash, but the logged path below has none: it is removed
    // before the folder is looked up.
    const DirectoryLister missing(_dir + "/none/");
    EXPECT_EQ(missing.get_nbr_elt(), 0);
    EXPECT_EQ(
        cap.count("ERROR", "DirectoryListerImpl::collect_files '" + _dir + "/none' does not exist"),
        1);
    std::ofstream(_dir + "/file") << "";
    const DirectoryLister file(_dir + "/file");
    EXPECT_EQ(file.get_nbr_elt(), 0);
    // The capture still holds the first error, so this text must differ from it to be counted
    // separately.
    EXPECT_EQ(cap.count("ERROR", "DirectoryListerImpl::collect_files directory_flag is false"), 1);
}

TEST_F(ListingFixture, RunningOutOfMemoryClosesTheFolder)
{
    // Twenty entries make the listing allocate many times, which gives the failure many places to
    // strike.
    for (int k = 0; k < 20; ++k) { std::ofstream(_dir + "/f" + std::to_string(k)) << ""; }
    // Opening /proc/self/fd takes a descriptor itself. It is part of both counts, so it cancels
    // out in the comparison.
    auto count_fd = []()
    {
        long n = 0;
        for (const auto& ent : std::filesystem::directory_iterator("/proc/self/fd"))
        {
            (void)ent;
            ++n;
        }
        return n;
    };
    zel::zdbg::LogMgr::use_instance();  // the log exists before memory runs out
    const long before  = count_fd();
    int        nbr_err = 0;
    // The allowance grows by one allocation per round, so the failure point moves step by step
    // from the start of the listing towards its end.
    for (std::size_t nbr_ok = 0; nbr_ok < 200; ++nbr_ok)
    {
        try
        {
            // Declared before the lister, so it is still active while the lister is built.
            // Unwinding destroys it before the handler runs.
            tvx::test::AllocFailure fail(nbr_ok);
            const DirectoryLister   lister(_dir);
        }
        catch (const std::bad_alloc&)
        {
            ++nbr_err;
        }
    }
    EXPECT_GT(nbr_err, 20);  // the failures reached the middle of the listing
    EXPECT_EQ(count_fd(), before);
}

TEST(FileDescriptor, FlagsAndCopy)
{
    // The first argument is bit 0 and the third is bit 2: 1 + 4 = 5.
    EXPECT_EQ(FileDescriptor::make_flags(true, false, true, false), 5);
    zel::sys::UtcTime c, m;
    c.set(10);
    m.set(20);
    const FileDescriptor fd("n", c, m, 77, FileDescriptor::make_flags(false, true, true, true));
    const FileDescriptor copy(fd);
    EXPECT_EQ(copy.get_name(), "n");
    EXPECT_EQ(copy.get_creation_date(), c);
    EXPECT_EQ(copy.get_modification_date(), m);
    EXPECT_EQ(copy.get_length(), 77);
    EXPECT_FALSE(copy.is_directory());
    EXPECT_TRUE(copy.is_read_only());
    EXPECT_TRUE(copy.is_hidden());
    EXPECT_TRUE(copy.is_system());
}

}  // namespace
