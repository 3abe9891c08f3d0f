/*
 * Checks write_png_rgb() by reading its files back: decoded through PngImage to compare pixels,
 * and byte for byte to show that a failed call leaves the earlier picture alone.
 */
#include "sys/PngWriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sys/PngImage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{

TEST(PngWriter, WritesPixelsThatDecodeUnchanged)
{
    tvx::test::TempDir         dir;
    // Three pixels by two rows of packed RGB, 18 bytes; uneven values make swapped channels show.
    const std::vector<uint8_t> rgb{1, 2, 3, 250, 251, 252, 0, 0, 0, 9, 8, 7, 100, 0, 255, 5, 5, 5};
    const std::string          path = dir.get_path() + "/p.png";
    ASSERT_EQ(sys::write_png_rgb(path, 3, 2, rgb.data()), 0);
    const std::string data = tvx::test::read_file(path);
    sys::PngImage     img;
    ASSERT_EQ(img.decode(data.data(), data.size()), sys::PngImage::Err_OK);
    ASSERT_EQ(img.get_width(), 3u);
    ASSERT_EQ(img.get_height(), 2u);
    for (size_t i = 0; i < 6; ++i)
    {
        // The source has 3 bytes a pixel and the decoded picture 4: pixel 4 starts at 12 in rgb
        // and at 16 in the result.
        EXPECT_EQ(img.use_rgba()[i * 4 + 0], rgb[i * 3 + 0]) << i;
        EXPECT_EQ(img.use_rgba()[i * 4 + 1], rgb[i * 3 + 1]) << i;
        EXPECT_EQ(img.use_rgba()[i * 4 + 2], rgb[i * 3 + 2]) << i;
        // The source has no alpha, so each pixel must come back opaque.
        EXPECT_EQ(img.use_rgba()[i * 4 + 3], 255) << i;
    }
}

TEST(PngWriter, FailedWriteKeepsTheEarlierFile)
{
    tvx::test::TempDir         dir;
    tvx::test::LogCapture      log;
    const std::vector<uint8_t> rgb(4 * 4 * 3, 0x80);
    const std::string          path = dir.get_path() + "/kept.png";
    ASSERT_EQ(sys::write_png_rgb(path, 4, 4, rgb.data()), 0);
    const std::string before = tvx::test::read_file(path);

    EXPECT_EQ(sys::write_png_rgb(path, 0, 4, rgb.data()), -1);
    EXPECT_EQ(sys::write_png_rgb(path, 4, 4, nullptr), -1);
    // The new picture cannot be written aside: the old one must survive whole.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_EQ(sys::write_png_rgb(path, 4, 4, rgb.data()), -1);
    EXPECT_EQ(tvx::test::read_file(path), before);
    // One line for each of the three refused calls, and none for the good one.
    EXPECT_EQ(log.get_lines().size(), 3u);
}

}  // namespace
