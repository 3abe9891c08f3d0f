/*
 * Tests how bundle resources are found, parsed, cached and byte-swapped, and how a shared pointer
 * table is counted and freed. The bundle tests write files into a temporary folder that the
 * fixture sets as the plug-in path, then ask a manager for a type and name and compare the
 * returned bytes or the exception text. Blob parsing and picture swapping run on byte strings
 * built in memory with the two integer encoders. A manager needs its resource method set before a
 * request, and the path and the shared instance's method are state that outlives a single test.
 */
#include "sys/ResourceManager.h"

#include "sys/SharedResourceManager.h"
#include "sys/VarMac.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{

using sys::ResourceManager;

// Takes an explicit length, so zero bytes inside the data are kept.
std::string as_text(const void* data_ptr, long size)
{
    return std::string(static_cast<const char*>(data_ptr), size_t(size));
}

// Most significant byte first: be32(3) gives 00 00 00 03. The braces pick the character-list
// constructor, so zero bytes count as content.
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Turns a failed request into its message. A request that succeeds gives "no error", which matches
// no expected text; exceptions of other types pass through and fail the test.
std::string error_of(ResourceManager& mgr, const std::string& type, const std::string& name)
{
    void* data_ptr = nullptr;
    long  size     = 0;
    try
    {
        mgr.get_resource(data_ptr, size, type, name);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "no error";
}

// A bundle in a temporary folder, set as the plug-in's path.
class ResourceBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _bundle = _dir.get_path() + "/T.bundle";
        _rsrc   = _bundle + "/Contents/Resources/";
        // Parents come before children, because mkdir creates one level at a time. _rsrc already
        // ends in a slash, so names are appended to it directly.
        for (const std::string& d : {_bundle, _bundle + "/Contents", _rsrc, _rsrc + "apic2",
                                     _rsrc + "vtpb", _rsrc + "wave"})
        {
            ::mkdir(d.c_str(), 0700);
        }
        sys::VarMac::use_instance().set_plugin_path(_bundle);
    }
    std::string get(ResourceManager& mgr, const std::string& type, const std::string& name)
    {
        void* data_ptr = nullptr;
        // If get_resource left this at -1, as_text would turn it into a huge length and
        // std::string would throw instead of giving a believable result.
        long  size     = -1;
        mgr.get_resource(data_ptr, size, type, name);
        return as_text(data_ptr, size);
    }

    tvx::test::TempDir _dir;
    std::string        _bundle;
    std::string        _rsrc;
};

// The requested type maps to a lower-case folder, and the extension can differ from it: APIC2
// looks for apic2/knob.apic first, then for knob.apic directly in Resources.
TEST_F(ResourceBundle, IndividualFilesPreferTheTypeFolder)
{
    ResourceManager       mgr;
    tvx::test::LogCapture log;
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    tvx::test::write_file(_rsrc + "apic2/knob.apic", "typed");
    tvx::test::write_file(_rsrc + "knob.apic", "loose");
    tvx::test::write_file(_rsrc + "fader.apic", "loose fader");
    EXPECT_EQ("typed", get(mgr, "APIC2", "knob"));
    // Level and text of each record, in order.
    std::vector<std::string> record_list;
    // Lines are tab-separated and the first field is dropped. For "x\tINFO\tmsg\ty", level_pos is
    // 2 and text_end is 10, so the 8 characters "INFO\tmsg" are kept. This runs before the later
    // requests, so only one request's records are compared.
    for (const std::string& line : log.get_lines())
    {
        const size_t level_pos = line.find('\t') + 1;
        const size_t text_end  = line.find('\t', line.find('\t', level_pos) + 1);
        record_list.push_back(line.substr(level_pos, text_end - level_pos));
    }
    const std::vector<std::string> expected = {
        "INFO\tResourceManager::set_resource_method #3",
        "INFO\tResourceManager::get_resource type = APIC2, name = knob...",
        "INFO\tResourceManager::get_resource ResourceMethod_BUNDLE_INDIVIDUAL_FILES...",
        "INFO\tResourceManager::get_resource opening file path = " + _rsrc + "apic2/knob.apic...",
        "INFO\tResourceManager::get_resource ResourceMethod_BUNDLE_INDIVIDUAL_FILES OK.",
        "INFO\tResourceManager::get_resource OK."};
    EXPECT_EQ(expected, record_list);
    EXPECT_EQ("loose fader", get(mgr, "apic2", "fader"));
    tvx::test::write_file(_rsrc + "vtpb/default_preset_bank.vtpb", "bank");
    EXPECT_EQ("bank", get(mgr, "VTPB", "default_preset_bank"));
}

