/*
 * Checks the writer of .apic picture files from both ends. Some tests look at the bytes
 * build_apic() makes and at the images it refuses; the round trip tests write files into a
 * temporary bundle and load them with the toolkit's picture and font factories. The plug-in path
 * and the resource method have to be set before a factory is asked. Test images come from
 * make_image(), which uses a seeded generator, so a failing case repeats exactly. The last tests
 * cover replacing a file and the C++ source form.
 */
#include "apic/ApicWriter.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/text/FontFactory.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"
#include "pengui/pic/PicDataFactory.h"
#include "pengui/text/UnicolorFont.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using apicgen::ApicImage;
using apicgen::build_apic;

// Puts the word together from single bytes, so the result does not depend on the byte order of the
// host. The buffer must hold four bytes from ofs on.
uint32_t word_at(const std::vector<uint8_t>& b, size_t ofs)
{
    return uint32_t(b[ofs]) | (uint32_t(b[ofs + 1]) << 8) | (uint32_t(b[ofs + 2]) << 16) |
           (uint32_t(b[ofs + 3]) << 24);
}

// Fills an image with random bytes and brings the palette indexes into range, so that fitting
// arguments give an image the writer accepts. With depth 8 and at least one pixel, nbr_pal must
// not be 0, because it is a divisor.
ApicImage make_image(uint32_t type, int32_t depth, int32_t w, int32_t h, int nbr_pal, uint32_t seed)
{
    std::mt19937 rng(seed);
    ApicImage    img;
    img.type      = type;
    img.depth     = depth;
    img.width     = w;
    img.height    = h;
    // A 24-bit pixel takes 4 bytes even when opaque, an 8-bit pixel with alpha takes an index and
    // an alpha byte, and an opaque 8-bit or mask pixel takes 1.
    const int bpp = (depth == 24) ? 4 : (type == 1) ? 2 : 1;
    img.pixels.resize(size_t(w * h * bpp));
    for (auto& b : img.pixels) { b = uint8_t(rng()); }
    if (depth == 8)
    {
        img.palette.resize(size_t(nbr_pal * 4));
        for (auto& b : img.palette) { b = uint8_t(rng()); }
        for (size_t i = 0; i < img.pixels.size(); i += size_t(bpp))
        {
            // Only the index is reduced; an alpha byte after it stays random. With 5 colours, 13
            // becomes index 3.
            img.pixels[i] = uint8_t(img.pixels[i] % nbr_pal);
        }
    }
    return img;
}

TEST(ApicWriter, HeaderWordsAreLittleEndianWithThePaletteFirst)
{
    const std::vector<uint8_t> b = build_apic(make_image(1, 8, 3, 2, 5, 1));
    ASSERT_EQ(b.size(), 36u + 5 * 4 + 3 * 2 * 2);
    // Words 7 and 8 are the offsets of the pixels and of the palette. The palette follows the
    // 36-byte header, and its 5 colours of 4 bytes put the pixels at 36 + 20 = 56. Without a
    // palette both offsets are 36.
    const uint32_t expected[9] = {apicgen::PLATFORM_FLAG, 36, 1, 8, 3, 2, 5, 56, 36};
    for (size_t i = 0; i < 9; ++i) { EXPECT_EQ(word_at(b, i * 4), expected[i]) << "word " << i; }
    EXPECT_NE(apicgen::PLATFORM_FLAG, 0u);
    EXPECT_EQ(b[0], 1);  // little-endian: the low byte first

    const std::vector<uint8_t> rgb          = build_apic(make_image(0, 24, 2, 2, 0, 2));
    const uint32_t             rgb_words[9] = {apicgen::PLATFORM_FLAG, 36, 0, 24, 2, 2, 0, 36, 36};
    for (size_t i = 0; i < 9; ++i) { EXPECT_EQ(word_at(rgb, i * 4), rgb_words[i]) << i; }
}

struct BadImage
{
    const char* name;
    ApicImage   img;
};

class ApicWriterRefuses : public ::testing::TestWithParam<BadImage>
{
};

TEST_P(ApicWriterRefuses, ImagesNoReaderWouldAccept)
{
    EXPECT_THROW(build_apic(GetParam().img), std::invalid_argument);
}

