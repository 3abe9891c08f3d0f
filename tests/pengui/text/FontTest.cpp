/*
 * Checks text frames, glyph tables, printing and font creation with small sheets made in memory.
 * In the mask sheets the coverage of a pixel encodes its own row and column, so the tests can read
 * back from the buffer which sheet pixel was drawn where. Printing cases then vary the view, the
 * frame and the justification and compare sheet columns. The remaining tests check blending
 * arithmetic and which image types the factory accepts.
 */
#include "pengui/pic/ApicFile.h"
#include "pengui/text/FontFactory.h"
#include "pengui/text/MulticolorFont.h"
#include "pengui/text/TextFrame.h"
#include "pengui/text/UnicolorFont.h"

#include "ApicBytes.h"
#include "PicFixture.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using pengui::Coord2D;
using pengui::FontInterface;
using pengui::Rect;
using pengui::TextFrame;
using pengui::UnicolorFont;
using pengui::test::bgra;
using pengui::test::TestBuffer;

constexpr int ROWS = 3;  // glyph rows of the test sheets
// The sheet from ab_widths() has 72 columns, fewer than the step, so row and column can be
// separated again. Its largest coverage, 2 * 80 + 71 + 2 = 233, fits a byte. The added 2 makes the
// weakest pixel draw as 1, which differs from the black background.
constexpr int ROW_STEP =
    80;  // coverage = row * 80 + column + 2: each pixel tells where it came from

// A mask sheet with one glyph per width, in code order, and its marker row.
struct MaskSheet
{
    Coord2D              size;
    std::vector<uint8_t> mask;

    explicit MaskSheet(const std::vector<int>& width_arr)
    {
        int w = 0;
        for (int gw : width_arr) { w += gw; }
        // One row more than the glyphs need, for the markers.
        size = Coord2D(w, ROWS + 1);
        mask.assign(size_t(w * (ROWS + 1)), 0);
        for (int y = 0; y < ROWS; ++y)
        {
            for (int x = 0; x < w; ++x) { mask[size_t(y * w + x)] = uint8_t(y * ROW_STEP + x + 2); }
        }
        int x0 = 0;
        for (size_t g = 0; g < width_arr.size(); ++g)
        {
            for (int x = 0; x < width_arr[g]; ++x)
            {
                // Values alternate between 0 and 7, and a change of value starts the next glyph.
                // Widths must be above 0: an empty glyph would leave no run, and its two
                // neighbours, which share a value, would merge.
                mask[size_t(ROWS * w + x0 + x)] = uint8_t(g % 2 * 7);
            }
            x0 += width_arr[g];
        }
    }
};

// Codes 0 to 64 one column each, 'A' 3 columns (sheet columns 65 to 67), 'B' 4 (68 to 71).
std::vector<int> ab_widths()
{
    // Parentheses matter here: this is 65 entries of 1, not the two entries 65 and 1.
    std::vector<int> w(65, 1);
    w.push_back(3);
    w.push_back(4);
    return w;
}

// The sheet column drawn at each buffer column of a row, -1 where nothing was drawn. White on
// black draws coverage m as m - 1.
std::vector<int> sheet_cols(TestBuffer& buf, int y, int sheet_row = -1)
{
    std::vector<int> out;
    for (int x = 0; x < buf.get_size().x; ++x)
    {
        const int o = buf.at(x, y).r;
        if (o == 0) { out.push_back(-1); }
        else
        {
            // Adding 1 undoes the loss in blending and subtracting 2 removes the offset. For sheet
            // row 1, column 66, the coverage is 148 and the buffer holds 147, so m is 146: 146 /
            // 80 = 1 and 146 % 80 = 66.
            const int m = o + 1 - 2;
            // The default of -1 turns the row check off.
            if (sheet_row >= 0) { EXPECT_EQ(m / ROW_STEP, sheet_row) << "column " << x; }
            out.push_back(m % ROW_STEP);
        }
    }
    return out;
}

