/*
 * Checks file references, their saved form and the lookup of standard folders against a temporary
 * tree. FileRefFactory turns a path, a file URL or saved bytes into a shared pointer, which is
 * empty when the item can't be resolved; building directly from an FSRef throws instead. A
 * reference keeps the file information it read until update_info() is called. Folder lookups read
 * the environment at call time, so tests can redirect them by changing variables.
 */
#include "zel/sys/FileRef.h"
#include "zel/sys/FileRefFactory.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

using zel::sys::FileRefFactory;
using zel::sys::FileRefSPtr;

// A fresh temporary folder holding a file, a hidden file and a sub-folder; every standard root
// is moved into it, so no test touches the real home folder.
class FileRefFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tvx_ref_XXXXXX";
        // mkdtemp() fills in the template in place and returns a pointer to it; the string takes a
        // copy before the array goes out of scope.
        _dir        = mkdtemp(tmpl);
        std::ofstream(_dir + "/file.txt") << "12345";
        std::ofstream(_dir + "/.hidden") << "x";
        mkdir((_dir + "/sub").c_str(), 0755);
        mkdir((_dir + "/home").c_str(), 0755);
        mkdir((_dir + "/home/Documents").c_str(), 0755);
        mkdir((_dir + "/state").c_str(), 0755);
        mkdir((_dir + "/state/log").c_str(), 0755);
        setenv("HOME", (_dir + "/home").c_str(), 1);
        setenv("XDG_STATE_HOME", (_dir + "/state").c_str(), 1);
        // The config and cache folders are named here but not created, which lets the tests tell a
        // known path from an existing folder.
        setenv("XDG_CONFIG_HOME", (_dir + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (_dir + "/cache").c_str(), 1);
    }
    void TearDown() override
    {
        const std::string cmd = "rm -rf '" + _dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string _dir;
};

TEST_F(FileRefFixture, SeparateReferencesToOneFileCompareEqual)
{
    const FileRefSPtr a = FileRefFactory::from_fopen(_dir + "/file.txt");
    // The detour through "sub/.." names the same file, so equality must rest on the resolved path
    // and not on the text passed in. The sub-folder has to exist for this path to resolve.
    const FileRefSPtr b = FileRefFactory::from_fopen(_dir + "/sub/../file.txt");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(*a == *b);
    // Neither sorts before the other, as a strict ordering requires of equal references.
    EXPECT_FALSE(*a < *b);
    EXPECT_FALSE(*b < *a);
    const zel::sys::FileRef copy(*a);
    EXPECT_TRUE(copy == *a);
    EXPECT_EQ(a->get_name(), "file.txt");
    EXPECT_EQ(a->get_info().get_length(), 5);
    EXPECT_FALSE(a->is_directory());
    EXPECT_FALSE(a->is_hidden());

    const FileRefSPtr sub = FileRefFactory::from_fopen(_dir + "/sub");
    EXPECT_TRUE(*sub != *a);
    EXPECT_TRUE(*a < *sub);  // ".../file.txt" sorts before ".../sub"
    EXPECT_TRUE(sub->is_directory());
}

TEST_F(FileRefFixture, DotNameIsHidden)
{
    const FileRefSPtr h = FileRefFactory::from_fopen(_dir + "/.hidden");
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->is_hidden());
}

TEST_F(FileRefFixture, PersistentFormRoundTrip)
{
    const FileRefSPtr    a = FileRefFactory::from_fopen(_dir + "/file.txt");
    // The vector starts with stale bytes: loading works only if save() does not leave them in
    // front of its own data.
    std::vector<uint8_t> bytes{1, 2, 3};
    a->save(bytes);
    const FileRefSPtr back = FileRefFactory::load(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *a);
    EXPECT_EQ(back->to_fopen(), a->to_fopen());

    tvx::test::LogCapture cap;
    std::remove((_dir + "/file.txt").c_str());
    // The same bytes no longer load, because the path is resolved again on each load and the file
    // is gone.
    EXPECT_FALSE(FileRefFactory::load(bytes));
    EXPECT_EQ(cap.count("ERROR", "FSResolveAlias failed with error 2"), 1);
}

