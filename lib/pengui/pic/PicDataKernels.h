#pragma once

// Pixel kernels shared by the four picture-data classes. A source adaptor gives, for a pixel
// index, the colour to write (whole 4-byte pixel) and its opacity; the opaque classes report 255.
// Divisions by 256 are arithmetic shifts, as the screens compared pixel for pixel expect.

#include "pengui/pic/PicDataInterface.h"

#include "basic/fnc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pengui::kernel
{

struct Src24
{
    const AlphaRGB* pix_ptr;
    AlphaRGB        color(ptrdiff_t i) const noexcept { return pix_ptr[i]; }
    int             alpha(ptrdiff_t i) const noexcept { return pix_ptr[i].a; }
};

struct Src8
{
    const unsigned char* idx_ptr;
    const AlphaRGB*      pal_ptr;
    AlphaRGB             color(ptrdiff_t i) const noexcept { return pal_ptr[idx_ptr[i]]; }
    int                  alpha(ptrdiff_t) const noexcept { return 255; }
};

struct SrcAlpha8
{
    const AlphaP*   pix_ptr;
    const AlphaRGB* pal_ptr;
    AlphaRGB        color(ptrdiff_t i) const noexcept { return pal_ptr[pix_ptr[i].index]; }
    int             alpha(ptrdiff_t i) const noexcept { return pix_ptr[i].alpha; }
};

enum class Op
{
    BLIT,
    ADD,
    MULTIPLY
};

// How partial alpha blends in a plain blit: the 24-bit and 8-bit alpha classes differ.
enum class Blend
{
    OPAQUE,
    ALPHA24,
    ALPHA8
};

template <Op OP> inline void combine_opaque(AlphaRGB& d, const AlphaRGB& s) noexcept
{
    if constexpr (OP == Op::BLIT) { d = s; }
    else if constexpr (OP == Op::ADD)
    {
        d.b = uint8_t(std::min(d.b + s.b, 255));
        d.g = uint8_t(std::min(d.g + s.g, 255));
        d.r = uint8_t(std::min(d.r + s.r, 255));
    }
    else
    {
        d.b = uint8_t((d.b * s.b) >> 8);
        d.g = uint8_t((d.g * s.g) >> 8);
        d.r = uint8_t((d.r * s.r) >> 8);
    }
}

template <Op OP, Blend B> inline uint8_t blend_channel(int d, int s, int a) noexcept
{
    if constexpr (OP == Op::BLIT)
    {
        if constexpr (B == Blend::ALPHA24) { return uint8_t((s * a + d * (255 - a)) >> 8); }
        else { return uint8_t(d + (((s - d) * a) >> 8)); }
    }
    else if constexpr (OP == Op::ADD)
    {
        const int t = std::min(d + s, 255);
        return uint8_t(d + (((t - d) * a) >> 8));
    }
    else
    {
        const int m = (d * s) >> 8;
        return uint8_t(d + (((m - d) * a) >> 8));
    }
}

// Integer position; cv comes from PicDataInterface::clip.
template <Op OP, Blend B, class Src>
void draw_int(const PicDataInterface::ClippingVar& cv, const Src& src, AlphaRGB* buf_ptr) noexcept
{
    ptrdiff_t p = cv.pic_ofs;
    ptrdiff_t q = cv.buf_ofs;
    for (int y = 0; y < cv.height; ++y)
    {
        for (int x = 0; x < cv.width; ++x, ++p, ++q)
        {
            AlphaRGB&      d = buf_ptr[q];
            const AlphaRGB s = src.color(p);
            if constexpr (B == Blend::OPAQUE) { combine_opaque<OP>(d, s); }
            else
            {
                const int a = src.alpha(p);
                if (a == 0) { continue; }
                if (a == 255) { combine_opaque<OP>(d, s); }
                else
                {
                    // the fourth byte is written only with whole pixels
                    d.b = blend_channel<OP, B>(d.b, s.b, a);
                    d.g = blend_channel<OP, B>(d.g, s.g, a);
                    d.r = blend_channel<OP, B>(d.r, s.r, a);
                }
            }
        }
        p += cv.pic_rem;
        q += cv.buf_rem;
    }
}

template <Op OP, Blend B, class Src>
void draw_int(const Rect& view, RenderingBufferInterface& buf, const Rect& clip,
              const Coord2D& pic_size, const Src& src) noexcept
{
    PicDataInterface::ClippingVar cv;
    cv.view  = view;
    cv.clip  = clip;
    cv.pic_w = pic_size.x;
    cv.pic_h = pic_size.y;
    cv.buf_w = buf.get_size().x;
    cv.buf_h = buf.get_size().y;
    if (PicDataInterface::clip(cv)) { draw_int<OP, B>(cv, src, buf.get_data_ptr()); }
}

// Bilinear weights of the four neighbours (sx, sy), (sx + 1, sy), (sx, sy + 1), (sx + 1, sy + 1),
// each further scaled by the neighbour's own alpha. Neighbours outside the clip rectangle
// contribute nothing: edges fade out instead of being renormalised.
struct Weights
{
    int w00;
    int w10;
    int w01;
    int w11;
};

template <class Src>
inline void blend4(AlphaRGB& d, const Src& src, int pic_w, const Rect& clip, int sx, int sy,
                   const Weights& w) noexcept
{
    const bool c0    = clip.x1 <= sx && sx < clip.x2;
    const bool c1    = clip.x1 <= sx + 1 && sx + 1 < clip.x2;
    const bool r0    = clip.y1 <= sy && sy < clip.y2;
    const bool r1    = clip.y1 <= sy + 1 && sy + 1 < clip.y2;
    int        sum_b = 0;
    int        sum_g = 0;
    int        sum_r = 0;
    auto       take  = [&](int px, int py, int wgt)
    {
        const ptrdiff_t i  = ptrdiff_t(py) * pic_w + px;
        const AlphaRGB  s  = src.color(i);
        const int       wa = wgt * src.alpha(i);
        sum_b += (s.b - d.b) * wa;
        sum_g += (s.g - d.g) * wa;
        sum_r += (s.r - d.r) * wa;
    };
    if (r0 && c0) { take(sx, sy, w.w00); }
    if (r0 && c1) { take(sx + 1, sy, w.w10); }
    if (r1 && c0) { take(sx, sy + 1, w.w01); }
    if (r1 && c1) { take(sx + 1, sy + 1, w.w11); }
    d.b = uint8_t(d.b + (sum_b >> 16));
    d.g = uint8_t(d.g + (sum_g >> 16));
    d.r = uint8_t(d.r + (sum_r >> 16));
}

// Out-of-range alphas would push the weights past 256 and wrap the channels.
inline int alpha_scale(int a) noexcept { return std::clamp(a, 0, 256); }

// Fractional position, bilinear. clip must already lie inside the picture.
template <class Src>
void draw_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                 const Rect& clip, const Coord2D& pic_size, const Src& src, float alpha) noexcept
{
    PicDataInterface::ClipperSubpix cs;
    cs.x     = x;
    cs.y     = y;
    cs.size  = size;
    cs.clip  = clip;
    cs.buf_w = buf.get_size().x;
    cs.buf_h = buf.get_size().y;
    if (!PicDataInterface::clip(cs)) { return; }

    const int   a  = alpha_scale(basic::floor_int(256.f * alpha));
    const float af = float(a);
    Weights     w;
    w.w11 = basic::floor_int(cs.fx * cs.fy * af);
    w.w01 = basic::floor_int(cs.fy * af) - w.w11;
    w.w10 = basic::floor_int(cs.fx * af) - w.w11;
    w.w00 = a - w.w10 - w.w01 - w.w11;

    AlphaRGB* row_ptr = buf.get_data_ptr() + ptrdiff_t(cs.ky) * cs.buf_w + cs.kx;
    for (int j = 0; j < cs.height; ++j, row_ptr += cs.buf_w)
    {
        for (int i = 0; i < cs.width; ++i)
        {
            blend4(row_ptr[i], src, pic_size.x, clip, cs.sx + i, cs.sy + j, w);
        }
    }
}