// The justification is cast from an int, so cases can also pass values such as 7.
TextFrame make_frame(const char* txt, Coord2D size, int just)
{
    TextFrame frame;
    frame.set_text(txt);
    frame.set_size(size);
    frame.set_justification(TextFrame::Justification(just));
    frame.set_font_color(0xFFFFFF);
    return frame;
}

TEST(TextFrame, DefaultsAndColourFromChannels)
{
    TextFrame frame;
    EXPECT_EQ(frame.get_font_color(), 0x808080);
    EXPECT_EQ(frame.get_justification(), 0);
    EXPECT_EQ(frame.get_size(), Coord2D(0, 0));
    EXPECT_GE(frame.get_text().capacity(), 128u);
    frame.set_font_color(16, 32, 48);
    // 16, 32 and 48 are 0x10, 0x20 and 0x30, with red in the highest of the three bytes.
    EXPECT_EQ(frame.get_font_color(), 0x102030);
}

TEST(TextFrame, MappedTextFollowsEveryChange)
{
    TextFrame frame;
    frame.set_text("abc\x80\xff");
    // Bytes above 0x7F come through unchanged.
    EXPECT_EQ(frame.get_mapped_text(), "abc\x80\xff");
    frame.set_text("xy");
    // The mapped text was already read once, so a result kept from the first text would show here.
    EXPECT_EQ(frame.get_mapped_text(), "xy");
    // A null pointer counts as an empty text.
    frame.set_text(nullptr);
    EXPECT_EQ(frame.get_mapped_text(), "");
}

TEST(FontInterface, MarkerRowRunsAreTheGlyphs)
{
    // Equal neighbours form one glyph: three 0, two 255, four 0 and one 255. The third run repeats
    // the value of the first and is still a glyph of its own.
    const uint8_t marker[10] = {0, 0, 0, 255, 255, 0, 0, 0, 0, 255};
    // One glyph row above the marker row.
    std::vector<uint8_t> mask(20, 9);
    std::copy(marker, marker + 10, mask.begin() + 10);
    const UnicolorFont uni(Coord2D(10, 2), mask.data());

    std::vector<pengui::AlphaP> pix(20, pengui::AlphaP{0, 0});
    // The second byte differs in every column, which shows that only the first one separates the
    // glyphs.
    for (int x = 0; x < 10; ++x) { pix[size_t(10 + x)] = pengui::AlphaP{marker[x], uint8_t(x)}; }
    const pengui::AlphaRGB       pal[256] = {};
    const pengui::MulticolorFont multi(Coord2D(10, 2), pix.data(), pal);

    for (const FontInterface* font :
         {static_cast<const FontInterface*>(&uni), static_cast<const FontInterface*>(&multi)})
    {
        const FontInterface::CharList& list = font->use_char_list();
        ASSERT_EQ(list.size(), 4u);
        // Pairs of width and start column; each start is the sum of the widths before it.
        const int expected[4][2] = {{3, 0}, {2, 3}, {4, 5}, {1, 9}};
        for (size_t g = 0; g < 4; ++g)
        {
            EXPECT_EQ(list[g].width, expected[g][0]) << g;
            EXPECT_EQ(list[g].start, expected[g][1]) << g;
        }
        // The character height leaves out the marker row, while the picture size includes it.
        EXPECT_EQ(font->get_char_height(), 1);
        EXPECT_EQ(font->get_pic_size(), Coord2D(10, 2));
    }
}

TEST(FontInterface, SheetOfWidthZeroHasOneEmptyGlyph)
{
    // With no columns there is no pixel to read, so a null pointer is accepted.
    const UnicolorFont font(Coord2D(0, 5), nullptr);
    ASSERT_EQ(font.use_char_list().size(), 1u);
    EXPECT_EQ(font.use_char_list()[0].width, 0);
    EXPECT_EQ(font.use_char_list()[0].start, 0);
}