TEST_F(ResourceBundle, WaveExtensionDependsOnTheMethod)
{
    // Each name exists with one extension only, so building the path with the wrong one throws
    // instead of finding the other file.
    tvx::test::write_file(_rsrc + "wave/w3.wav", "wav3");
    tvx::test::write_file(_rsrc + "wave/w4.wave", "wave4");
    ResourceManager mgr;
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    EXPECT_EQ("wav3", get(mgr, "wave", "w3"));
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    EXPECT_EQ("wave4", get(mgr, "wave", "w4"));
    EXPECT_EQ("wav", ResourceManager::get_file_ext(
                         "wave", ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES));
    EXPECT_EQ("wave", ResourceManager::get_file_ext(
                          "wave", ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES));
}

TEST_F(ResourceBundle, EachFileIsReadOnceThenServedFromMemory)
{
    for (auto method : {ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES,
                        ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES})
    {
        SCOPED_TRACE(int(method));
        // The method number and the folder path make the name unique, so an entry kept in shared
        // memory by another test or pass cannot answer this request.
        const std::string name = "once" + std::to_string(int(method)) + _dir.get_path().substr(5);
        tvx::test::write_file(_rsrc + "vtpb/" + name + ".vtpb", "first");
        ResourceManager mgr;
        mgr.set_resource_method(method);
        void* ptr_1 = nullptr;
        void* ptr_2 = nullptr;
        long  size  = 0;
        mgr.get_resource(ptr_1, size, "VTPB", name);
        // The file changes on disk between the two requests. Getting the same pointer and the old
        // text proves that the second one did not read it again.
        tvx::test::write_file(_rsrc + "vtpb/" + name + ".vtpb", "second");
        mgr.get_resource(ptr_2, size, "VTPB", name);
        EXPECT_EQ(ptr_1, ptr_2);
        EXPECT_EQ("first", as_text(ptr_2, size));
    }
}

TEST_F(ResourceBundle, MissingFileNamesThePathTried)
{
    ResourceManager mgr;
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    // With neither file present, the message names the loose path, the last one tried.
    EXPECT_EQ("Can't find file " + _rsrc + "none.apic", error_of(mgr, "apic2", "none"));
    ::mkdir((_rsrc + "apic2/dir.apic").c_str(), 0700);  // a folder is no resource
    // The typed path exists here, so it is the one named, even though a folder is refused.
    EXPECT_EQ("Can't find file " + _rsrc + "apic2/dir.apic", error_of(mgr, "apic2", "dir"));
    tvx::test::write_file(_rsrc + "apic2/empty.apic", "");
    // An empty file is a valid resource of size 0, not a missing one.
    EXPECT_EQ("", get(mgr, "apic2", "empty"));
}

// rsrc_name is a std::string because one row holds a zero byte, which a plain C string would cut
// short. The name field becomes the test's suffix.
struct BadNameRow
{
    const char* name;
    std::string type;
    std::string rsrc_name;
};

class ResourceBundleBadName : public ResourceBundle,
                              public ::testing::WithParamInterface<BadNameRow>
{
};

