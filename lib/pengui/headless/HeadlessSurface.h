#pragma once

#include "pengui/win/SurfaceInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pengui
{

// A window's pixels in memory, for tests: tiles land in a frame buffer that tests read pixel by
// pixel and can write to a PNG file. Black at construction.
class HeadlessSurface : public SurfaceInterface
{
public:
    explicit HeadlessSurface(const Coord2D& size);

    void    show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                      const Coord2D& size) noexcept override;
    Coord2D get_size() const noexcept override { return _size; }

    // The pixel as shown: blue, green, red, and 0 in the fourth byte. Outside: all 0.
    AlphaRGB get_pixel(int x, int y) const noexcept;
    // The pixel as 0x00RRGGBB.
    uint32_t get_rgb(int x, int y) const noexcept;
    // Paints the whole frame buffer with a 0x00RRGGBB colour.
    void fill(uint32_t rgb) noexcept;

    // An 8-bit RGB PNG of the frame buffer; the file is replaced only when complete.
    // 0, or -1 when it cannot be written (logged).
    int write_png(const std::string& path) const;

private:
    Coord2D               _size;
    std::vector<AlphaRGB> _pix_arr;  // rows top to bottom, fourth bytes 0
};

}  // namespace pengui
