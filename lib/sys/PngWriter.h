#pragma once

#include <cstdint>
#include <string>

namespace sys
{

// Writes an opaque 8-bit RGB picture (rows top to bottom, 3 bytes a pixel, no padding) as a PNG
// file. A file already at path is replaced only by a complete new one. 0, or -1 (logged).
int write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgb_ptr);

}  // namespace sys
