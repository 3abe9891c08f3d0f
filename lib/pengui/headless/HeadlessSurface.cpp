#include "pengui/headless/HeadlessSurface.h"

#include "zel/zdbg/LogCall.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pengui
{

HeadlessSurface::HeadlessSurface(const Coord2D& size)
    : _size(std::max(size.x, 0), std::max(size.y, 0)),
      _pix_arr(size_t(_size.x) * size_t(_size.y), AlphaRGB{0, 0, 0, 0})
{
}

void HeadlessSurface::show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                                const Coord2D& size) noexcept
{
    if (tile_ptr == nullptr) { return; }
    // Clip the tile to the frame buffer; 64-bit sums, since positions come from any caller.
    const int64_t x_beg = std::max<int64_t>(pos.x, 0);
    const int64_t y_beg = std::max<int64_t>(pos.y, 0);
    const int64_t x_end = std::min<int64_t>(int64_t(pos.x) + size.x, _size.x);
    const int64_t y_end = std::min<int64_t>(int64_t(pos.y) + size.y, _size.y);
    for (int64_t y = y_beg; y < y_end; ++y)
    {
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
    const AlphaRGB p{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
    std::fill(_pix_arr.begin(), _pix_arr.end(), p);
}

int HeadlessSurface::write_png(const std::string& path) const
{
    if (_size.x <= 0 || _size.y <= 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "HeadlessSurface::write_png : empty frame buffer, %1% not written",
                             path.c_str());
        return -1;
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(_pix_arr.size() * 3);
    for (const AlphaRGB& p : _pix_arr)
    {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width   = png_uint_32(_size.x);
    image.height  = png_uint_32(_size.y);
    image.format  = PNG_FORMAT_RGB;
    // A picture left from an earlier run stays whole until the new one is complete.
    const std::string tmp_path = path + ".tmp";
    const bool        ok_flag =
        png_image_write_to_file(&image, tmp_path.c_str(), 0, rgb.data(), 0, nullptr) != 0 &&
        std::rename(tmp_path.c_str(), path.c_str()) == 0;
    png_image_free(&image);
    if (!ok_flag)
    {
        std::remove(tmp_path.c_str());
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "HeadlessSurface::write_png : can't write %1%", path.c_str());
        return -1;
    }
    return 0;
}

}  // namespace pengui
