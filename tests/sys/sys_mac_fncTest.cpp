/*
 * Checks the helpers that keep colon paths, length-prefixed texts, 16-bit names, file references
 * and rectangles working on Linux, along with the loading of shared libraries. The fixture gives
 * each of its tests a fresh temporary folder to work in. File references and library loading
 * report failure as a status number, while create_directory() answers false when the entry already
 * exists and throws when the folder cannot be made.
 */
#include "sys/sys_mac_fnc.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

using namespace sys;
using namespace sys::sys_mac_fnc;

TEST(SysMacFnc, CentersARectangleOnAnother)
{
    Rect r{0, 0, 100, 200};
    // The sides differ so that swapped axes would show: (600 - 100) / 2 = 250 from the top and
    // (800 - 200) / 2 = 300 from the left, with the size kept.
    center_rect(r, Rect{0, 0, 600, 800});
    EXPECT_EQ(250, r.top);
    EXPECT_EQ(300, r.left);
    EXPECT_EQ(350, r.bottom);
    EXPECT_EQ(500, r.right);
}

TEST(SysMacFnc, ConvertsColonPaths)
{
    // The volume name before the first colon is dropped; a text without a colon names no volume
    // and gives an empty path.
    EXPECT_EQ("/Users/me/file", convert_mac_path_2_unix("Disk:Users:me:file"));
    EXPECT_EQ("", convert_mac_path_2_unix("no colon here"));
    EXPECT_EQ("/", convert_mac_path_2_unix("Disk:"));
    EXPECT_EQ("/a/b", convert_mac_path_2_unix(convert_unix_path_2_mac("/a/b")));
    EXPECT_EQ(std::string(DEFAULT_VOLUME_NAME) + ":a:b", convert_unix_path_2_mac("/a/b"));
}

TEST(SysMacFnc, LengthPrefixedTextsNeverClaimMoreThanCopied)
{
    // One length byte and at most 255 characters fill the array. The 0xEE filling means that no
    // zero stands there beforehand to end the text by luck.
    unsigned char p_arr[256];
    std::memset(p_arr, 0xEE, sizeof(p_arr));
    convert_str_2_p(p_arr, 255, "knob");
    EXPECT_EQ(4, p_arr[0]);
    EXPECT_EQ("knob", convert_p_2_str(p_arr));

    convert_str_2_p(p_arr, 3, "knob");
    EXPECT_EQ(3, p_arr[0]);
    EXPECT_EQ("kno", convert_p_2_str(p_arr));

    convert_str_2_p(p_arr, 255, std::string(300, 'x'));
    EXPECT_EQ(255, p_arr[0]);
    EXPECT_EQ(std::string(255, 'x'), convert_p_2_str(p_arr));

    // A zero ends the text early even though the length byte says 3.
    const unsigned char nul_arr[] = {3, 'a', 0, 'b'};
    EXPECT_EQ("a", convert_p_2_str(nul_arr));
}

TEST(SysMacFnc, WidensNamesToUtf16Units)
{
    const HFSUniStr255 uni = string_to_HFSUniStr255("Tessaron");
    EXPECT_EQ(8, uni.length);
    EXPECT_EQ(uint16_t('T'), uni.unicode[0]);
    EXPECT_EQ(uint16_t('n'), uni.unicode[7]);
    EXPECT_EQ(255, string_to_HFSUniStr255(std::string(400, 'a')).length);
}

TEST(SysMacFnc, LoadsSharedLibraries)
{
    EXPECT_EQ(-50, LoadFrameworkBundle("libm.so.6", nullptr));
    // The non-null start value shows that a failed load sets the pointer to null.
    void* bundle_ptr = reinterpret_cast<void*>(1);
    EXPECT_EQ(-4960, LoadFrameworkBundle("libtvx_no_such_thing.so", &bundle_ptr));
    EXPECT_EQ(nullptr, bundle_ptr);
    ASSERT_EQ(0, LoadFrameworkBundle("libm.so.6", &bundle_ptr));
    ASSERT_NE(nullptr, bundle_ptr);
    EXPECT_NE(nullptr, ::dlsym(bundle_ptr, "cos"));
    ::dlclose(bundle_ptr);
}

class SysMacFncDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir_tpl[] = "/tmp/tvx_macfnc_XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(dir_tpl));
        _dir = dir_tpl;
    }
    void TearDown() override
    {
        // rmdir() takes only empty folders, so the entries go first; removing one that the test
        // did not create fails without harm. A test that adds other entries must remove them
        // itself.
        std::remove((_dir + "/plain").c_str());
        ::rmdir((_dir + "/new").c_str());
        ::rmdir(_dir.c_str());
    }
    std::string _dir;
};

TEST_F(SysMacFncDir, ReferencesKeepUtf8PathsWhole)
{
    // A name with characters outside any 8-bit set must come back unchanged.
    const std::string name = "\xE2\x82\xAC \xF0\x9F\x8E\xB9 \xE6\xBC\xA2";
    const std::string path = _dir + "/" + name;
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
    zel::sys::FSRef ref;
    // The dot step and the trailing slash must vanish from the stored path.
    EXPECT_EQ(0, pathname_to_fsref(ref, _dir + "/./" + name + "/"));
    EXPECT_EQ(path, pathname_from_fsref(ref));
    ::rmdir(path.c_str());

    zel::sys::FSRef missing{"unchanged"};
    EXPECT_EQ(-43, pathname_to_fsref(missing, _dir + "/none"));
    EXPECT_EQ(-8740, pathname_to_fsref(missing, ""));
    EXPECT_EQ("unchanged", missing._path);
}

TEST_F(SysMacFncDir, CreatesOnceThenReportsExisting)
{
    const std::string colon_path = convert_unix_path_2_mac(_dir + "/new");
    EXPECT_TRUE(create_directory(colon_path));
    struct stat st = {};
    ASSERT_EQ(0, ::stat((_dir + "/new").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(create_directory(colon_path));
}

TEST_F(SysMacFncDir, LeavesAFileOfTheSameNameAlone)
{
    const std::string file = _dir + "/plain";
    std::FILE*        f    = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("keep me", f);
    std::fclose(f);
    tvx::test::LogCapture log;
    // This path has slashes where the test above passed colons: create_directory() takes both
    // forms.
    EXPECT_FALSE(create_directory(file));
    EXPECT_EQ(1, log.count("ERROR",
                           "sys_mac_fnc::create_directory : " + file + " is a file, keeping it."));
    struct stat st = {};
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(7, st.st_size);
}

TEST_F(SysMacFncDir, OtherFailuresThrowWithTheStatusAndPath)
{
    const std::string path = _dir + "/missing/deeper";
    try
    {
        create_directory(path);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ("sys_mac_fnc::create_directory PBDirCreate err = -2 for path '" + path + "'",
                  std::string(e.what()));
    }
}

}  // namespace
