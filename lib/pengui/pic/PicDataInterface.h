#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/RenderingBufferInterface.h"

#include <cstddef>

namespace pengui
{

// Pixels of a picture and the kernels that draw them into a rendering buffer.
// view: the part of picture space that the buffer shows (buffer pixel (0, 0) shows picture pixel
// (view.x1, view.y1)). clip: the part of the picture that may be drawn. The fractional operations
// take the picture point (x, y) shown by buffer pixel (0, 0) and the size of the area to fill.
// Nothing is ever written outside the buffer nor read outside the picture, whatever the
// rectangles say. Drawing allocates nothing.
class PicDataInterface
{
public:
    // Integer clipping: row spans of the picture and the buffer.
    struct ClippingVar
    {
        Rect      view;
        Rect      clip;
        int       pic_w   = 0;
        int       pic_h   = 0;
        int       buf_w   = 0;
        int       buf_h   = 0;
        int       width   = 0;  // out
        int       height  = 0;
        ptrdiff_t pic_ofs = 0;  // first pixel
        ptrdiff_t buf_ofs = 0;
        ptrdiff_t pic_rem = 0;  // added after each row
        ptrdiff_t buf_rem = 0;
    };

    // Fractional position: the buffer area to fill and the picture point of its first pixel.
    struct ClipperSubpix
    {
        float   x = 0;
        float   y = 0;
        Coord2D size;
        Rect    clip;  // already limited to the picture
        int     buf_w  = 0;
        int     buf_h  = 0;
        int     kx     = 0;  // out: first buffer column and row
        int     ky     = 0;
        int     width  = 0;
        int     height = 0;
        int     sx     = 0;  // floor of the picture point shown by (kx, ky)
        int     sy     = 0;
        float   fx     = 0;  // its fractional parts, the same for every pixel
        float   fy     = 0;
    };

    // Rotation: the buffer box that can show something of the clip rectangle.
    struct ClipperRotation
    {
        float x     = 0;
        float y     = 0;
        float cos_a = 1;
        float sin_a = 0;
        Rect  clip;
        int   buf_w = 0;
        int   buf_h = 0;
        int   i1    = 0;  // out, upper bounds exclusive
        int   j1    = 0;
        int   i2    = 0;
        int   j2    = 0;
    };

    PicDataInterface() noexcept = default;
    explicit PicDataInterface(const Coord2D& size) noexcept : _size(size) {}
    PicDataInterface(const PicDataInterface&)            = default;
    PicDataInterface& operator=(const PicDataInterface&) = default;
    virtual ~PicDataInterface()                          = default;

    const Coord2D& get_size() const noexcept { return _size; }
    void           set_size(const Coord2D& size) noexcept { _size = size; }

    virtual void blit(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const = 0;
    virtual void multiply(const Rect& view, RenderingBufferInterface& buf,
                          const Rect& clip) const                                              = 0;
    virtual void add(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const  = 0;
    virtual void blit_rotate(float x, float y, const Coord2D& size, float angle,
                             RenderingBufferInterface& buf, const Rect& clip) const;
    virtual void blit_rotate_alpha(float x, float y, const Coord2D& size, float angle,
                                   RenderingBufferInterface& buf, const Rect& clip,
                                   float alpha) const;
    // other must be of this class and size; otherwise the output is left as it was.
    virtual void interpolate(AlphaRGB* out_ptr, const PicDataInterface& other, float t) const = 0;
    virtual void accumulate(AlphaRGBInt* sum_ptr) const                                       = 0;
    virtual void copy(AlphaRGB* out_ptr) const                                                = 0;
    virtual void do_blit_subpix(float x, float y, const Coord2D& size,
                                RenderingBufferInterface& buf, const Rect& clip) const;
    virtual void do_add_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                               const Rect& clip) const;
    virtual void do_multiply_subpix(float x, float y, const Coord2D& size,
                                    RenderingBufferInterface& buf, const Rect& clip) const;
    virtual void do_blit_subpix_alpha(float x, float y, const Coord2D& size,
                                      RenderingBufferInterface& buf, const Rect& clip,
                                      float alpha) const;

    // Whole positions go to the integer operations, others to the fractional ones.
    void blit_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                     const Rect& clip) const;
    void add_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                    const Rect& clip) const;
    void multiply_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                         const Rect& clip) const;

    // false when nothing is to be drawn.
    static bool clip(ClippingVar& cv) noexcept;
    static bool clip(ClipperSubpix& cs) noexcept;
    static bool clip(ClipperRotation& cr) noexcept;

    // clip limited to the picture's pixels.
    Rect limit_to_pic(const Rect& clip) const noexcept;

    static bool is_whole(float v) noexcept;

private:
    Coord2D _size;
};

}  // namespace pengui