// Rotated about (x, y), the picture point shown by buffer pixel (0, 0). clip inside the picture.
template <class Src>
void draw_rotate(float x, float y, float angle, RenderingBufferInterface& buf, const Rect& clip,
                 const Coord2D& pic_size, const Src& src, float alpha) noexcept
{
    PicDataInterface::ClipperRotation cr;
    cr.x     = x;
    cr.y     = y;
    cr.cos_a = std::cos(angle);
    cr.sin_a = std::sin(angle);
    cr.clip  = clip;
    cr.buf_w = buf.get_size().x;
    cr.buf_h = buf.get_size().y;
    if (!PicDataInterface::clip(cr)) { return; }

    const int   a     = alpha_scale(basic::round_int(256.f * alpha));
    const float c     = cr.cos_a;
    const float s     = cr.sin_a;
    AlphaRGB*   buf_p = buf.get_data_ptr();
    for (int j = cr.j1; j < cr.j2; ++j)
    {
        // Stepped along the row in single precision.
        float     u       = c * float(cr.i1) - s * float(j) + x;
        float     v       = s * float(cr.i1) + c * float(j) + y;
        AlphaRGB* row_ptr = buf_p + ptrdiff_t(j) * cr.buf_w;
        for (int i = cr.i1; i < cr.i2; ++i, u += c, v += s)
        {
            const int su = basic::floor_int(u);
            const int sv = basic::floor_int(v);
            // Clamped: a huge or non-finite point saturates the floor and lies outside anyway.
            const int fu  = std::clamp(basic::floor_int((u - float(su)) * 255.99f), 0, 255);
            const int fv  = std::clamp(basic::floor_int((v - float(sv)) * 255.99f), 0, 255);
            const int fua = (fu * a) >> 8;
            const int fva = (fv * a) >> 8;
            Weights   w;
            w.w11 = (fv * a * fu) >> 16;
            w.w10 = fua - w.w11;
            w.w01 = fva - w.w11;
            w.w00 = a - fua - fva + w.w11;
            blend4(row_ptr[i], src, pic_size.x, clip, su, sv, w);
        }
    }
}

