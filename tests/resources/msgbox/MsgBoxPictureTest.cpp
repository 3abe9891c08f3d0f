/*
 * Checks the message box pictures both as PNG files in the bundle and as drawings made in memory
 * by draw_msgbox_pictures. The parameterised test decodes each bundled file and compares it pixel
 * by pixel with the drawing of the same name, so a file that no longer matches the drawing code
 * fails. The remaining tests need no bundle: they look at names, the text area and the button
 * states of the drawings, then write the set to a temporary folder. The picture name is the link
 * between the two sides.
 */
#include "msgbox/MsgBoxArt.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sys/PngImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using msgboxart::MsgBoxPicture;

struct PictureCase
{
    // Serves as the file name without ".png", as the key for find_drawn and as the test's name
    // suffix, so it may hold only letters, digits and underscores.
    const char* name;
    int         width;
    int         height;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// The result points into pic_arr, so the vector must outlive it unchanged. An unknown name gives
// null, which callers check before use.
const MsgBoxPicture* find_drawn(const std::vector<MsgBoxPicture>& pic_arr, const std::string& name)
{
    for (const MsgBoxPicture& p : pic_arr)
    {
        if (p.name == name) { return &p; }
    }
    return nullptr;
}

int luminance(uint32_t rgb)
{
    // The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure green
    // 587 * 255 / 1000 = 149, rounded down.
    return int((299 * ((rgb >> 16) & 255) + 587 * ((rgb >> 8) & 255) + 114 * (rgb & 255)) / 1000);
}

class MsgBoxPictureFile : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(MsgBoxPictureFile, DecodesToItsSizeAndHoldsTheDrawing)
{
    const PictureCase& c    = GetParam();
    const std::string  path = std::string(TVX_BUNDLE_PNG_DIR) + "/" + c.name + ".png";
    const std::string  data = tvx::test::read_file(path);
    ASSERT_FALSE(data.empty()) << path;
    sys::PngImage img;
    ASSERT_EQ(img.decode(data.data(), data.size()), sys::PngImage::Err_OK);
    EXPECT_EQ(img.get_width(), uint32_t(c.width));
    EXPECT_EQ(img.get_height(), uint32_t(c.height));

    const std::vector<MsgBoxPicture> drawn = msgboxart::draw_msgbox_pictures();
    const MsgBoxPicture*             pic   = find_drawn(drawn, c.name);
    ASSERT_NE(pic, nullptr);
    // The loop below indexes by the expected size, so the buffer must have exactly that many
    // bytes: 44 x 31 pixels of 4 bytes are 5456.
    ASSERT_EQ(img.use_rgba().size(), size_t(c.width * c.height * 4));
    for (int i = 0; i < c.width * c.height; ++i)
    {
        const uint8_t* px  = &img.use_rgba()[size_t(i) * 4];
        const uint32_t rgb = (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
        // Pixels run row by row: in a picture 44 wide, pixel 50 is x = 6, y = 1. ASSERT ends at
        // the first difference instead of printing one for each pixel.
        ASSERT_EQ(rgb, pic->get_rgb(i % c.width, i / c.width)) << "pixel " << i;
        ASSERT_EQ(px[3], 255) << "pixel " << i;  // opaque
    }
}

// One background and three states of four buttons make the 13 that ThirteenWithDistinctNames
// expects; a new picture has to be added here and counted there.
INSTANTIATE_TEST_SUITE_P(
    Resources, MsgBoxPictureFile,
    ::testing::Values(PictureCase{"background", 450, 240}, PictureCase{"OK_off", 44, 31},
                      PictureCase{"OK_over", 44, 31}, PictureCase{"OK_on", 44, 31},
                      PictureCase{"Yes_off", 44, 31}, PictureCase{"Yes_over", 44, 31},
                      PictureCase{"Yes_on", 44, 31}, PictureCase{"Cancel_off", 70, 31},
                      PictureCase{"Cancel_over", 70, 31}, PictureCase{"Cancel_on", 70, 31},
                      PictureCase{"No_off", 70, 31}, PictureCase{"No_over", 70, 31},
                      PictureCase{"No_on", 70, 31}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MsgBoxPictures, ThirteenWithDistinctNames)
{
    const std::vector<MsgBoxPicture> drawn = msgboxart::draw_msgbox_pictures();
    ASSERT_EQ(drawn.size(), 13u);
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        // Names must differ because find_drawn returns the first match, which would hide a second
        // picture of the same name.
        for (size_t j = i + 1; j < drawn.size(); ++j) { EXPECT_NE(drawn[i].name, drawn[j].name); }
    }
}

TEST(MsgBoxPictures, TextRectangleIsPlainAndLight)
{
    const std::vector<MsgBoxPicture> drawn = msgboxart::draw_msgbox_pictures();
    const MsgBoxPicture*             bkg   = find_drawn(drawn, "background");
    ASSERT_NE(bkg, nullptr);
    // x2 and y2 lie just outside the rectangle, as the loops below stop before them.
    const msgboxart::BoxRect r     = msgboxart::TEXT_RECT;
    const uint32_t           first = bkg->get_rgb(r.x1, r.y1);
    EXPECT_GE(luminance(first), 230);  // black text reads on it
    for (int y = r.y1; y < r.y2; ++y)
    {
        for (int x = r.x1; x < r.x2; ++x)
        {
            ASSERT_EQ(bkg->get_rgb(x, y), first) << x << ", " << y;  // nothing behind the text
        }
    }
}

TEST(MsgBoxPictures, EveryButtonStateLooksDifferentAndCarriesItsLabel)
{
    const std::vector<MsgBoxPicture> drawn = msgboxart::draw_msgbox_pictures();
    for (const char* button : {"OK", "Cancel", "Yes", "No"})
    {
        const MsgBoxPicture* off  = find_drawn(drawn, std::string(button) + "_off");
        const MsgBoxPicture* over = find_drawn(drawn, std::string(button) + "_over");
        const MsgBoxPicture* on   = find_drawn(drawn, std::string(button) + "_on");
        ASSERT_TRUE(off != nullptr && over != nullptr && on != nullptr) << button;
        EXPECT_NE(off->rgb, over->rgb) << button;
        EXPECT_NE(over->rgb, on->rgb) << button;
        EXPECT_NE(off->rgb, on->rgb) << button;
        for (const MsgBoxPicture* p : {off, over, on})
        {
            // Three pixels are left out on each side, so a dark border can't pass for a label; a
            // 44 x 31 button is searched over 38 x 25 pixels.
            int dark = 0;  // label pixels, inside the border
            for (int y = 3; y < p->height - 3; ++y)
            {
                for (int x = 3; x < p->width - 3; ++x)
                {
                    dark += (luminance(p->get_rgb(x, y)) < 80) ? 1 : 0;
                }
            }
            EXPECT_GT(dark, 20) << p->name;
        }
    }
}

TEST(MsgBoxPictures, UnwritableFolderIsReported)
{
    tvx::test::TempDir    dir;
    tvx::test::LogCapture log;
    std::string           err;
    // The subfolder is never created, so writing has to fail, and the message must name the file
    // concerned.
    EXPECT_FALSE(msgboxart::write_msgbox_pictures(dir.get_path() + "/missing", err));
    EXPECT_NE(err.find("background.png"), std::string::npos) << err;

    err.clear();
    ASSERT_TRUE(msgboxart::write_msgbox_pictures(dir.get_path(), err)) << err;
    EXPECT_FALSE(tvx::test::read_file(dir.get_path() + "/No_on.png").empty());
}

}  // namespace
