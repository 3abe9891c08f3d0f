/*
 * Checks sys::MacFile on real files: creation, the one position shared by reads and writes,
 * errors, and what ends up on disk. The fixture gives each test its own folder. A file made from a
 * folder and a name is created when missing; one made from a full reference is not. Tests open,
 * read or write, close, and then compare the content through the whole-file helpers.
 */
#include "sys/MacFile.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using sys::MacFile;

class MacFileTest : public ::testing::Test
{
protected:
    tvx::test::TempDir _dir;
    zel::sys::FSRef    folder() const { return zel::sys::FSRef{_dir.get_path()}; }
    std::string        path(const char* name) const { return _dir.get_path() + "/" + name; }
};

TEST_F(MacFileTest, MakingOnAMissingNameCreatesAnEmptyFile)
{
    // No open() follows: the constructor alone creates the file.
    MacFile     file(folder(), "new.bin");
    struct stat st = {};
    ASSERT_EQ(0, ::stat(path("new.bin").c_str(), &st));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(path("new.bin"), file.get_file_ref()._path);
}

TEST_F(MacFileTest, MakingOnAnExistingNameKeepsItsContent)
{
    tvx::test::write_file(path("old.bin"), "content");
    MacFile file(folder(), "old.bin");
    EXPECT_EQ("content", tvx::test::read_file(path("old.bin")));
}

TEST_F(MacFileTest, ReadsAndWritesShareOnePosition)
{
    MacFile file(folder(), "rw.bin");
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_READ_WRITE));
    EXPECT_EQ(MacFile::Error_OK, file.write("0123456789", 10));
    EXPECT_EQ(10, file.get_pos());
    char buf[4] = {};
    EXPECT_EQ(MacFile::Error_READ_FAILED, file.read(buf, 4));  // nothing after byte 10
    EXPECT_EQ(10, file.get_pos());
    // The failed read did not move the position, so these bytes go to 10 to 13.
    EXPECT_EQ(MacFile::Error_OK, file.write("abcd", 4));
    EXPECT_EQ(MacFile::Error_OK, file.close());

    // The position survives close and open.
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_WRITE));
    EXPECT_EQ(MacFile::Error_OK, file.write("XY", 2));
    EXPECT_EQ(MacFile::Error_OK, file.close());
    // Ten digits, four letters at 10 and two at 14 make 16 bytes. Opening again for writing
    // neither cuts the file nor goes back to its start.
    EXPECT_EQ("0123456789abcdXY", tvx::test::read_file(path("rw.bin")));
}

TEST_F(MacFileTest, WrongDirectionGivesBadMode)
{
    tvx::test::write_file(path("f.bin"), "abcd");
    MacFile               file(zel::sys::FSRef{path("f.bin")});
    char                  buf[4];
    tvx::test::LogCapture log;
    EXPECT_EQ(MacFile::Error_BAD_MODE, file.read(buf, 4));  // not open
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_WRITE));
    EXPECT_EQ(MacFile::Error_BAD_MODE, file.read(buf, 4));
    ASSERT_EQ(MacFile::Error_OK, file.close());
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_READ));
    EXPECT_EQ(MacFile::Error_BAD_MODE, file.write(buf, 4));
    EXPECT_EQ(MacFile::Error_OK, file.close());
    EXPECT_EQ(MacFile::Error_NOT_OPEN, file.close());
    EXPECT_EQ(0, file.get_pos());
    // Calls in the wrong mode show only in the return code; nothing is logged and the position
    // stays, unlike a failed read or open, which logs an error.
    EXPECT_TRUE(log.get_lines().empty());
}

TEST_F(MacFileTest, ReadingPastTheEndFailsAndKeepsThePosition)
{
    tvx::test::write_file(path("short.bin"), "abcd");
    MacFile file(zel::sys::FSRef{path("short.bin")});
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_READ));
    char                  buf[8] = {};
    tvx::test::LogCapture log;
    // A read is all or nothing: 8 bytes from a file of 4 fail, and the position stays at 0, so the
    // read of 4 below gets the whole file.
    EXPECT_EQ(MacFile::Error_READ_FAILED, file.read(buf, 8));
    EXPECT_EQ(0, file.get_pos());
    EXPECT_EQ(1, log.count("ERROR", "MacFile::read : FSReadFork failed with error -39"));
    EXPECT_EQ(MacFile::Error_OK, file.read(buf, 4));
    EXPECT_EQ("abcd", std::string(buf, 4));
}

TEST_F(MacFileTest, ShorterWriteKeepsTheOldTail)
{
    tvx::test::write_file(path("tail.bin"), "0123456789");
    MacFile file(zel::sys::FSRef{path("tail.bin")});
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_WRITE));
    EXPECT_EQ(MacFile::Error_OK, file.write("ab", 2));
    file.close();
    // Opening for writing does not truncate: only the first two digits are replaced.
    EXPECT_EQ("ab23456789", tvx::test::read_file(path("tail.bin")));
}

TEST_F(MacFileTest, MissingFileDoesNotOpen)
{
    MacFile               file(zel::sys::FSRef{path("none.bin")});
    tvx::test::LogCapture log;
    EXPECT_EQ(MacFile::Error_OPEN_FAILED, file.open(MacFile::OpenMode_READ));
    EXPECT_EQ(1, log.count("ERROR", "MacFile::open : FSOpenFork failed with error -2"));
    // A failed open leaves the object closed.
    EXPECT_EQ(MacFile::Error_NOT_OPEN, file.close());
}

TEST_F(MacFileTest, FailedWriteCutsTheFileAtThePosition)
{
    tvx::test::write_file(path("full.bin"), "0123456789");
    MacFile file(zel::sys::FSRef{path("full.bin")});
    ASSERT_EQ(MacFile::Error_OK, file.open(MacFile::OpenMode_READ_WRITE));
    char buf[4];
    ASSERT_EQ(MacFile::Error_OK, file.read(buf, 4));
    // A bad source address makes the system refuse the write.
    EXPECT_EQ(MacFile::Error_WRITE_FAILED, file.write(reinterpret_cast<const void*>(16), 4));
    // The read moved the position to 4 and the failed write left it there. The file is cut at that
    // point, so "0123" stays and the old "456789" is gone.
    EXPECT_EQ(4, file.get_pos());
    file.close();
    EXPECT_EQ("0123", tvx::test::read_file(path("full.bin")));
}

}  // namespace