// Works on a copy of a valid image and spoils one thing in it, so a refusal can be put down to
// that change.
ApicImage edited(ApicImage img, void (*edit)(ApicImage&))
{
    edit(img);
    return img;
}

// Taking one byte off 2x2 pixels leaves 15 of 16. The negative width comes with height 0, so the
// pixel count still fits the empty data and the sign itself has to be checked. A palette of 4
// colours allows indexes 0 to 3, so 4 is the first without a colour.
INSTANTIATE_TEST_SUITE_P(
    Tools, ApicWriterRefuses,
    ::testing::Values(
        BadImage{"OpaqueDepth0",
                 edited(make_image(0, 24, 1, 1, 0, 3), [](ApicImage& i) { i.depth = 0; })},
        BadImage{"MaskDepth8",
                 edited(make_image(2, 0, 1, 1, 0, 3), [](ApicImage& i) { i.depth = 8; })},
        BadImage{"Type3", edited(make_image(0, 24, 1, 1, 0, 3), [](ApicImage& i) { i.type = 3; })},
        BadImage{"PixelsShort",
                 edited(make_image(0, 24, 2, 2, 0, 3), [](ApicImage& i) { i.pixels.pop_back(); })},
        BadImage{"NegativeWidth",
                 edited(make_image(2, 0, 0, 0, 0, 3), [](ApicImage& i) { i.width = -1; })},
        BadImage{"Palette257", make_image(0, 8, 2, 2, 257, 3)},
        BadImage{"IndexWithoutColour",
                 edited(make_image(0, 8, 2, 2, 4, 3), [](ApicImage& i) { i.pixels[3] = 4; })}),
    [](const auto& info) { return std::string(info.param.name); });

// Resources written into a bundle are read back by the toolkit's factories.
class ApicRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bundle = _dir.get_path() + "/R.bundle";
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
    void put(const std::string& name, const ApicImage& img)
    {
        std::string err;
        // A failed assertion leaves only put(); the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(apicgen::write_file_atomic(_apic_dir + name + ".apic", build_apic(img), err))
            << err;
    }

    tvx::test::TempDir _dir;
    std::string        _apic_dir;
};

struct RoundCase
{
    const char* name;
    uint32_t    type;
    int32_t     depth;
    int32_t     w;
    int32_t     h;
    int         nbr_pal;
};

class ApicRoundTripKind : public ApicRoundTrip, public ::testing::WithParamInterface<RoundCase>
{
};

// copy() writes each pixel as it will be drawn: the reader found every byte where the writer put
// it.
TEST_P(ApicRoundTripKind, PixelsAndPaletteComeBack)
{
    const RoundCase&  c    = GetParam();
    const ApicImage   img  = make_image(c.type, c.depth, c.w, c.h, c.nbr_pal, 77);
    const std::string name = std::string("round_") + c.name;
    put(name, img);
    std::unique_ptr<pengui::PicDataInterface> data_uptr(
        pengui::PicDataFactory::get_instance().create(name.c_str()));
    ASSERT_NE(data_uptr, nullptr);
    EXPECT_EQ(data_uptr->get_size(), pengui::Coord2D(c.w, c.h));

    const size_t                  n = size_t(c.w * c.h);
    // The alpha value 0xEE is a mark: pictures without alpha must leave it as it was, while
    // pictures with alpha overwrite it.
    std::vector<pengui::AlphaRGB> out(n, pengui::AlphaRGB{1, 2, 3, 0xEE});
    data_uptr->copy(out.data());
    for (size_t i = 0; i < n; ++i)
    {
        pengui::AlphaRGB want{};
        if (c.depth == 24)
        {
            want = {img.pixels[i * 4], img.pixels[i * 4 + 1], img.pixels[i * 4 + 2],
                    (c.type == 1) ? img.pixels[i * 4 + 3] : uint8_t(0xEE)};
        }
        else
        {
            const size_t bpp   = (c.type == 1) ? 2 : 1;
            const size_t index = img.pixels[i * bpp];
            // A palette entry has 4 bytes, of which the first three give the colour, so index 2
            // reads bytes 8 to 10. The alpha comes from the pixel, not from the fourth byte.
            want = {img.palette[index * 4], img.palette[index * 4 + 1], img.palette[index * 4 + 2],
                    (c.type == 1) ? img.pixels[i * 2 + 1] : uint8_t(0xEE)};
        }
        ASSERT_EQ(out[i], want) << "pixel " << i;
    }
    const bool class_ok =
        (c.type == 0 && c.depth == 8) ? dynamic_cast<pengui::PicData8*>(data_uptr.get()) != nullptr
        : (c.type == 0)               ? dynamic_cast<pengui::PicData24*>(data_uptr.get()) != nullptr
        : (c.depth == 8) ? dynamic_cast<pengui::AlphaPicData8*>(data_uptr.get()) != nullptr
                         : dynamic_cast<pengui::AlphaPicData24*>(data_uptr.get()) != nullptr;
    EXPECT_TRUE(class_ok);
}

