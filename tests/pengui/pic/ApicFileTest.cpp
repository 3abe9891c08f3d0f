/*
 * Checks how apic resources are read and turned into picture objects. The reader cases build a
 * header, have apic_bytes append a body of a chosen size, and compare the exception text with the
 * expected one; an empty text stands for acceptance. The factory cases then look at the class that
 * was built and at its pointers into the resource bytes. The last group writes files into a
 * temporary bundle, where the plug-in path and access method must be set before a resource is
 * asked for by name.
 */
#include "pengui/pic/ApicFile.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"
#include "pengui/pic/PicDataFactory.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "ApicBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using pengui::ApicFile;
using pengui::test::apic_bytes;
using pengui::test::ApicHeader;

// Building the object and dropping it is enough, because the checks under test run in the
// constructor. Only std::runtime_error becomes a text; an exception of an unrelated type leaves
// this function and fails the test.
std::string error_of(const std::vector<uint8_t>& bytes)
{
    try
    {
        ApicFile file("pic", bytes.data(), long(bytes.size()));
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

ApicHeader hdr(uint32_t type, int32_t depth, int32_t w, int32_t h)
{
    ApicHeader x;
    x.type   = type;
    x.depth  = depth;
    x.width  = w;
    x.height = h;
    return x;
}

// Takes the header by value, so a shared constant such as PAL8 can be the starting point of
// several cases without being changed.
ApicHeader with(ApicHeader h, void (*edit)(ApicHeader&))
{
    edit(h);
    return h;
}

struct ReaderCase
{
    const char* name;
    ApicHeader  header;
    // Bytes after the 36-byte header; the whole resource is 36 + body bytes long.
    size_t      body;
    const char* error;  // empty when the resource is accepted
};

class ApicFileReader : public ::testing::TestWithParam<ReaderCase>
{
};

// Comparing the whole text shows which check refused the header, not just that one did. This
// matters in the overflow cases: 0x10000 * 0x10000 pixels is 2^32, which in 32 bits would wrap to
// 0 and seem to fit into the 8-byte body.
TEST_P(ApicFileReader, ChecksInOrderWithTheirTexts)
{
    const ReaderCase& c = GetParam();
    EXPECT_EQ(error_of(apic_bytes(c.header, c.body)), std::string(c.error));
}

// One pixel byte at offset 36 is followed by four 4-byte colours: 37 + 4 * 4 = 53, which is 36
// plus the body of 17 used with it.
const ApicHeader PAL8 = []
{
    ApicHeader h = hdr(0, 8, 1, 1);
    h.nbr_pal    = 4;
    h.pic_index  = 36;
    h.pal_index  = 37;  // the palette ends on the last byte of a 53-byte resource
    return h;
}();

// Limits are tried from both sides. A 24-bit picture of 2 x 3 needs 2 * 3 * 4 = 24 bytes, so a
// body of 24 passes and 23 fails. An 8-bit alpha pixel takes two bytes, so three of them need 6
// and a body of 5 fails. 256 colours need 1024 bytes after the single pixel byte, hence 1025.
// Index 35 is refused although the data would fit, because it points into the header.
INSTANTIATE_TEST_SUITE_P(
    Pengui, ApicFileReader,
    ::testing::
        Values(
            ReaderCase{"FlagZero", with(hdr(0, 24, 1, 1), [](ApicHeader& h) { h.flag = 0; }), 4,
                       "Wrong apic platform endian. Name = pic : 0"},
            ReaderCase{"HeaderSize", with(hdr(0, 24, 1, 1), [](ApicHeader& h) { h.hdr_size = 40; }),
                       4, "Wrong apic header size. Name = pic"},
            ReaderCase{"Depth16", hdr(0, 16, 1, 1), 4, "Wrong apic depth. Name = pic"},
            ReaderCase{"WidthNegative", hdr(0, 24, -1, 1), 4, "Apic width is negative. Name = pic"},
            ReaderCase{"HeightNegative", hdr(0, 24, 1, -1), 4,
                       "Apic height is negative. Name = pic"},
            // 257 colours are refused before the type (7) is looked at.
            ReaderCase{"Palette257BeforeType",
                       with(hdr(7, 8, 1, 1), [](ApicHeader& h) { h.nbr_pal = 257; }), 4,
                       "Apic nbr pal color out of range. Name = pic"},
            ReaderCase{"Type3", hdr(3, 24, 1, 1), 4, "Wrong apic type. Name = pic"},
            ReaderCase{"OpaqueDepth0", hdr(0, 0, 1, 1), 4,
                       "Apic opaque type imcompatible with depht. Name = pic"},
            ReaderCase{"AlphaDepth0", hdr(1, 0, 1, 1), 4,
                       "Apic alpha type imcompatible with depht. Name = pic"},
            ReaderCase{"MaskDepth8", hdr(2, 8, 1, 1), 4,
                       "Apic mask type imcompatible with depht. Name = pic"},
            ReaderCase{"MaskDepth24", hdr(2, 24, 1, 1), 4,
                       "Apic mask type imcompatible with depht. Name = pic"},
            ReaderCase{"EmptyAtIndex36", hdr(0, 24, 0, 0), 0, ""},
            ReaderCase{"EmptyAtIndex35",
                       with(hdr(0, 24, 0, 0), [](ApicHeader& h) { h.pic_index = 35; }), 0,
                       "Apic picture index out of range. Name = pic"},
            ReaderCase{"PixelsEndOnLastByte", hdr(0, 24, 2, 3), 24, ""},
            ReaderCase{"PixelsOneBytePast", hdr(0, 24, 2, 3),
                       23, "Apic picture index out of range. Name = pic"},
            ReaderCase{"AlphaPixelsTwoBytes", hdr(1, 8, 3, 1), 5,
                       "Apic picture index out of range. Name = pic"},
            ReaderCase{"Palette256", with(PAL8, [](ApicHeader& h) { h.nbr_pal = 256; }), 1025, ""},
            ReaderCase{"PaletteEndsOnLastByte", PAL8, 17, ""},
            ReaderCase{"PaletteOnePast", with(PAL8, [](ApicHeader& h) { h.pal_index = 38; }),
                       17, "Apic palette index out of range. Name = pic"},
            ReaderCase{"PaletteIndex35", with(PAL8, [](ApicHeader& h) { h.pal_index = 35; }),
                       17, "Apic palette index out of range. Name = pic"},
            // Depth 24 never reads its palette, whatever the index says.
            ReaderCase{
                "Depth24IgnoresPalette",
                with(
                    hdr(0, 24, 1, 1),
                    [](ApicHeader& h)
                    {
                        // At depth 8 an index below 36 and a count above 256 are both refused.
                        h.pal_index = -5;
                        h.nbr_pal   = 100000;
                    }),
                4, ""},
            ReaderCase{"MaskPassesTheReader", hdr(2, 0, 3, 2), 6, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Headers whose 32-bit sums and products wrap round to small numbers.
INSTANTIATE_TEST_SUITE_P(
    Overflow, ApicFileReader,
    ::testing::Values(
        ReaderCase{"AreaWrapsToZero", hdr(0, 24, 0x10000, 0x10000), 8,
                   "Apic picture index out of range. Name = pic"},
        ReaderCase{"BytesWrapToZero", hdr(1, 24, 0x40000000, 4), 8,
                   "Apic picture index out of range. Name = pic"},
        ReaderCase{"LargestArea", hdr(0, 24, 0x7fffffff, 0x7fffffff), 8,
                   "Apic picture index out of range. Name = pic"},
        ReaderCase{"IndexPlusBytesWraps",
                   with(hdr(0, 24, 4, 1), [](ApicHeader& h) { h.pic_index = 0x7ffffff8; }), 16,
                   "Apic picture index out of range. Name = pic"},
        ReaderCase{"NegativeIndex",
                   with(hdr(0, 24, 1, 1), [](ApicHeader& h) { h.pic_index = int32_t(0x80000000); }),
                   4, "Apic picture index out of range. Name = pic"},
        ReaderCase{"PaletteIndexWraps", with(PAL8, [](ApicHeader& h) { h.pal_index = 0x7ffffff8; }),
                   17, "Apic palette index out of range. Name = pic"}),
    [](const auto& info) { return std::string(info.param.name); });

// The vector holds a full header each time and only the size passed in is cut, so the refusal must
// come from the size. 36 is enough here because a 0 x 0 picture has no pixel bytes.
TEST(ApicFile, ShortResourceIsRefusedBeforeItsHeaderIsRead)
{
    const std::vector<uint8_t> bytes = apic_bytes(hdr(0, 24, 0, 0), 0);
    for (long size : {0L, 4L, 35L})
    {
        EXPECT_THROW(ApicFile("pic", bytes.data(), size), std::runtime_error) << size;
    }
    EXPECT_THROW(ApicFile("pic", nullptr, 36), std::runtime_error);
    EXPECT_NO_THROW(ApicFile("pic", bytes.data(), 36));
}

// Stored resources may carry any non-zero flag; only 0 (a byte-swapped resource) is refused.
TEST(ApicFile, AnyNonZeroFlagIsAccepted)
{
    // The lowest bit, the highest bit and all bits are covered, so testing a single bit or asking
    // for a positive signed value would be noticed.
    for (uint32_t flag : {1u, 0xABCDu, 0x80000000u, 0xFFFFFFFFu})
    {
        ApicHeader h = hdr(0, 24, 0, 0);
        h.flag       = flag;
        EXPECT_EQ(error_of(apic_bytes(h, 0)), "") << flag;
    }
}

// Drawing looks palette colours up unchecked: an index past the palette would read past it.
TEST(ApicFile, PixelIndexWithoutAPaletteColourIsRefused)
{
    // The 12 body bytes are 8 for two colours and 4 for two pixels, which start at 36 + 8 = 44.
    ApicHeader h               = hdr(1, 8, 2, 1);
    h.nbr_pal                  = 2;
    h.pic_index                = 44;
    std::vector<uint8_t> bytes = apic_bytes(h, 12);
    bytes[44]                  = 1;  // index, alpha, index, alpha
    bytes[46]                  = 1;
    EXPECT_EQ(error_of(bytes), "");
    // Two colours allow the indices 0 and 1, so 2 is the first one to be refused.
    bytes[46] = 2;
    EXPECT_EQ(error_of(bytes), "Apic pixel color index out of range. Name = pic");
    bytes[46] = 1;
    bytes[45] = 2;  // an alpha byte is not an index
    EXPECT_EQ(error_of(bytes), "");
}

// The palette comes before the pixels, with gaps around it, so the pointers match only if both
// indices are taken from the header. It ends at 40 + 3 * 4 = 52, and the pixels end at 60 + 2 * 2
// = 64, the last of the 36 + 28 bytes. The vector must outlive the view.
TEST(ApicFile, ViewPointsIntoTheResource)
{
    ApicHeader h                     = hdr(0, 8, 2, 2);
    h.nbr_pal                        = 3;
    h.pic_index                      = 60;
    h.pal_index                      = 40;
    const std::vector<uint8_t> bytes = apic_bytes(h, 28);
    const ApicFile             file("pic", bytes.data(), long(bytes.size()));
    EXPECT_EQ(file.get_type(), 0u);
    EXPECT_EQ(file.get_depth(), 8);
    EXPECT_EQ(file.get_size(), pengui::Coord2D(2, 2));
    EXPECT_EQ(file.get_image_ptr(), bytes.data() + 60);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(file.get_palette_ptr()), bytes.data() + 40);

    const std::vector<uint8_t> rgb = apic_bytes(hdr(1, 24, 1, 1), 4);
    EXPECT_EQ(ApicFile("pic", rgb.data(), long(rgb.size())).get_palette_ptr(), nullptr);
}

struct FactoryCase
{
    const char* name;
    uint32_t    type;
    int32_t     depth;
    const char* error;
};

class PicDataFactoryKind : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(PicDataFactoryKind, BuildsTheClassOfTheFormat)
{
    const FactoryCase& c                            = GetParam();
    ApicHeader         h                            = hdr(c.type, c.depth, 3, 2);
    // One layout serves each format: a single colour at 36 to 39, then 3 x 2 pixels from 40 on
    // with room for 4 bytes each. With one colour, 0 is the only index inside the palette.
    h.nbr_pal                                       = (c.depth == 8) ? 1 : 0;
    h.pal_index                                     = 36;
    h.pic_index                                     = 40;
    const std::vector<uint8_t>                bytes = apic_bytes(h, 4 + 6 * 4);
    // Stays outside the try block, so that a refusal by the reader is not taken for one by the
    // factory. The mask format passes here and is turned down by create_from.
    const ApicFile                            file("pic", bytes.data(), long(bytes.size()));
    std::unique_ptr<pengui::PicDataInterface> data_uptr;
    try
    {
        data_uptr.reset(pengui::PicDataFactory::create_from(file, "pic"));
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()), c.error);
        return;
    }
    // Reached only when nothing was thrown, so a case that expects an error stops here.
    ASSERT_EQ(std::string(c.error), "");
    EXPECT_EQ(data_uptr->get_size(), pengui::Coord2D(3, 2));
    const uint8_t* pix = bytes.data() + 40;
    const auto*    pal = reinterpret_cast<const pengui::AlphaRGB*>(bytes.data() + 36);
    // dynamic_cast gives null for another class, and the assertion then ends the test before the
    // pointer is used. Equal pointers show that the picture works on the resource bytes in place,
    // so bytes has to live longer than data_uptr.
    if (c.type == 0 && c.depth == 8)
    {
        auto* d = dynamic_cast<pengui::PicData8*>(data_uptr.get());
        ASSERT_NE(d, nullptr);
    }
    else if (c.type == 0)
    {
        auto* d = dynamic_cast<pengui::PicData24*>(data_uptr.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(d->get_pix_ptr()), pix);
    }
    else if (c.depth == 8)
    {
        auto* d = dynamic_cast<pengui::AlphaPicData8*>(data_uptr.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(d->get_pix_ptr()), pix);
        EXPECT_EQ(d->get_pal_ptr(), pal);
    }
    else
    {
        auto* d = dynamic_cast<pengui::AlphaPicData24*>(data_uptr.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(d->get_pix_ptr()), pix);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pengui, PicDataFactoryKind,
    ::testing::Values(FactoryCase{"Opaque8", 0, 8, ""}, FactoryCase{"Opaque24", 0, 24, ""},
                      FactoryCase{"Alpha8", 1, 8, ""}, FactoryCase{"Alpha24", 1, 24, ""},
                      FactoryCase{"Mask", 2, 0, "Wrong type for picture. Name = pic"}),
    [](const auto& info) { return std::string(info.param.name); });

// The factories reach the bundle through the resource manager (individual files).
class ApicBundle : public ::testing::Test
{
protected:
    // mkdir creates one level per call, so the list must run from the bundle down to the apic2
    // directory.
    void SetUp() override
    {
        const std::string bundle = _dir.get_path() + "/A.bundle";
        _apic_dir                = bundle + "/Contents/Resources/apic2/";
        for (const std::string& d :
             {bundle, bundle + "/Contents", bundle + "/Contents/Resources", _apic_dir})
        {
            ::mkdir(d.c_str(), 0700);
        }
        sys::VarMac::use_instance().set_plugin_path(bundle);
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Building the string from two iterators keeps zero bytes, at which a C string would end.
        tvx::test::write_file(_apic_dir + name + ".apic", std::string(bytes.begin(), bytes.end()));
    }

    tvx::test::TempDir _dir;
    // Ends in a slash, so that put can append the file name directly.
    std::string        _apic_dir;
};

TEST_F(ApicBundle, FactoryReadsTheNamedResource)
{
    put("bundle_pic_rgb", apic_bytes(hdr(1, 24, 2, 1), 8, 0x7f));
    std::unique_ptr<pengui::PicDataInterface> data_uptr(
        pengui::PicDataFactory::get_instance().create("bundle_pic_rgb"));
    ASSERT_NE(dynamic_cast<pengui::AlphaPicData24*>(data_uptr.get()), nullptr);
    EXPECT_EQ(data_uptr->get_size(), pengui::Coord2D(2, 1));
}

TEST_F(ApicBundle, MissingAndDamagedResourcesThrow)
{
    try
    {
        ApicFile file("bundle_pic_missing");
        // Without this line a constructor that returns normally would let the test pass.
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        // rfind with position 0 can match only at the very start, so this compares the prefix and
        // leaves the rest of the text open.
        EXPECT_EQ(std::string(e.what()).rfind("Can't find file ", 0), 0u) << e.what();
    }
    // Four pixels need 16 bytes and the body has 15.
    put("bundle_pic_cut", apic_bytes(hdr(0, 24, 2, 2), 15));
    try
    {
        ApicFile file("bundle_pic_cut");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Apic picture index out of range. Name = bundle_pic_cut");
    }
}

}  // namespace