TEST_P(ResourceBundleBadName, NeverReachesOutsideResources)
{
    // A plain join would land on this decoy: both Resources/../secret.vtpb and
    // Resources/vtpb/../../secret.vtpb lead to it. A name let through would then give "no error"
    // instead of the expected message.
    tvx::test::write_file(_bundle + "/Contents/secret.vtpb", "secret");
    tvx::test::write_file(_dir.get_path() + "/secret.vtpb", "secret");
    for (auto method : {ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES,
                        ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES})
    {
        ResourceManager mgr;
        mgr.set_resource_method(method);
        const std::string err = error_of(mgr, GetParam().type, GetParam().rsrc_name);
        // Only the start of the message is checked, since the rest may vary with the row. A
        // message without that text gives npos, which is not 0.
        EXPECT_EQ(0u, err.find("Invalid resource ")) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResourceBundleBadName,
    ::testing::Values(BadNameRow{"Parent", "vtpb", "../secret"},
                      BadNameRow{"TwoUp", "vtpb", "../../secret"},
                      BadNameRow{"DotDot", "vtpb", ".."}, BadNameRow{"Empty", "vtpb", ""},
                      BadNameRow{"Absolute", "vtpb", "/tmp/secret"},
                      BadNameRow{"TypeParent", "..", "secret"},
                      BadNameRow{"TypeWithSlash", "vtpb/..", "secret"},
                      BadNameRow{"EmbeddedNul", "vtpb", std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// With this method one file, named after the type and without extension, holds all its resources.
// It takes the same path as the fixture's vtpb folder, so that folder must be removed first.
TEST_F(ResourceBundle, BundleFileLoadsAWholeTypeOnce)
{
    ::rmdir((_rsrc + "vtpb").c_str());
    // Each record is a zero-terminated name, a big-endian 4-byte length and that many bytes. The
    // first one takes 2 + 4 + 3 = 9 bytes, and the second has no data at all.
    tvx::test::write_file(_rsrc + "vtpb", std::string("a\0", 2) + be32(3) + "AAA" +
                                              std::string("b\0", 2) + be32(0) +
                                              std::string("a\0", 2) + be32(2) + "A2");
    ResourceManager mgr;
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_FILE);
    EXPECT_EQ("A2", get(mgr, "VTPB", "a"));  // the later record wins
    EXPECT_EQ("", get(mgr, "VTPB", "b"));
    // With the file gone, further answers can come only from memory. An unknown name then reports
    // a missing resource, while a type whose file never existed reports the missing file.
    std::remove((_rsrc + "vtpb").c_str());
    EXPECT_EQ("A2", get(mgr, "VTPB", "a"));
    EXPECT_EQ("Resource not found. Type = VTPB Name = c", error_of(mgr, "VTPB", "c"));
    EXPECT_EQ("Can't find file " + _rsrc + "png", error_of(mgr, "png", "x"));
}

// A type loaded from an empty file counts as loaded, so filling the file afterwards changes
// nothing for this manager.
TEST_F(ResourceBundle, EmptyBlobGivesAnEmptyType)
{
    tvx::test::write_file(_rsrc + "font", "");
    ResourceManager mgr;
    mgr.set_resource_method(ResourceManager::ResourceMethod_BUNDLE_FILE);
    EXPECT_EQ("Resource not found. Type = font Name = f", error_of(mgr, "font", "f"));
    tvx::test::write_file(_rsrc + "font", std::string("f\0", 2) + be32(1) + "F");
    EXPECT_EQ("Resource not found. Type = font Name = f", error_of(mgr, "font", "f"));
}

struct BlobRow
{
    const char* name;
    std::string blob;
    const char* error;
};

class ResourceBlob : public ::testing::TestWithParam<BlobRow>
{
};

// Calls the parser directly, without a file or a manager. Each row is a blob that ends too early
// and must be refused with the message for the part being read.
TEST_P(ResourceBlob, StopsAtItsEnd)
{
    ResourceManager::ResourceMap rsrc_map;
    const std::string            blob = GetParam().blob;
    try
    {
        ResourceManager::parse_blob(rsrc_map, ResourceManager::ByteArray(blob.begin(), blob.end()),
                                    "apic2");
        // Reached only if the parser accepts the cut blob.
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(GetParam().error, e.what());
    }
}

// The rows cut a record in turn: no zero after the name, 3 of 4 length bytes, 3 of 4 data bytes.
// The last announces 0xFFFFFFFF bytes from position 6: in 32 bits that sum wraps to 5, which would
// look as if it fitted the 9-byte blob.
INSTANTIATE_TEST_SUITE_P(
    Blobs, ResourceBlob,
    ::testing::Values(BlobRow{"InsideName", "abc",
                              "Unexpected EOR while reading rsrc name. Type = apic2"},
                      BlobRow{"InsideLength", std::string("a\0\0\0\0", 5),
                              "Unexpected EOR while reading rsrc size. Type = apic2"},
                      BlobRow{"InsideData", std::string("a\0", 2) + be32(4) + "xyz",
                              "Unexpected EOR while reading rsrc data. Type = apic2"},
                      BlobRow{"HugeLength", std::string("a\0", 2) + be32(0xFFFFFFFF) + "xyz",
                              "Unexpected EOR while reading rsrc data. Type = apic2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceManagerMethods, NoneAndResourceForkFindNothing)
{
    ResourceManager mgr;
    // A new manager has no usable method until one is set.
    EXPECT_EQ("Unexpected resource method", error_of(mgr, "apic2", "knob"));
    mgr.set_resource_method(ResourceManager::ResourceMethod_RESOURCE_FORK);
    EXPECT_EQ("Can't find rsrc 'RSRC' name = apic2", error_of(mgr, "apic2", "knob"));
    // 256 is the first length over the limit of 255. The different message shows that the length
    // is checked before the search result is reported.
    const std::string long_type(256, 't');
    EXPECT_EQ("rsrc type name > 255. Type = " + long_type, error_of(mgr, long_type, "knob"));
}

TEST_F(ResourceBundle, FreeFunctionGivesNullForMissingResources)
{
    // The free function goes through the shared instance, so the method has to be set there and
    // not on a local manager.
    ResourceManager::use_instance().set_resource_method(
        ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    // A missing file, a refused name and a null type all come back as null, with no exception
    // reaching the caller.
    EXPECT_EQ(nullptr, sys::get_resource("VTPB", "static_presets_missing"));
    EXPECT_EQ(nullptr, sys::get_resource("VTPB", "../x"));
    EXPECT_EQ(nullptr, sys::get_resource(nullptr, "x"));
    tvx::test::write_file(_rsrc + "vtpb/static_presets.vtpb", "VTPB");
    const void* data_ptr = sys::get_resource("VTPB", "static_presets");
    ASSERT_NE(nullptr, data_ptr);
    // The free function returns no size, so the test supplies the 4 bytes it wrote.
    EXPECT_EQ("VTPB", as_text(data_ptr, 4));
}

// Least significant byte first: le32(36) gives 24 00 00 00 in hex.
std::string le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Nine header words take 36 bytes, and 2 x 3 pixels of 4 bytes take 24, which puts the palette at
// 60. Besides being swapped, the first word goes from 1 to 0.
TEST(ResourceManagerApic, SwapsHeaderAndPixels)
{
    // depth 24, 2 x 3 pixels at offset 36, palette of one colour at offset 60
    const std::string header =
        le32(1) + le32(36) + le32(7) + le32(24) + le32(2) + le32(3) + le32(1) + le32(36) + le32(60);
    std::string pixels;
    for (uint32_t i = 0; i < 6; ++i) { pixels += le32(0x01020300 + i); }
    const std::string palette = le32(0xAABBCCDD);
    const std::string src     = header + pixels + palette;

    ResourceManager::ByteArray data(src.begin(), src.end());
    ResourceManager::apic_little_to_big_endian(data);
    std::string expected =
        be32(0) + be32(36) + be32(7) + be32(24) + be32(2) + be32(3) + be32(1) + be32(36) + be32(60);
    for (uint32_t i = 0; i < 6; ++i) { expected += be32(0x01020300 + i); }
    // At depth 24 the palette bytes stay as they were, although the header announces one colour.
    expected += palette;
    EXPECT_EQ(expected, std::string(data.begin(), data.end()));
}

// At depth 8 the roles change: the two 4-byte colours at offset 36 are swapped, while the 16
// pixels at offset 44 are single bytes and stay as they are.
TEST(ResourceManagerApic, SwapsThePaletteOfEightBitPictures)
{
    const std::string src = le32(1) + le32(36) + le32(0) + le32(8) + le32(4) + le32(4) + le32(2) +
                            le32(44) + le32(36) + le32(0x11223344) + le32(0x55667788) +
                            std::string(16, 'p');
    ResourceManager::ByteArray data(src.begin(), src.end());
    ResourceManager::apic_little_to_big_endian(data);
    EXPECT_EQ(be32(0x11223344) + be32(0x55667788) + std::string(16, 'p'),
              std::string(data.begin() + 36, data.end()));
}

TEST(ResourceManagerApic, RefusesOffsetsOutsideTheData)
{
    // 0x10000 x 0x10000 is 2^32, which is 0 in 32-bit arithmetic, so the size must be computed
    // wider to see that the pixels run past these 36 bytes.
    const std::string base = le32(1) + le32(36) + le32(0) + le32(24) + le32(0x10000) +
                             le32(0x10000) + le32(0) + le32(36) + le32(0);
    ResourceManager::ByteArray       data(base.begin(), base.end());
    const ResourceManager::ByteArray before = data;
    EXPECT_THROW(ResourceManager::apic_little_to_big_endian(data), std::runtime_error);
    // Refusal leaves the data untouched, so the checks have to come before the first swap.
    EXPECT_EQ(before, data);
    // width * height * 4 is 2^64 here: a product that wraps must not pass for 0 pixels.
    const std::string huge = le32(1) + le32(36) + le32(0) + le32(24) + le32(0x80000000) +
                             le32(0x80000000) + le32(0) + le32(36) + le32(0);
    ResourceManager::ByteArray huge_data(huge.begin(), huge.end());
    // The extra 16 bytes put pixel offset 36 inside the data, so the offset alone gives no reason
    // to refuse and the pixel count has to.
    huge_data.resize(huge_data.size() + 16, 0);
    const ResourceManager::ByteArray huge_before = huge_data;
    EXPECT_THROW(ResourceManager::apic_little_to_big_endian(huge_data), std::runtime_error);
    EXPECT_EQ(huge_before, huge_data);
    // Ten bytes cannot hold the 36-byte header.
    ResourceManager::ByteArray short_data(10, 1);
    EXPECT_THROW(ResourceManager::apic_little_to_big_endian(short_data), std::runtime_error);
}

TEST(SharedResourceManager, LastHolderFreesTheTable)
{
    auto* m1_ptr = new sys::SharedResourceManager;
    auto* m2_ptr = new sys::SharedResourceManager;
    auto* m3_ptr = new sys::SharedResourceManager;            // never takes the table
    sys::SharedResourceManager::_random_fcc_id = 0x7E570001;  // a slot of this test's own

    sys::SharedResourceManager::KeyPtrMap* map_ptr = m1_ptr->use_key_ptr_map();
    EXPECT_EQ(1, m1_ptr->get_ref_count());
    // The second manager gets the table that the first one created, and raises the count to 2.
    EXPECT_EQ(map_ptr, m2_ptr->use_key_ptr_map());
    EXPECT_EQ(2, m2_ptr->get_ref_count());
    // The table holds the address of a local variable, so freeing the table must not free what its
    // entries point to.
    int value       = 5;
    (*map_ptr)["x"] = &value;
    EXPECT_EQ(&value, m2_ptr->get<int>("x"));
    // Looking up an unknown key gives null and adds no entry, as the size check after it confirms.
    EXPECT_EQ(nullptr, m2_ptr->get<int>("y"));
    EXPECT_EQ(1u, map_ptr->size());

    // This manager never took the table, so deleting it must not lower the count.
    delete m3_ptr;
    EXPECT_EQ(2, m1_ptr->get_ref_count());
    delete m2_ptr;
    EXPECT_EQ(1, m1_ptr->get_ref_count());
    EXPECT_EQ(map_ptr, m1_ptr->get_ptr());
    delete m1_ptr;
    sys::SharedResourceManager probe;
    // The id is set again after the probe is built, so its queries go to the slot used above. They
    // must find no table there and must not create one.
    sys::SharedResourceManager::_random_fcc_id = 0x7E570001;
    EXPECT_EQ(0, probe.get_ref_count());
    EXPECT_EQ(nullptr, probe.get_ptr());
}

}  // namespace
