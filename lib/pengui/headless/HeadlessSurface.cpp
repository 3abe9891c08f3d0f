/*
 * Keeps a window's image as one array of pixels, row after row, so pixel (x, y) sits at index y *
 * width + x. show_tile cuts each tile to the buffer and copies what is left; fill overwrites
 * everything. get_rgb reads through get_pixel and so shares its bounds check, while write_png
 * walks the whole array in storage order.
 */
#include "pengui/headless/HeadlessSurface.h"

#include "sys/PngWriter.h"

#include <algorithm>

namespace pengui
{

// Negative sizes become 0 before the product is taken, as a negative int cast to size_t would ask
// for a huge array. _size is declared before _pix_arr, so it is already set when the array's
// length is computed.
HeadlessSurface::HeadlessSurface(const Coord2D& size)
    : _size(std::max(size.x, 0), std::max(size.y, 0)),
      _pix_arr(size_t(_size.x) * size_t(_size.y), AlphaRGB{0, 0, 0, 0})
{
}

void HeadlessSurface::show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                                const Coord2D& size) noexcept
{
    // Rows shorter than the tile's width would read into the next row or before the first.
    if (tile_ptr == nullptr || row_len < size.x) { return; }
    // Clip the tile to the frame buffer; 64-bit sums, since positions come from any caller.
    const int64_t x_beg = std::max<int64_t>(pos.x, 0);
    const int64_t y_beg = std::max<int64_t>(pos.y, 0);
    const int64_t x_end = std::min<int64_t>(int64_t(pos.x) + size.x, _size.x);
    const int64_t y_end = std::min<int64_t>(int64_t(pos.y) + size.y, _size.y);
    for (int64_t y = y_beg; y < y_end; ++y)
    {
        // Skips the clipped rows and columns in the source. A 64 pixel wide tile at x = -10 has
        // x_beg 0 and x_end 54, and its reading starts 10 pixels into the row. A tile wholly
        // outside has its end at or before its start, so the loops do not run.
        const AlphaRGB* src_ptr = tile_ptr + (y - pos.y) * row_len + (x_beg - pos.x);
        AlphaRGB*       dst_ptr = _pix_arr.data() + y * _size.x;
        for (int64_t x = x_beg; x < x_end; ++x)
        {
            // The fourth byte is not shown.
            dst_ptr[x] = AlphaRGB{src_ptr->b, src_ptr->g, src_ptr->r, 0};
            ++src_ptr;
        }
    }
}

AlphaRGB HeadlessSurface::get_pixel(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= _size.x || y >= _size.y) { return AlphaRGB{0, 0, 0, 0}; }
    return _pix_arr[size_t(y) * size_t(_size.x) + size_t(x)];
}

uint32_t HeadlessSurface::get_rgb(int x, int y) const noexcept
{
    const AlphaRGB p = get_pixel(x, y);
    return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

void HeadlessSurface::fill(uint32_t rgb) noexcept
{
    // The members are in the order blue, green, red: 0x112233 gives 0x33, 0x22, 0x11.
    const AlphaRGB p{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
    std::fill(_pix_arr.begin(), _pix_arr.end(), p);
}

int HeadlessSurface::write_png(const std::string& path) const
{
    // The writer takes packed red, green, blue bytes, so the stored order is turned round and the
    // fourth byte dropped.
    std::vector<uint8_t> rgb;
    rgb.reserve(_pix_arr.size() * 3);
    for (const AlphaRGB& p : _pix_arr)
    {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    return sys::write_png_rgb(path, uint32_t(_size.x), uint32_t(_size.y), rgb.data());
}

}  // namespace pengui