// The palette of 3 puts the pixels at 36 + 12 = 48, the full one at 36 + 1024 = 1060. The empty
// picture has no pixels to compare, so it checks only that loading works and gives the right size
// and class.
INSTANTIATE_TEST_SUITE_P(Tools, ApicRoundTripKind,
                         ::testing::Values(RoundCase{"Opaque8", 0, 8, 7, 5, 256},
                                           RoundCase{"Opaque8Pal3", 0, 8, 4, 3, 3},
                                           RoundCase{"Opaque24", 0, 24, 9, 4, 0},
                                           RoundCase{"Alpha8", 1, 8, 5, 6, 17},
                                           RoundCase{"Alpha24", 1, 24, 3, 8, 0},
                                           RoundCase{"Empty24", 1, 24, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApicRoundTrip, MaskComesBackAsAFontNotAPicture)
{
    ApicImage img = make_image(2, 0, 6, 3, 0, 5);
    // Marker row: glyphs of 2, 1 and 3 columns.
    const uint8_t marker[6] = {0, 0, 9, 0, 0, 0};
    // The marker row is the last of three rows of 6, so it starts at byte 12. Its runs of equal
    // values, two 0, one 9 and three 0, give the glyph widths.
    std::copy(marker, marker + 6, img.pixels.begin() + 12);
    put("round_mask", img);
    EXPECT_THROW(
        {
            std::unique_ptr<pengui::PicDataInterface> p(
                pengui::PicDataFactory::get_instance().create("round_mask"));
        },
        std::runtime_error);
    std::unique_ptr<pengui::FontInterface> font_uptr(
        pengui::FontFactory::get_instance().create("round_mask"));
    auto* uni_ptr = dynamic_cast<pengui::UnicolorFont*>(font_uptr.get());
    ASSERT_NE(uni_ptr, nullptr);
    ASSERT_EQ(uni_ptr->use_char_list().size(), 3u);
    EXPECT_EQ(uni_ptr->use_char_list()[2].width, 3);
    EXPECT_EQ(std::vector<uint8_t>(uni_ptr->get_mask_ptr(), uni_ptr->get_mask_ptr() + 18),
              img.pixels);
}

TEST(ApicWriter, FailedWriteLeavesTheOldFile)
{
    tvx::test::TempDir dir;
    const std::string  path = dir.get_path() + "/pic.apic";
    std::string        err;
    ASSERT_TRUE(apicgen::write_file_atomic(path, {1, 2, 3}, err));
    // A folder in the temporary file's place makes the write fail.
    ::mkdir((path + ".tmp").c_str(), 0700);
    EXPECT_FALSE(apicgen::write_file_atomic(path, {4, 5}, err));
    EXPECT_FALSE(err.empty());
    // The new bytes go to the .tmp path first, so a failure there leaves the three old bytes in
    // place.
    EXPECT_EQ(tvx::test::read_file(path), std::string("\x01\x02\x03"));
}

TEST(ApicWriter, CppSourceHoldsEveryByte)
{
    const std::string src = apicgen::make_cpp_source({0, 255, 16}, "pengui", "x_apic", "x.txt");
    EXPECT_NE(src.find("namespace pengui"), std::string::npos);
    EXPECT_NE(src.find("alignas(4) const unsigned char x_apic_arr[] = {\n    0, 255, 16,\n};"),
              std::string::npos)
        << src;
    EXPECT_NE(src.find("const long x_apic_size = 3;"), std::string::npos);
}

}  // namespace