// interpolate: c + (((c' - c) * k) >> 8), k = floor(t * 255).
inline int interp_factor(float t) noexcept
{
    return std::clamp(basic::floor_int(t * 255.f), 0, 255);
}

inline uint8_t interp_channel(int c0, int c1, int k) noexcept
{
    return uint8_t(c0 + (((c1 - c0) * k) >> 8));
}

inline ptrdiff_t pixel_count(const Coord2D& size) noexcept
{
    return (size.x > 0 && size.y > 0) ? ptrdiff_t(size.x) * size.y : 0;
}

// The opaque classes leave the fourth byte of the output as it was.
template <bool WITH_ALPHA, class Src>
void interpolate(AlphaRGB* out_ptr, const Src& src0, const Src& src1, ptrdiff_t n, int k) noexcept
{
    for (ptrdiff_t i = 0; i < n; ++i)
    {
        const AlphaRGB c0 = src0.color(i);
        const AlphaRGB c1 = src1.color(i);
        AlphaRGB&      o  = out_ptr[i];
        o.b               = interp_channel(c0.b, c1.b, k);
        o.g               = interp_channel(c0.g, c1.g, k);
        o.r               = interp_channel(c0.r, c1.r, k);
        if constexpr (WITH_ALPHA) { o.a = interp_channel(src0.alpha(i), src1.alpha(i), k); }
    }
}

template <bool WITH_ALPHA, class Src>
void copy(AlphaRGB* out_ptr, const Src& src, ptrdiff_t n) noexcept
{
    for (ptrdiff_t i = 0; i < n; ++i)
    {
        const AlphaRGB c = src.color(i);
        AlphaRGB&      o = out_ptr[i];
        o.b              = c.b;
        o.g              = c.g;
        o.r              = c.r;
        if constexpr (WITH_ALPHA) { o.a = uint8_t(src.alpha(i)); }
    }
}

template <bool WITH_ALPHA, class Src>
void accumulate(AlphaRGBInt* sum_ptr, const Src& src, ptrdiff_t n) noexcept
{
    for (ptrdiff_t i = 0; i < n; ++i)
    {
        const AlphaRGB c = src.color(i);
        AlphaRGBInt&   s = sum_ptr[i];
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
        if constexpr (WITH_ALPHA) { s.a += src.alpha(i); }
    }
}

}  // namespace pengui::kernel
