/*
 * Decodes a PNG held in memory into RGBA rows with libpng's simplified API, checking signature,
 * header and size in turn before pixels are read.
 */
#include "sys/PngImage.h"

#include <png.h>

#include <cstring>

namespace sys
{

int PngImage::decode(const void* data_ptr, size_t len)
{
    // Cleared first, so that each early return leaves the image empty.
    _width  = 0;
    _height = 0;
    _rgba.clear();

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (data_ptr == nullptr || len < 8 ||
        png_sig_cmp(static_cast<png_const_bytep>(data_ptr), 0, 8) != 0 ||
        png_image_begin_read_from_memory(&image, data_ptr, len) == 0)
    {
        png_image_free(&image);
        return Err_NOT_PNG;
    }
    // The limit keeps the buffer below to at most 8192 x 8192 x 4 bytes, 256 MiB.
    if (image.width == 0 || image.height == 0 || image.width > MAX_SIDE || image.height > MAX_SIDE)
    {
        png_image_free(&image);
        return Err_TOO_LARGE;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0)
    {
        png_image_free(&image);
        return Err_DAMAGED;
    }
    _width  = image.width;
    _height = image.height;
    _rgba   = std::move(rgba);
    return Err_OK;
}

}  // namespace sys
