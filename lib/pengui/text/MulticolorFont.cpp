/*
 * Draws glyphs whose pixels carry an alpha and a palette index, so colours come from the palette
 * and the colour argument is ignored. The font keeps bare pointers to pixels and palette, which
 * must outlive it.
 */
#include "pengui/text/MulticolorFont.h"

namespace pengui
{

MulticolorFont::MulticolorFont(const Coord2D& pic_size, const AlphaP* pix_ptr,
                               const AlphaRGB* pal_ptr)
    : FontInterface(pic_size), _pix_ptr(pix_ptr), _pal_ptr(pal_ptr)
{
    // The base constructor has already refused heights below 1, so this row lies within the sheet.
    const AlphaP* marker_ptr = pix_ptr + ptrdiff_t(pic_size.y - 1) * pic_size.x;
    build_char_list([marker_ptr](int x) { return marker_ptr[x].index; });
}

void MulticolorFont::blit_char(const Rect& src, const Coord2D& pos, RenderingBufferInterface& buf,
                               long /*color*/) const
{
    Span p;
    if (!clip_span(src, pos, buf, p)) { return; }
    const int     sheet_w = get_pic_size().x;
    const int     buf_w   = buf.get_size().x;
    const AlphaP* s_ptr   = _pix_ptr + ptrdiff_t(p.src_y) * sheet_w + p.src_x;
    AlphaRGB*     d_ptr   = buf.get_data_ptr() + ptrdiff_t(p.dst_y) * buf_w + p.dst_x;
    for (int y = 0; y < p.h; ++y)
    {
        for (int x = 0; x < p.w; ++x)
        {
            // Alpha is inverted: 0 is the most opaque, 255 leaves the pixel as it was. The weight
            // stops at 255 / 256, so 255 drawn over 0 gives 254.
            const int       k = 255 - s_ptr[x].alpha;
            const AlphaRGB& s = _pal_ptr[s_ptr[x].index];
            AlphaRGB&       d = d_ptr[x];
            d.b               = uint8_t(d.b + (((s.b - d.b) * k) >> 8));
            d.g               = uint8_t(d.g + (((s.g - d.g) * k) >> 8));
            d.r               = uint8_t(d.r + (((s.r - d.r) * k) >> 8));
        }
        // Steps are full row widths, as sheet and buffer differ in width.
        s_ptr += sheet_w;
        d_ptr += buf_w;
    }
}

}  // namespace pengui
