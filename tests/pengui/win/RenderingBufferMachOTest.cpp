/*
 * Checks how a RenderingBufferMachO starts out and how its blit copies pixels onto a surface. The
 * blit tests write pixels through get_data_ptr, connect the buffer to a HeadlessSurface with
 * set_context, call blit and read the surface back. The order matters: with no surface connected,
 * blit logs an error and draws nothing.
 */
#include "WindowFixture.h"

#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/headless/HeadlessSurface.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace pengui
{
namespace
{

// No pattern pixel has this colour: low bytes 0x7C and 0x6B would need 0x17 as the top byte, not
// 0x5A, so an untouched pixel cannot pass for a copied one.
constexpr uint32_t MARK = 0x5A6B7C;  // the surface's colour before the blit

// A buffer whose pixel (x, y) holds distinct bytes, so any misplaced copy shows.
void paint_pattern(RenderingBufferMachO& buf)
{
    AlphaRGB* pix = buf.get_data_ptr();
    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < 256; ++x)
        {
            // Rows are 256 pixels long with no padding. The 77 is absent from pattern_rgb, so it
            // must not influence the colour read back.
            pix[y * 256 + x] = AlphaRGB{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(77)};
        }
    }
}

// The third stored byte is red and becomes the top one: pixel (5, 3) holds 5, 3, 6 and reads
// 0x060305.
uint32_t pattern_rgb(int x, int y)
{
    return (uint32_t(uint8_t(x ^ y)) << 16) | (uint32_t(uint8_t(y)) << 8) | uint32_t(uint8_t(x));
}

TEST(RenderingBufferMachO, StartsAsA256By256BlockOfZeros)
{
    RenderingBufferMachO buf(Coord2D(256, 256));
    EXPECT_EQ(buf.get_size(), Coord2D(256, 256));
    const AlphaRGB* pix = buf.get_data_ptr();
    for (int i = 0; i < 256 * 256; ++i) { ASSERT_EQ(pix[i], (AlphaRGB{0, 0, 0, 0})) << i; }
    EXPECT_EQ(buf.get_context(), nullptr);
    EXPECT_FALSE(buf.is_composited());
    // Starting at 1 proves that get_offset really writes the zeros expected below.
    int ox = 1;
    int oy = 1;
    buf.get_offset(ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(buf.get_bounds_height(), -1);
}

struct BlitCase
{
    const char* name;
    Coord2D     pos;
    Coord2D     size;
};

void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class RenderingBufferMachOBlit : public ::testing::TestWithParam<BlitCase>
{
};

TEST_P(RenderingBufferMachOBlit, ChangesExactlyTheTileArea)
{
    const BlitCase&      c = GetParam();
    HeadlessSurface      surf(Coord2D(602, 402));
    RenderingBufferMachO buf(Coord2D(256, 256));
    surf.fill(MARK);
    paint_pattern(buf);
    buf.set_context(&surf);
    buf.blit(c.pos, c.size);

    // A width of 0 or -5 passes through min unchanged; then no bx is both >= 0 and < w, so the
    // whole surface must keep MARK.
    const int w = std::min(c.size.x, 256);  // a larger tile is cut to the buffer
    const int h = std::min(c.size.y, 256);
    EXPECT_TRUE(test::surface_matches(
        surf,
        [&](int x, int y)
        {
            // With the tile at (-10, -20), surface pixel (0, 0) must show buffer pixel (10, 20):
            // the part before the edges is cut off, not shifted into view.
            const int bx = x - c.pos.x;
            const int by = y - c.pos.y;
            return (bx >= 0 && by >= 0 && bx < w && by < h) ? pattern_rgb(bx, by) : MARK;
        },
        std::string("RenderingBufferMachOBlit") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Pengui, RenderingBufferMachOBlit,
    ::testing::Values(BlitCase{"NarrowTileAtSecondColumn", {256, 0}, {100, 40}},
                      BlitCase{"WholeBuffer", {0, 0}, {256, 256}},
                      BlitCase{"LastCornerTile", {512, 256}, {90, 146}},
                      BlitCase{"PastTheRightAndBottomEdges", {500, 300}, {256, 256}},
                      BlitCase{"BeforeTheLeftAndTopEdges", {-10, -20}, {50, 60}},
                      BlitCase{"LargerThanTheBuffer", {10, 10}, {400, 300}},
                      BlitCase{"EmptyTile", {10, 10}, {0, 40}},
                      BlitCase{"NegativeSize", {10, 10}, {-5, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderingBufferMachO, FourthByteIsNotShown)
{
    HeadlessSurface      surf(Coord2D(4, 1));
    RenderingBufferMachO buf(Coord2D(256, 256));
    // The two pixels differ only in their fourth byte, so they must come out equal, with that byte
    // 0 on the surface.
    buf.get_data_ptr()[0] = AlphaRGB{0x10, 0x20, 0x30, 0xFF};
    buf.get_data_ptr()[1] = AlphaRGB{0x10, 0x20, 0x30, 0x00};
    buf.set_context(&surf);
    buf.blit(Coord2D(0, 0), Coord2D(2, 1));
    EXPECT_EQ(surf.get_rgb(0, 0), 0x302010u);  // red 0x30, green 0x20, blue 0x10
    EXPECT_EQ(surf.get_pixel(0, 0), (AlphaRGB{0x10, 0x20, 0x30, 0}));
    EXPECT_EQ(surf.get_pixel(1, 0), surf.get_pixel(0, 0));
}

TEST(RenderingBufferMachO, BlitWithoutSurfaceLogsAndDrawsNothing)
{
    tvx::test::LogCapture log;
    HeadlessSurface       surf(Coord2D(64, 64));
    RenderingBufferMachO  buf(Coord2D(256, 256));
    surf.fill(MARK);
    paint_pattern(buf);
    buf.set_context(&surf);
    buf.set_context(nullptr);  // after a redraw
    buf.blit(Coord2D(0, 0), Coord2D(64, 64));
    EXPECT_EQ(log.count("ERROR", "### ERROR : RenderingBufferMachO::blit () : _context_ref == 0"),
              1);
    EXPECT_TRUE(test::surface_matches(
        surf, [](int, int) { return MARK; }, "RenderingBufferMachONoSurface"));
}

}  // namespace
}  // namespace pengui