TEST_F(FileRefFixture, MissingPathGivesEmptyPointerAndOneErrorNamingIt)
{
    tvx::test::LogCapture cap;
    const std::string     path = _dir + "/nothing here";
    EXPECT_FALSE(FileRefFactory::from_fopen(path));
    // The space in the path must reach the log unchanged.
    EXPECT_EQ(cap.count("ERROR", "FSPathMakeRef failed with error 2 for path " + path), 1);
}

TEST_F(FileRefFixture, NameKeptUntilUpdate)
{
    const FileRefSPtr a = FileRefFactory::from_fopen(_dir + "/file.txt");
    std::ofstream(_dir + "/file.txt", std::ios::app) << "678";
    // The file now holds 8 bytes, but the reference still reports the 5 it read when it was
    // created.
    EXPECT_EQ(a->get_info().get_length(), 5);
    a->update_info();
    EXPECT_EQ(a->get_info().get_length(), 8);
}

TEST_F(FileRefFixture, ConstructorThrowsRuntimeErrorForMissingItem)
{
    zel::sys::FSRef ref;
    // The record is filled in by hand because from_fopen() would return an empty pointer for a
    // missing file and never reach the exception.
    ref._path = _dir + "/gone";
    EXPECT_THROW(FileRefFactory::from_fsref(ref), std::runtime_error);
}

TEST_F(FileRefFixture, StandardFoldersFollowTheEnvironment)
{
    // These are plain path texts ending in a slash. They are returned for the config and cache
    // folders too, although SetUp() made neither.
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_USER_LOG), _dir + "/state/log/");
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_USER_PREFERENCES),
              _dir + "/config/");
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_USER_CACHE), _dir + "/cache/");
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_USER_DOCUMENTS),
              _dir + "/home/Documents/");
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_SYSTEM_ROOT), "/");
    // Without the variable, the path falls back to a default below HOME.
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_USER_LOG),
              _dir + "/home/.local/state/log/");
    setenv("TVX_LOCAL_LIBRARY", (_dir + "/lib").c_str(), 1);
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_LOCAL_LIBRARY), _dir + "/lib/");
    setenv("TVX_LOCAL_LIBRARY", "relative/path", 1);  // not absolute: ignored
    EXPECT_EQ(FileRefFactory::find_folder(FileRefFactory::Folder_LOCAL_LIBRARY),
              "/usr/local/share/");
    // The process environment outlives the test, so the variable is removed for those that follow.
    unsetenv("TVX_LOCAL_LIBRARY");
}

TEST_F(FileRefFixture, FolderLookupsFindExistingFoldersOnly)
{
    const FileRefSPtr log = FileRefFactory::get_path(FileRefFactory::Path_USER_LOG);
    ASSERT_TRUE(log);
    EXPECT_TRUE(*log == *FileRefFactory::get_user_log());
    // A reference gives its path without the final slash that find_folder() adds.
    EXPECT_EQ(log->to_fopen(), _dir + "/state/log");
    EXPECT_TRUE(FileRefFactory::get_user_documents());
    EXPECT_FALSE(FileRefFactory::get_user_desktop());  // not created by the lookup
    EXPECT_FALSE(FileRefFactory::get_user_preferences());
    // A value that names no folder gives an empty pointer, not an exception.
    EXPECT_FALSE(FileRefFactory::get_path(FileRefFactory::Path(6)));
    EXPECT_TRUE(FileRefFactory::get_path(FileRefFactory::Path_SYSTEM_ROOT));
    EXPECT_TRUE(FileRefFactory::get_path(FileRefFactory::Path_WORKING_DIR));
    EXPECT_TRUE(FileRefFactory::get_path(FileRefFactory::Path_CUR_APPLICATION));
}

TEST_F(FileRefFixture, FileUrls)
{
    // "%2E" is an escaped dot, so the file is found only if the URL is decoded first. The folder
    // path starts with a slash, which makes three in a row and leaves the host part empty.
    const FileRefSPtr a = FileRefFactory::from_url_ref("file://" + _dir + "/file%2Etxt");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_name(), "file.txt");
    EXPECT_FALSE(FileRefFactory::from_url_ref("http://example.com/file.txt"));
}

}  // namespace
