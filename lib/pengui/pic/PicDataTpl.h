#pragma once

#include "pengui/pic/PicDataInterface.h"
#include "pengui/pic/PicDataKernels.h"

namespace pengui
{

// Operations common to the four pixel formats. D gives the source adaptor (get_src()) that the
// kernels read; B says how partial alpha blends in a plain blit.
template <class D, class Src, kernel::Blend B> class PicDataTpl : public PicDataInterface
{
public:
    void blit(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const override;
    void multiply(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const override;
    void add(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const override;
    void interpolate(AlphaRGB* out_ptr, const PicDataInterface& other, float t) const override;
    void accumulate(AlphaRGBInt* sum_ptr) const override;
    void copy(AlphaRGB* out_ptr) const override;

protected:
    explicit PicDataTpl(const Coord2D& size) noexcept : PicDataInterface(size) {}

    Src get_src() const noexcept { return static_cast<const D&>(*this).get_src(); }
};

// Alpha formats also draw at fractional positions with bilinear filtering, and rotated.
template <class D, class Src, kernel::Blend B> class AlphaPicDataTpl : public PicDataTpl<D, Src, B>
{
public:
    void blit_rotate(float x, float y, const Coord2D& size, float angle,
                     RenderingBufferInterface& buf, const Rect& clip) const override;
    // The area is bounded by the buffer; size is not used by the rotation.
    void blit_rotate_alpha(float x, float y, const Coord2D& size, float angle,
                           RenderingBufferInterface& buf, const Rect& clip,
                           float alpha) const override;
    void do_blit_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                        const Rect& clip) const override;
    void do_blit_subpix_alpha(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                              const Rect& clip, float alpha) const override;

protected:
    explicit AlphaPicDataTpl(const Coord2D& size) noexcept : PicDataTpl<D, Src, B>(size) {}
};

}  // namespace pengui