TEST(FontInterface, SheetWithoutMarkerRowIsRefused)
{
    const uint8_t byte = 0;
    // Height 0 leaves no row for the markers; a negative width is refused in the same way.
    EXPECT_THROW(UnicolorFont(Coord2D(1, 0), &byte), std::runtime_error);
    EXPECT_THROW(UnicolorFont(Coord2D(-1, 2), &byte), std::runtime_error);
}

struct PrintCase
{
    const char*      name;
    const char*      text;
    Coord2D          frame;
    int              just;
    Rect             view;      // the buffer is as large as the view
    std::vector<int> expected;  // sheet column per buffer column of glyph row 0
};

class FontPrint : public ::testing::TestWithParam<PrintCase>
{
};

TEST_P(FontPrint, PlacesAndCutsGlyphs)
{
    const PrintCase&   c = GetParam();
    const MaskSheet    sheet(ab_widths());
    const UnicolorFont font(sheet.size, sheet.mask.data());
    // The fourth byte starts at 77 so that the loop at the end can show that printing leaves it
    // alone.
    TestBuffer         buf(Coord2D(c.view.x2 - c.view.x1, 1), bgra(0, 0, 0, 77));
    font.print(c.view, buf, make_frame(c.text, c.frame, c.just));
    EXPECT_EQ(sheet_cols(buf, 0, 0), c.expected);
    EXPECT_TRUE(buf.guards_intact());
    for (int x = 0; x < buf.get_size().x; ++x) { EXPECT_EQ(buf.at(x, 0).a, 77) << x; }
}

