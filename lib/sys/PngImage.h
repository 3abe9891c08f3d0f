#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys
{

// A decoded PNG picture: 8-bit RGBA, rows top to bottom, not premultiplied.
class PngImage
{
public:
    // Larger pictures are refused before any pixel memory is taken.
    static constexpr uint32_t MAX_SIDE = 8192;

    enum Err
    {
        Err_OK        = 0,
        Err_NOT_PNG   = -1,  // no PNG signature, or a header libpng refuses
        Err_TOO_LARGE = -2,
        Err_DAMAGED   = -3  // the picture data ends early or fails its checks
    };

    // Decodes len bytes at data_ptr, reading nothing past them. On failure the image is
    // left empty.
    int decode(const void* data_ptr, size_t len);

    bool                        is_empty() const noexcept { return _width == 0; }
    uint32_t                    get_width() const noexcept { return _width; }
    uint32_t                    get_height() const noexcept { return _height; }
    const std::vector<uint8_t>& use_rgba() const noexcept { return _rgba; }

    std::string _name;  // resource name, for logs and back ends

private:
    uint32_t             _width  = 0;
    uint32_t             _height = 0;
    std::vector<uint8_t> _rgba;
};

}  // namespace sys
