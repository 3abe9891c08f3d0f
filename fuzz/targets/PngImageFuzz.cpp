// PNG pictures of the bundle: anything that is not a usable picture is refused with an error
// code, never read past, and a decoded picture holds exactly width x height RGBA pixels.
#include "sys/PngImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sys::PngImage img;
    if (img.decode(data, size) == sys::PngImage::Err_OK)
    {
        const std::size_t expected = std::size_t(img.get_width()) * img.get_height() * 4;
        if (img.use_rgba().size() != expected || img.get_width() > sys::PngImage::MAX_SIDE ||
            img.get_height() > sys::PngImage::MAX_SIDE)
        {
            std::abort();
        }
    }
    else if (!img.is_empty()) { std::abort(); }
    return 0;
}
