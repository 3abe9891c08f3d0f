/*
 * Checks the in-memory drawing surface that stands in for a window's screen: copying tiles into
 * it, reading single pixels back and writing it out as PNG. Files are decoded again to compare
 * their pixels, and failed writes are checked for both the return value and what stays on disk.
 * The last test covers the comparison helper shared by other tests, which saves the surface as a
 * picture when it finds a difference.
 */
#include "pengui/headless/HeadlessSurface.h"
#include "WindowFixture.h"

#include "pengui/headless/HeadlessBackend.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sys/PngImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pengui
{
namespace
{

std::vector<uint8_t> read_bytes(const std::string& path)
{
    const std::string s = tvx::test::read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The corners are read because (601, 401) is the last pixel of a 602 x 402 surface.
TEST(HeadlessBackend, MakesABlackSurfaceOfTheAskedSize)
{
    HeadlessBackend backend;
    auto            surf = backend.create_surface(Coord2D(602, 402));
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->get_size(), Coord2D(602, 402));
    auto& head = dynamic_cast<HeadlessSurface&>(*surf);
    EXPECT_EQ(head.get_rgb(0, 0), 0u);
    EXPECT_EQ(head.get_rgb(601, 401), 0u);
}

TEST(HeadlessSurface, TileRowsFollowTheirStride)
{
    HeadlessSurface       surf(Coord2D(5, 4));
    std::vector<AlphaRGB> tile(8 * 3);
    // The first field of AlphaRGB ends up in the lowest byte of get_rgb, so a pixel reads back as
    // its own index in the tile.
    for (size_t i = 0; i < tile.size(); ++i) { tile[i] = AlphaRGB{uint8_t(i), 0, 0, 0}; }
    // Copies 2 x 2 pixels to position (2, 1) from a tile whose rows are 8 pixels apart. Surface
    // pixel (3, 2) is column 1 of tile row 1 and so holds 1 * 8 + 1 = 9.
    surf.show_tile(tile.data(), 8, Coord2D(2, 1), Coord2D(2, 2));
    EXPECT_EQ(surf.get_rgb(2, 1), 0u);
    EXPECT_EQ(surf.get_rgb(3, 1), 1u);
    EXPECT_EQ(surf.get_rgb(2, 2), 8u);  // next row of the tile, 8 pixels on
    EXPECT_EQ(surf.get_rgb(3, 2), 9u);
    EXPECT_EQ(surf.get_rgb(4, 2), 0u);
    EXPECT_EQ(surf.get_rgb(-1, 0), 0u);  // outside reads as black
    EXPECT_EQ(surf.get_rgb(5, 0), 0u);
    surf.show_tile(nullptr, 8, Coord2D(0, 0), Coord2D(5, 4));      // ignored
    surf.show_tile(tile.data(), 1, Coord2D(0, 0), Coord2D(2, 2));  // rows too short: ignored
    // Had the second call been carried out, this pixel would hold tile value 1.
    EXPECT_EQ(surf.get_rgb(1, 0), 0u);
}

TEST(HeadlessSurface, PngHoldsTheShownPixels)
{
    tvx::test::TempDir dir;
    HeadlessSurface    surf(Coord2D(3, 2));
    surf.fill(0x112233);
    // The fields run blue, green, red and then the fourth byte, so this pixel comes back from the
    // PNG as 30 20 10.
    const AlphaRGB px{0x10, 0x20, 0x30, 0xFF};
    surf.show_tile(&px, 1, Coord2D(2, 1), Coord2D(1, 1));
    const std::string path = dir.get_path() + "/frame.png";
    ASSERT_EQ(surf.write_png(path), 0);

    const std::vector<uint8_t> bytes = read_bytes(path);
    sys::PngImage              img;
    ASSERT_EQ(img.decode(bytes.data(), bytes.size()), 0);
    ASSERT_EQ(img.get_width(), 3u);
    ASSERT_EQ(img.get_height(), 2u);
    const std::vector<uint8_t>& rgba = img.use_rgba();
    // The first four bytes are the top left pixel, still in the fill colour; the last four are the
    // bottom right one at (2, 1), where the tile was shown.
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ((std::vector<uint8_t>(rgba.end() - 4, rgba.end())),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}));  // opaque whatever the fourth byte
}

// The first write fails because its folder doesn't exist, the second because the surface has no
// width. Each must log one line. Reading the temporary name as well shows that no partial file
// stays behind.
TEST(HeadlessSurface, UnwritablePngIsReportedAndLeavesNoFile)
{
    tvx::test::TempDir    dir;
    tvx::test::LogCapture log;
    HeadlessSurface       surf(Coord2D(2, 2));
    EXPECT_EQ(surf.write_png(dir.get_path() + "/missing/frame.png"), -1);
    EXPECT_EQ(HeadlessSurface(Coord2D(0, 5)).write_png(dir.get_path() + "/empty.png"), -1);
    EXPECT_EQ(log.get_lines().size(), 2u);
    EXPECT_TRUE(tvx::test::read_file(dir.get_path() + "/empty.png").empty());
    EXPECT_TRUE(tvx::test::read_file(dir.get_path() + "/empty.png.tmp").empty());
}

TEST(HeadlessSurface, FailedComparisonLeavesAPngOfTheSurface)
{
    HeadlessSurface surf(Coord2D(4, 3));
    surf.fill(0x000001);
    const std::string name = "HeadlessSurfaceComparisonProbe";
    const std::string path = (std::filesystem::current_path() / (name + ".png")).string();
    // A picture left by an earlier run would make the check after the matching comparison fail.
    std::remove(path.c_str());
    EXPECT_TRUE(test::surface_matches(
        surf, [](int, int) { return 0x000001u; }, name));
    EXPECT_TRUE(tvx::test::read_file(path).empty());  // written only on a mismatch

    // Expects black in column 3 of each row, so the surface differs first at (3, 0), and the
    // message must name that pixel.
    const ::testing::AssertionResult r = test::surface_matches(
        surf, [](int x, int) { return (x == 3) ? 0u : 0x000001u; }, name);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("pixel (3, 0)"), std::string::npos) << r.message();
    const std::vector<uint8_t> bytes = read_bytes(path);
    sys::PngImage              img;
    EXPECT_EQ(img.decode(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(img.get_width(), 4u);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace pengui
