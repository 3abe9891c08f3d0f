/*
 * Checks the built-in font from its glyph table to printed pixels, then against the copy in the
 * bundle. Printing tests draw "Hello" in white on black and compare it with a character map,
 * left-aligned and right-aligned. The bundle test compares the raw bytes first and then loads the
 * font through the factory, which needs the plug-in path and the resource method set beforehand.
 */
#include "pengui/text/DefaultFont.h"

#include "pengui/text/FontFactory.h"
#include "pengui/text/TextFrame.h"
#include "pengui/text/UnicolorFont.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "PicFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using pengui::Coord2D;
using pengui::DefaultFont;
using pengui::Rect;
using pengui::TextFrame;
using pengui::test::bgra;
using pengui::test::TestBuffer;

// "Hello" as resources/fonts/font_ui.txt draws it, each glyph with its spacing column.
const char* const HELLO[] = {"........................", "#...#.......#..#........",
                             "#...#.......#..#........", "#...#..###..#..#...###..",
                             "#####.#...#.#..#..#...#.", "#...#.#####.#..#..#...#.",
                             "#...#.#.....#..#..#...#.", "#...#..###...#..#..###..",
                             "........................", "........................"};

// The frame has the size of the test buffers, so the justification alone decides where the text
// starts: 0 is left, 2 is right.
TextFrame hello_frame(int just)
{
    TextFrame frame;
    frame.set_text("Hello");
    frame.set_size(Coord2D(30, 12));
    frame.set_justification(TextFrame::Justification(just));
    frame.set_font_color(0xFFFFFF);
    return frame;
}

TEST(DefaultFont, SheetHasPrintableAsciiAndBlankControlCodes)
{
    const pengui::FontInterface& font = DefaultFont::use_instance();
    // The cast gives null if the font is of another kind, and the test stops there.
    ASSERT_NE(dynamic_cast<const pengui::UnicolorFont*>(&font), nullptr);
    EXPECT_EQ(font.get_char_height(), 10);
    const pengui::FontInterface::CharList& list = font.use_char_list();
    ASSERT_EQ(list.size(), 127u);  // codes 0 to 126
    // Each control code takes one column, so the start column equals the code.
    for (size_t code = 0; code < 32; ++code)
    {
        EXPECT_EQ(list[code].width, 1) << code;
        EXPECT_EQ(list[code].start, int(code)) << code;
    }
    EXPECT_EQ(list[' '].width, 4);
    EXPECT_EQ(list['l'].width, 3);
    // Repeated calls must hand out the same object.
    EXPECT_EQ(&DefaultFont::use_instance(), &font);
}

TEST(DefaultFont, PrintsHelloGlyphByGlyph)
{
    const pengui::FontInterface& font = DefaultFont::use_instance();
    // The glyph widths include the spacing column: 6 + 6 + 3 + 3 + 6 = 24.
    EXPECT_EQ(font.compute_text_width("Hello", 5), 24);

    TestBuffer buf(Coord2D(30, 12), bgra(0, 0, 0, 0));
    font.print(Rect(0, 0, 30, 12), buf, hello_frame(0));
    for (int y = 0; y < 12; ++y)
    {
        std::string row;
        for (int x = 0; x < 30; ++x)
        {
            const pengui::AlphaRGB p = buf.at(x, y);
            // White at full coverage on black gives (255 * 255) >> 8 = 254. Any other value, or a
            // changed fourth byte, becomes a question mark and fails the comparison.
            row += (p == bgra(254, 254, 254, 0)) ? '#' : (p == bgra(0, 0, 0, 0)) ? '.' : '?';
        }
        // The map is 24 columns wide, so 6 dots fill the row to 30; rows 10 and 11 lie below the
        // character height of 10.
        const std::string expected =
            (y < 10) ? std::string(HELLO[y]) + "......" : std::string(30, '.');
        EXPECT_EQ(row, expected) << "row " << y;
    }

    // Right-aligned, the pen advance of 24 puts the text at 30 - 24 = 6.
    TestBuffer right(Coord2D(30, 12), bgra(0, 0, 0, 0));
    font.print(Rect(0, 0, 30, 12), right, hello_frame(2));
    for (int y = 0; y < 10; ++y)
    {
        for (int x = 0; x < 30; ++x)
        {
            // The test on x comes first, so the map is not read at a negative index.
            const bool ink = (x >= 6) && HELLO[y][x - 6] == '#';
            EXPECT_EQ(right.at(x, y).r, ink ? 254 : 0) << x << "," << y;
        }
    }
}

// The bundle's resource is the same sheet, made by the same tool from the same text.
TEST(DefaultFont, BundleResourceMatchesTheBuiltInSheet)
{
    const std::string bytes =
        tvx::test::read_file(std::string(TVX_BUNDLE_APIC_DIR) + "/" + DefaultFont::NAME + ".apic");
    // Stops on a size mismatch before the contents are compared.
    ASSERT_EQ(long(bytes.size()), DefaultFont::get_apic_size());
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(DefaultFont::get_apic_ptr()),
                                 size_t(DefaultFont::get_apic_size())));

    sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    // The factory's result is owned here and freed at the end of the test.
    std::unique_ptr<pengui::FontInterface> font_uptr(
        pengui::FontFactory::get_instance().create(DefaultFont::NAME));
    const auto& list     = font_uptr->use_char_list();
    const auto& built_in = DefaultFont::use_instance().use_char_list();
    ASSERT_EQ(list.size(), built_in.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The bytes are already known to match, so this checks that loading from the bundle yields
        // the same glyph layout.
        EXPECT_EQ(list[i].width, built_in[i].width) << i;
        EXPECT_EQ(list[i].start, built_in[i].start) << i;
    }
}

}  // namespace
