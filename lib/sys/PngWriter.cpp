/*
 * Encodes an RGB buffer with libpng's simplified API into path plus ".tmp", then renames that over
 * path; each failure ends in one log line and -1.
 */
#include "sys/PngWriter.h"

#include "zel/zdbg/LogCall.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace sys
{

int write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgb_ptr)
{
    bool ok_flag = false;
    if (width > 0 && height > 0 && rgb_ptr != nullptr)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width   = width;
        image.height  = height;
        image.format  = PNG_FORMAT_RGB;
        // Written aside, then renamed: a reader never sees half a picture.
        const std::string tmp_path = path + ".tmp";
        // The && chain renames only after a complete write; a row stride of 0 tells libpng that
        // rows are packed, width x 3 bytes each.
        ok_flag = png_image_write_to_file(&image, tmp_path.c_str(), 0, rgb_ptr, 0, nullptr) != 0 &&
                  std::rename(tmp_path.c_str(), path.c_str()) == 0;
        png_image_free(&image);
        // Removes what a failed write or rename left behind.
        if (!ok_flag) { std::remove(tmp_path.c_str()); }
    }
    if (!ok_flag)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "sys::write_png_rgb : can't write %1% (%2% x %3%)", path.c_str(),
                             width, height);
        return -1;
    }
    return 0;
}

}  // namespace sys
