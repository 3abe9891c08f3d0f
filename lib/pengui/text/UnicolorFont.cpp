/*
 * Blends glyphs from a coverage mask into a 32-bit buffer, each colour byte moving towards the
 * text colour in proportion to the mask.
 */
#include "pengui/text/UnicolorFont.h"

namespace pengui
{

UnicolorFont::UnicolorFont(const Coord2D& pic_size, const uint8_t* mask_ptr)
    : FontInterface(pic_size), _mask_ptr(mask_ptr)
{
    // The marker row is the sheet's bottom row: in a 100 x 11 mask it starts at byte 1000.
    const uint8_t* marker_ptr = mask_ptr + ptrdiff_t(pic_size.y - 1) * pic_size.x;
    build_char_list([marker_ptr](int x) { return marker_ptr[x]; });
}

void UnicolorFont::blit_char(const Rect& src, const Coord2D& pos, RenderingBufferInterface& buf,
                             long color) const
{
    Span p;
    if (!clip_span(src, pos, buf, p)) { return; }
    const int      red     = int((color >> 16) & 255);
    const int      green   = int((color >> 8) & 255);
    const int      blue    = int(color & 255);
    const int      sheet_w = get_pic_size().x;
    const int      buf_w   = buf.get_size().x;
    const uint8_t* s_ptr   = _mask_ptr + ptrdiff_t(p.src_y) * sheet_w + p.src_x;
    uint8_t*       d_ptr =
        reinterpret_cast<uint8_t*>(buf.get_data_ptr() + ptrdiff_t(p.dst_y) * buf_w + p.dst_x);
    for (int y = 0; y < p.h; ++y)
    {
        for (int x = 0; x < p.w; ++x)
        {
            const int m = s_ptr[x];
            uint8_t*  d = d_ptr + x * 4;  // blue, green, red; the fourth byte stays
            // The shift divides by 256 and rounds down: with m = 128, 0 moves towards 255 by 127,
            // and 255 moves towards 0 by 128. A mask of 0 changes nothing.
            d[0]        = uint8_t(d[0] + (((blue - d[0]) * m) >> 8));
            d[1]        = uint8_t(d[1] + (((green - d[1]) * m) >> 8));
            d[2]        = uint8_t(d[2] + (((red - d[2]) * m) >> 8));
        }
        s_ptr += sheet_w;
        d_ptr += ptrdiff_t(buf_w) * 4;
    }
}

}  // namespace pengui
