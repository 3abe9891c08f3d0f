/*
 * Fills a buffer as one contiguous run of width x height pixels; an empty size or a null pixel
 * pointer writes nothing.
 */
#include "pengui/pic/fnc.h"

#include <algorithm>
#include <cstddef>

namespace pengui
{

void pengui_fnc_fill_buffer(RenderingBufferInterface& buf, const AlphaRGB& color)
{
    const Coord2D size = buf.get_size();
    if (size.x <= 0 || size.y <= 0) { return; }
    AlphaRGB* pix_ptr = buf.get_data_ptr();
    if (pix_ptr == nullptr) { return; }
    std::fill_n(pix_ptr, ptrdiff_t(size.x) * size.y, color);
}

}  // namespace pengui