// In the expected lists A is 65 to 67 and B is 68 to 71. The literal with codes 0xC8 and 0xFF is
// split, because a B straight after \xFF would be read as another hex digit. These codes have no
// glyph and take no width. In ViewLeftOfFrame the frame is 4 wide, so B is cut after its first
// column.
INSTANTIATE_TEST_SUITE_P(
    Pengui, FontPrint,
    ::testing::Values(
        PrintCase{
            "Left", "AB", {10, 3}, 0, {0, 0, 10, 1}, {65, 66, 67, 68, 69, 70, 71, -1, -1, -1}},
        // (10 - 7) / 2 = 1.
        PrintCase{"CentredWidth7",
                  "AB",
                  {10, 3},
                  1,
                  {0, 0, 10, 1},
                  {-1, 65, 66, 67, 68, 69, 70, 71, -1, -1}},
        // (10 - 13) / 2 = -1: the first column is cut, the right end too.
        PrintCase{"CentredWidth13",
                  "AAAB",
                  {10, 3},
                  1,
                  {0, 0, 10, 1},
                  {66, 67, 65, 66, 67, 65, 66, 67, 68, 69}},
        PrintCase{
            "Right", "AB", {10, 3}, 2, {0, 0, 10, 1}, {-1, -1, -1, 65, 66, 67, 68, 69, 70, 71}},
        PrintCase{"OtherValuesAlignRight",
                  "AB",
                  {10, 3},
                  7,
                  {0, 0, 10, 1},
                  {-1, -1, -1, 65, 66, 67, 68, 69, 70, 71}},
        // The view starts 2 columns into the frame and ends 2 before its end.
        PrintCase{"CutAtBothWindowEdges", "AB", {10, 3}, 0, {2, 0, 8, 1}, {67, 68, 69, 70, 71, -1}},
        // The first B lies wholly left of the view: nothing drawn, the pen still moves.
        PrintCase{"OutsideGlyphStillAdvances",
                  "BAB",
                  {11, 3},
                  0,
                  {5, 0, 11, 1},
                  {66, 67, 68, 69, 70, 71}},
        // The view reaches left of the frame: the frame starts at buffer column 3.
        PrintCase{
            "ViewLeftOfFrame", "AB", {4, 3}, 0, {-3, 0, 5, 1}, {-1, -1, -1, 65, 66, 67, 68, -1}},
        PrintCase{"CodesWithoutGlyphSkipped",
                  "A\xC8\xFF"
                  "B",
                  {10, 3},
                  0,
                  {0, 0, 8, 1},
                  {65, 66, 67, 68, 69, 70, 71, -1}},
        PrintCase{"FrameOfWidthZero", "AB", {0, 3}, 0, {0, 0, 4, 1}, {-1, -1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontPrint, RowsStopAtTheCharacterHeight)
{
    const MaskSheet    sheet(ab_widths());
    const UnicolorFont font(sheet.size, sheet.mask.data());
    struct RowCase
    {
        Rect             view;
        std::vector<int> sheet_row;  // per buffer row, -1 when nothing is drawn
    };
    // Frame 10 high, character height 3: nothing below row 3, the marker row never.
    for (const RowCase& c :
         {RowCase{{0, 0, 3, 6}, {0, 1, 2, -1, -1, -1}}, RowCase{{0, 1, 3, 3}, {1, 2}},
          RowCase{{0, -2, 3, 3}, {-1, -1, 0, 1, 2}},
          RowCase{{0, 2, 3, 8}, {2, -1, -1, -1, -1, -1}}})
    {
        // Buffer row y shows frame row y + y1. With y1 = -2 the first two rows lie above the frame
        // and sheet row 0 appears in buffer row 2; with y1 = 2 only sheet row 2 is left.
        TestBuffer buf(Coord2D(c.view.x2 - c.view.x1, c.view.y2 - c.view.y1), bgra(0, 0, 0, 0));
        font.print(c.view, buf, make_frame("A", {10, 10}, 0));
        for (int y = 0; y < buf.get_size().y; ++y)
        {
            // Where nothing is expected the row passed is -1, which skips the row check but still
            // reports any drawn column.
            const std::vector<int> cols     = sheet_cols(buf, y, c.sheet_row[size_t(y)]);
            const std::vector<int> expected = (c.sheet_row[size_t(y)] < 0)
                                                  ? std::vector<int>{-1, -1, -1}
                                                  : std::vector<int>{65, 66, 67};
            EXPECT_EQ(cols, expected) << "view y1 " << c.view.y1 << " row " << y;
        }
        EXPECT_TRUE(buf.guards_intact());
    }
}

TEST(FontPrint, CodesWithoutGlyphLeaveTheBufferUntouched)
{
    const MaskSheet    sheet(std::vector<int>(10, 2));  // codes 0 to 9 only
    const UnicolorFont font(sheet.size, sheet.mask.data());
    // Each justification places the text by its own rule, so all three are tried with a text that
    // has no glyph at all.
    for (int just : {0, 1, 2})
    {
        TestBuffer                          buf(Coord2D(12, 3));
        const std::vector<pengui::AlphaRGB> before = buf.pixels();
        font.print(Rect(0, 0, 12, 3), buf, make_frame("AB", {12, 3}, just));
        EXPECT_EQ(buf.pixels(), before) << just;
    }
}

TEST(FontPrint, BufferSmallerThanTheViewIsNotOverrun)
{
    const MaskSheet    sheet(ab_widths());
    const UnicolorFont font(sheet.size, sheet.mask.data());
    // Much smaller than the 50 x 50 view, so the buffer's own size has to limit the drawing.
    TestBuffer         buf(Coord2D(4, 2), bgra(0, 0, 0, 0));
    font.print(Rect(0, 0, 50, 50), buf, make_frame("ABABAB", {50, 50}, 0));
    EXPECT_TRUE(buf.guards_intact());
    EXPECT_EQ(sheet_cols(buf, 1, 1), (std::vector<int>{65, 66, 67, 68}));
    // Far-off rectangles draw nothing and touch nothing.
    const std::vector<pengui::AlphaRGB> before = buf.pixels();
    // The view's width, INT32_MAX - INT32_MIN, does not fit 32 bits. Centred in its huge frame,
    // the 7 columns of text start near column 1073741820, far from the 4 columns the buffer shows.
    font.print(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), buf,
               make_frame("AB", {INT32_MAX, INT32_MAX}, 1));
    EXPECT_EQ(buf.pixels(), before);
    // A span reaching past the sheet and the buffer is cut to both.
    font.blit_char(Rect(-5, -5, 500, 500), Coord2D(-1, -1), buf, 0xFFFFFF);
    EXPECT_TRUE(buf.guards_intact());
}

// Redraws happen tile by tile: once the frame has mapped its text, printing allocates nothing.
TEST(FontPrint, AllocatesNothingOnceTheTextIsMapped)
{
    const MaskSheet    sheet(ab_widths());
    const UnicolorFont font(sheet.size, sheet.mask.data());
    TestBuffer         buf(Coord2D(20, 3), bgra(0, 0, 0, 0));
    const TextFrame    frame = make_frame("ABBA BAAB ABAB", {20, 3}, 1);
    // The frame is const, yet this first read prepares the mapped text. It must come before the
    // guard, which would otherwise count that work.
    frame.get_mapped_text();
    tvx::test::AllocGuard guard;
    font.print(Rect(0, 0, 20, 3), buf, frame);
    // A view shifted by (3, 1) cuts glyphs at the left and at the top, so the clipped path is
    // counted too.
    font.print(Rect(3, 1, 23, 4), buf, frame);
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST(UnicolorFont, CoverageBlendsTheTextColour)
{
    // Coverage 255, 0 and 128, then the marker row.
    const uint8_t      mask[6] = {255, 0, 128, 0, 0, 0};
    const UnicolorFont font(Coord2D(3, 2), mask);
    TestBuffer         buf(Coord2D(3, 1), bgra(0, 0, 0, 9));
    font.blit_char(Rect(0, 0, 3, 1), Coord2D(0, 0), buf, 0x00FFFFFF);
    EXPECT_EQ(buf.at(0, 0), bgra(254, 254, 254, 9));
    EXPECT_EQ(buf.at(1, 0), bgra(0, 0, 0, 9));
    // Half coverage of white on black: (255 * 128) >> 8 = 127.
    EXPECT_EQ(buf.at(2, 0), bgra(127, 127, 127, 9));

    // Channels come from 0x00RRGGBB; a darker colour pulls down: d + (((c - d) * m) >> 8).
    TestBuffer light(Coord2D(3, 1), bgra(200, 200, 200, 9));
    font.blit_char(Rect(0, 0, 3, 1), Coord2D(0, 0), light, 0x00102030);
    // The shift rounds negative values down, so a darker colour is reached exactly: (48 - 200) *
    // 255 = -38760, shifted to -152, and 200 - 152 = 48. Going up, as in the white case above, the
    // result stays one short at 254.
    EXPECT_EQ(light.at(0, 0), bgra(48, 32, 16, 9));  // full coverage reaches the colour
    // The half-covered pixel becomes 124, 116 and 108.
    EXPECT_EQ(light.at(2, 0), bgra(200 + (((48 - 200) * 128) >> 8), 200 + (((32 - 200) * 128) >> 8),
                                   200 + (((16 - 200) * 128) >> 8), 9));
}

TEST(MulticolorFont, TransparencyByteCountsBackwards)
{
    // Alpha byte 0 draws the palette colour, 255 leaves the buffer, 128 blends by 127.
    const pengui::AlphaP         pix[6] = {{1, 0}, {1, 255}, {1, 128}, {0, 0}, {0, 0}, {0, 0}};
    const pengui::AlphaRGB       pal[2] = {bgra(0, 0, 0, 0), bgra(200, 100, 50, 0)};
    const pengui::MulticolorFont font(Coord2D(3, 2), pix, pal);
    TestBuffer                   buf(Coord2D(3, 1), bgra(0, 0, 0, 9));
    font.blit_char(Rect(0, 0, 3, 1), Coord2D(0, 0), buf, 0x00FFFFFF);  // colour unused
    // The weight is 255 minus the alpha byte, and the shift by 8 keeps even an opaque pixel
    // slightly below its palette colour: 199, 99 and 49.
    EXPECT_EQ(buf.at(0, 0), bgra((200 * 255) >> 8, (100 * 255) >> 8, (50 * 255) >> 8, 9));
    EXPECT_EQ(buf.at(1, 0), bgra(0, 0, 0, 9));
    // The weight is 255 - 128 = 127, which gives 99, 49 and 24.
    EXPECT_EQ(buf.at(2, 0), bgra((200 * 127) >> 8, (100 * 127) >> 8, (50 * 127) >> 8, 9));
}

struct FontKindCase
{
    const char* name;
    uint32_t    type;
    int32_t     depth;
    int32_t     height;
    const char* error;  // empty: "uni" or "multi" in kind
    const char* kind;
};

class FontFactoryKind : public ::testing::TestWithParam<FontKindCase>
{
};

TEST_P(FontFactoryKind, BuildsFontsFromMaskAndAlpha8Sheets)
{
    const FontKindCase&      c = GetParam();
    pengui::test::ApicHeader h;
    h.type                               = c.type;
    h.depth                              = c.depth;
    h.width                              = 4;
    h.height                             = c.height;
    // Only the 8-bit cases carry a palette.
    h.nbr_pal                            = (c.depth == 8) ? 1 : 0;
    h.pal_index                          = 36;
    h.pic_index                          = 40;
    // One payload of 4 + 4 * 4 * 3 = 52 bytes serves every case, whatever its depth or height.
    const std::vector<uint8_t>     bytes = pengui::test::apic_bytes(h, 4 + 4 * 4 * 3);
    const pengui::ApicFile         file("f", bytes.data(), long(bytes.size()));
    std::unique_ptr<FontInterface> font_uptr;
    try
    {
        font_uptr.reset(pengui::FontFactory::create_from(file, "f"));
    }
    catch (const std::runtime_error& e)
    {
        // A case that should build a font has an empty error text, so an unexpected exception
        // fails here.
        EXPECT_EQ(std::string(e.what()), c.error);
        return;
    }
    // Reached only without an exception, so a case that expected an error stops here.
    ASSERT_EQ(std::string(c.error), "");
    if (std::string(c.kind) == "uni")
    {
        EXPECT_NE(dynamic_cast<UnicolorFont*>(font_uptr.get()), nullptr);
    }
    else { EXPECT_NE(dynamic_cast<pengui::MulticolorFont*>(font_uptr.get()), nullptr); }
    // One row of the sheet holds the markers: a height of 3 leaves 2 for the characters.
    EXPECT_EQ(font_uptr->get_char_height(), c.height - 1);
}

// Only type 2 with depth 0 and type 1 with depth 8 are accepted. The two cases of height 0 use
// these same pairs, so they pass the type check and fail for the marker row instead.
INSTANTIATE_TEST_SUITE_P(
    Pengui, FontFactoryKind,
    ::testing::Values(
        FontKindCase{"Mask", 2, 0, 3, "", "uni"}, FontKindCase{"Alpha8", 1, 8, 3, "", "multi"},
        FontKindCase{"Opaque8", 0, 8, 3, "Wrong apic type & depth for font. Name = f", ""},
        FontKindCase{"Opaque24", 0, 24, 3, "Wrong apic type & depth for font. Name = f", ""},
        FontKindCase{"Alpha24", 1, 24, 3, "Wrong apic type & depth for font. Name = f", ""},
        FontKindCase{"MaskOfHeightZero", 2, 0, 0, "Font sheet has no marker row. Name = f", ""},
        FontKindCase{"Alpha8OfHeightZero", 1, 8, 0, "Font sheet has no marker row. Name = f", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
