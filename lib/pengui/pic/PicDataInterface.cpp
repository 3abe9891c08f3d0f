/*
 * Supplies the clipping arithmetic and default drawing paths that picture classes share. The
 * *_subpix entry points turn whole positions into an integer view for blit, add or multiply and
 * send others to the virtual do_ hooks, whose defaults fall back on the integer operations. The
 * clip overloads turn a request into loop bounds that the pixel kernels follow without further
 * buffer checks, so their inputs must be filled in first.
 */
#include "pengui/pic/PicDataInterface.h"

#include "basic/fnc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace pengui
{

namespace
{

int sat_int(int64_t v) noexcept { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The far edges are summed in 64 bits and capped, so x = INT_MAX - 10 with a width of 100 gives x2
// = INT_MAX instead of signed overflow.
Rect view_at(int x, int y, const Coord2D& size) noexcept
{
    return Rect(x, y, sat_int(int64_t(x) + size.x), sat_int(int64_t(y) + size.y));
}

}  // namespace

bool PicDataInterface::is_whole(float v) noexcept
{
    const double r = basic::round_int(v);
    return std::fabs(r - double(v)) <= std::fabs(r) * 1e-9;
}

void PicDataInterface::blit_subpix(float x, float y, const Coord2D& size,
                                   RenderingBufferInterface& buf, const Rect& clip) const
{
    if (is_whole(x) && is_whole(y))
    {
        blit(view_at(basic::round_int(x), basic::round_int(y), size), buf, clip);
    }
    else { do_blit_subpix(x, y, size, buf, clip); }
}

void PicDataInterface::add_subpix(float x, float y, const Coord2D& size,
                                  RenderingBufferInterface& buf, const Rect& clip) const
{
    if (is_whole(x) && is_whole(y))
    {
        add(view_at(basic::round_int(x), basic::round_int(y), size), buf, clip);
    }
    else { do_add_subpix(x, y, size, buf, clip); }
}

void PicDataInterface::multiply_subpix(float x, float y, const Coord2D& size,
                                       RenderingBufferInterface& buf, const Rect& clip) const
{
    if (is_whole(x) && is_whole(y))
    {
        multiply(view_at(basic::round_int(x), basic::round_int(y), size), buf, clip);
    }
    else { do_multiply_subpix(x, y, size, buf, clip); }
}

void PicDataInterface::blit_rotate(float, float, const Coord2D&, float, RenderingBufferInterface&,
                                   const Rect&) const
{
}

void PicDataInterface::blit_rotate_alpha(float, float, const Coord2D&, float,
                                         RenderingBufferInterface&, const Rect&, float) const
{
}

// Fallback without filtering. Floor, unlike truncation, shifts the same way on both sides of zero:
// 3.7 starts at pixel 3 and -0.5 at pixel -1.
void PicDataInterface::do_blit_subpix(float x, float y, const Coord2D& size,
                                      RenderingBufferInterface& buf, const Rect& clip) const
{
    blit(view_at(basic::floor_int(x), basic::floor_int(y), size), buf, clip);
}

void PicDataInterface::do_add_subpix(float x, float y, const Coord2D& size,
                                     RenderingBufferInterface& buf, const Rect& clip) const
{
    add(view_at(basic::floor_int(x), basic::floor_int(y), size), buf, clip);
}

void PicDataInterface::do_multiply_subpix(float x, float y, const Coord2D& size,
                                          RenderingBufferInterface& buf, const Rect& clip) const
{
    multiply(view_at(basic::floor_int(x), basic::floor_int(y), size), buf, clip);
}

// The alpha is dropped here. An override of do_blit_subpix that forwards to do_blit_subpix_alpha
// must come with an override of the latter, or a fractional position would circle through
// blit_subpix without end.
void PicDataInterface::do_blit_subpix_alpha(float x, float y, const Coord2D& size,
                                            RenderingBufferInterface& buf, const Rect& clip,
                                            float) const
{
    blit_subpix(x, y, size, buf, clip);
}

Rect PicDataInterface::limit_to_pic(const Rect& clip) const noexcept
{
    return Rect(std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, _size.x),
                std::min(clip.y2, _size.y));
}

bool PicDataInterface::clip(ClippingVar& cv) noexcept
{
    // Beyond the stated intersection of view and clip, the span is also kept inside the picture
    // and inside the buffer, so that a view larger than the buffer or a clip larger than the
    // picture cannot reach foreign memory.
    const int64_t x0 = std::max<int64_t>({cv.view.x1, cv.clip.x1, 0});
    const int64_t y0 = std::max<int64_t>({cv.view.y1, cv.clip.y1, 0});
    const int64_t xe = std::min<int64_t>(
        {cv.view.x2, cv.clip.x2, cv.pic_w, int64_t(cv.view.x1) + std::max(cv.buf_w, 0)});
    const int64_t ye = std::min<int64_t>(
        {cv.view.y2, cv.clip.y2, cv.pic_h, int64_t(cv.view.y1) + std::max(cv.buf_h, 0)});
    cv.width  = int(std::max<int64_t>(xe - x0, 0));
    cv.height = int(std::max<int64_t>(ye - y0, 0));
    if (cv.width <= 0 || cv.height <= 0) { return false; }
    // With view x 10..110, clip x 20..60, picture and buffer 100 wide and both y0 and view.y1 at
    // 0, width = 40, pic_ofs = 20 and buf_ofs = 10. Both remainders are 60, which takes the kernel
    // from the end of one row span to the start of the next.
    cv.pic_ofs = ptrdiff_t(y0 * cv.pic_w + x0);
    cv.buf_ofs = ptrdiff_t((x0 - cv.view.x1) + (y0 - cv.view.y1) * cv.buf_w);
    cv.pic_rem = cv.pic_w - cv.width;
    cv.buf_rem = cv.buf_w - cv.width;
    return true;
}

bool PicDataInterface::clip(ClipperSubpix& cs) noexcept
{
    cs.width  = 0;
    cs.height = 0;
    if (!std::isfinite(cs.x) || !std::isfinite(cs.y) || cs.clip.is_empty()) { return false; }
    const float cx1 = float(cs.clip.x1);
    const float cy1 = float(cs.clip.y1);
    const float cx2 = float(cs.clip.x2);
    const float cy2 = float(cs.clip.y2);
    // For x = -2.5 and a clip from 0, kx = floor(2.5) = 2, so the first column shows -0.5: sx = -1
    // and fx = 0.5. Flooring keeps this straddling column, where only the neighbours inside the
    // clip contribute.
    cs.kx           = basic::floor_int(std::max(cs.x, cx1) - cs.x);
    cs.ky           = basic::floor_int(std::max(cs.y, cy1) - cs.y);
    int w           = basic::ceil_int(std::min(cs.x + float(cs.size.x), cx2) - cs.x - float(cs.kx));
    int h           = basic::ceil_int(std::min(cs.y + float(cs.size.y), cy2) - cs.y - float(cs.ky));
    w               = std::min(w, cs.buf_w - cs.kx);
    h               = std::min(h, cs.buf_h - cs.ky);
    if (w <= 0 || h <= 0 || cs.kx < 0 || cs.ky < 0) { return false; }
    cs.width       = w;
    cs.height      = h;
    const float px = cs.x + float(cs.kx);
    const float py = cs.y + float(cs.ky);
    cs.sx          = basic::floor_int(px);
    cs.sy          = basic::floor_int(py);
    cs.fx          = px - float(cs.sx);
    cs.fy          = py - float(cs.sy);
    return true;
}

bool PicDataInterface::clip(ClipperRotation& cr) noexcept
{
    cr.i1 = cr.i2 = cr.j1 = cr.j2 = 0;
    if (cr.clip.is_empty()) { return false; }
    int       i_min = 1073741823;
    int       i_max = -1073741824;
    int       j_min = 1073741823;
    int       j_max = -1073741824;
    const int cxs[2]{cr.clip.x1, cr.clip.x2};
    const int cys[2]{cr.clip.y1, cr.clip.y2};
    for (int cy : cys)
    {
        for (int cx : cxs)
        {
            const float dx = float(cx) - cr.x;
            const float dy = float(cy) - cr.y;
            // Inverse of the mapping in draw_rotate, taking each clip corner back to buffer
            // coordinates; the box around the four results bounds the rotated rectangle.
            const int   i  = basic::floor_int(dx * cr.cos_a + dy * cr.sin_a);
            const int   j  = basic::floor_int(dy * cr.cos_a - dx * cr.sin_a);
            i_min          = std::min(i_min, i);
            i_max          = std::max(i_max, i);
            j_min          = std::min(j_min, j);
            j_max          = std::max(j_max, j);
        }
    }
    // Samples just outside the clip can still blend a neighbour inside it, hence the margin; the
    // upper bounds are exclusive, hence 2. At angle 0 with x = -5 and clip x 0..10, columns 5 and
    // 15 give 4 and 17 before the buffer limits.
    cr.i1 = std::max(i_min - 1, 0);
    cr.j1 = std::max(j_min - 1, 0);
    cr.i2 = std::min(i_max + 2, cr.buf_w);
    cr.j2 = std::min(j_max + 2, cr.buf_h);
    return cr.i1 < cr.i2 && cr.j1 < cr.j2;
}

}  // namespace pengui
