/*
 * Pictures and text lines are drawn into a small headless window and the resulting pixels compared
 * with values worked out by hand. DrawOnlyWindow supplies the event and time functions as stubs
 * and counts how often the drawing is presented. Source pictures are made by encoding raw pixels
 * as PNG in memory and decoding them again.
 */
#include "pengui/msgbox/MsgBoxWindowBase.h"

#include "pengui/text/DefaultFont.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "sys/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace
{

using pengui::Coord2D;
using pengui::HeadlessSurface;

// rgba must hold w * h * 4 bytes in tightly packed rows. A decoding failure is reported, but the
// picture is still returned.
sys::PngImage make_pic(int w, int h, const std::vector<uint8_t>& rgba)
{
    png_image image      = {};
    image.version        = PNG_IMAGE_VERSION;
    image.width          = uint32_t(w);
    image.height         = uint32_t(h);
    image.format         = PNG_FORMAT_RGBA;
    png_alloc_size_t len = 0;
    // Without a buffer this call only finds the size needed; the second one writes the bytes.
    png_image_write_to_memory(&image, nullptr, &len, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(len);
    png_image_write_to_memory(&image, bytes.data(), &len, 0, rgba.data(), 0, nullptr);
    sys::PngImage pic;
    EXPECT_EQ(pic.decode(bytes.data(), len), sys::PngImage::Err_OK);
    return pic;
}

// Drawing only; events and time are not used here.
class DrawOnlyWindow : public pengui::MsgBoxWindowBase
{
public:
    // The backend is a temporary that is gone before the constructor's body runs, so the surface
    // has to live on without it.
    explicit DrawOnlyWindow(const Coord2D& size)
        : MsgBoxWindowBase(pengui::HeadlessBackend().create_surface(size), size)
    {
    }
    sys::MsgBoxEvent get_next_event() override { return {}; }
    void             get_mouse(int& x, int& y) override { x = y = 0; }
    bool             is_button_down() override { return false; }
    void             set_arrow_cursor() override {}
    uint32_t         get_tick_count() override { return 0; }
    void             begin_update() override {}
    void             end_update() override {}

    const HeadlessSurface& surface() { return static_cast<const HeadlessSurface&>(*use_surface()); }
    int                    nbr_presents = 0;

protected:
    void do_present() override { ++nbr_presents; }
};

TEST(MsgBoxWindowBase, ScalesBlendsAndCutsPicturesToTheWindow)
{
    DrawOnlyWindow win(Coord2D(3, 3));
    // Opaque red, then blue at alpha 128; stretched to 4 x 2 from x = -1.
    const sys::PngImage pic = make_pic(2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
    win.begin_draw();
    // The rectangle reads top, left, bottom, right. Two source pixels over 4 columns take 2 each:
    // red covers x = -1 and 0, blue x = 1 and 2, so one red column is cut off.
    win.draw_picture(pic, sys::MsgBoxRect{1, -1, 3, 3});
    EXPECT_EQ(win.nbr_presents, 0);  // nothing shown before the drawing ends
    win.end_draw();
    EXPECT_EQ(win.nbr_presents, 1);

    const HeadlessSurface& s = win.surface();
    for (int x = 0; x < 3; ++x) { EXPECT_EQ(s.get_rgb(x, 0), 0u) << x; }
    for (int y = 1; y < 3; ++y)
    {
        EXPECT_EQ(s.get_rgb(0, y), 0xFF0000u) << y;
        // (255 * 128 + 0 * 127 + 127) / 255 over black.
        EXPECT_EQ(s.get_rgb(1, y), 0x000080u) << y;
        EXPECT_EQ(s.get_rgb(2, y), 0x000080u) << y;
    }

    // An empty picture or an empty rectangle draws nothing.
    win.draw_picture(sys::PngImage(), sys::MsgBoxRect{0, 0, 3, 3});
    // Left and right are both 2, so the width is zero.
    win.draw_picture(pic, sys::MsgBoxRect{0, 2, 3, 2});
    win.end_draw();
    EXPECT_EQ(s.get_rgb(0, 0), 0u);
    EXPECT_EQ(s.get_rgb(2, 2), 0x000080u);
}

TEST(MsgBoxWindowBase, TextLinesStandOnTheirBaselineAndAreCutOnlyByTheWindow)
{
    const std::vector<uint8_t>   white(40 * 20 * 4, 255);
    const sys::PngImage          bg   = make_pic(40, 20, white);
    const pengui::FontInterface& font = pengui::DefaultFont::use_instance();
    const long                   w    = font.compute_text_width("H", 1);
    ASSERT_GT(w, 1);

    struct Case
    {
        int x;
        int baseline;
    };
    // In turn: wholly inside, stem cut off at the left, last row below the window, wholly to the
    // right, wholly above.
    for (const Case c : {Case{3, 12}, Case{-2, 12}, Case{35, 19}, Case{60, 12}, Case{3, -5}})
    {
        DrawOnlyWindow win(Coord2D(40, 20));
        win.draw_picture(bg, sys::MsgBoxRect{0, 0, 20, 40});
        win.draw_text_line("H", c.x, c.baseline);
        win.end_draw();
        // "H": its left stem covers rows 1 to 7 of the line, the baseline row 8 stays blank.
        for (int y = 0; y < 20; ++y)
        {
            for (int x = 0; x < 40; ++x)
            {
                // With the baseline at 12 the line starts at y = 4, the stem runs from y = 5 to
                // 11, and y = 12 is row 8.
                const int  row  = y - (c.baseline - 8);
                const bool stem = (x == c.x) && row >= 1 && row <= 7;
                const bool line = row >= 0 && row < 10 && x >= c.x && x < c.x + w;
                // Pixels inside the line but off the stem are not checked, so the test doesn't
                // depend on the rest of the glyph. Everything outside the line must still be
                // white.
                if (stem) { EXPECT_LT(win.surface().get_rgb(x, y) & 0xFF, 4u) << x << "," << y; }
                else if (!line)
                {
                    EXPECT_EQ(win.surface().get_rgb(x, y), 0xFFFFFFu) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
