#include "pengui/pic/OutlineRect.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

// Spans are clamped to the buffer without pulling an edge that lies wholly outside back onto
// row or column 0: such an edge is not drawn at all.
void OutlineRect::draw(RenderingBufferInterface& buf, const Rect& r) const
{
    const int64_t w       = buf.get_size().x;
    const int64_t h       = buf.get_size().y;
    AlphaRGB*     pix_ptr = buf.get_data_ptr();
    if (w <= 0 || h <= 0 || pix_ptr == nullptr) { return; }

    const int64_t left   = r.x1;
    const int64_t right  = int64_t(r.x2) - 1;
    const int64_t top    = r.y1;
    const int64_t bottom = int64_t(r.y2) - 1;

    const int64_t col_beg = std::max<int64_t>(left, 0);
    const int64_t col_end = std::min<int64_t>(right, w - 1);
    for (const int64_t y : {top, bottom})
    {
        if (y < 0 || y >= h) { continue; }
        for (int64_t x = col_beg; x <= col_end; ++x) { pix_ptr[y * w + x] = _color; }
    }

    const int64_t row_beg = std::max<int64_t>(top, 0);
    const int64_t row_end = std::min<int64_t>(bottom, h - 1);
    for (const int64_t x : {left, right})
    {
        if (x < 0 || x >= w) { continue; }
        for (int64_t y = row_beg; y <= row_end; ++y) { pix_ptr[y * w + x] = _color; }
    }
}

}  // namespace pengui
