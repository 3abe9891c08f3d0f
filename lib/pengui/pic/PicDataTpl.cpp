/*
 * Connects the virtual drawing interface to the pixel kernels. The overrides, directly or by
 * forwarding, fetch a source adaptor from the derived class and call a kernel template whose pixel
 * format is fixed at compile time, so the inner loops make no virtual calls. Integer drawing clips
 * inside the kernel, while the bilinear and rotated paths limit the clip to the picture before the
 * call.
 */
#include "pengui/pic/PicDataTpl.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"
#include "pengui/pic/PicDataKernels.h"

namespace pengui
{

using kernel::Op;

// Whether the format has an opacity of its own (copied, summed and interpolated).
template <kernel::Blend B> constexpr bool HAS_ALPHA = (B != kernel::Blend::OPAQUE);

// B changes partial alpha slightly: for d = 100, s = 200 and a = 128, ALPHA24 gives 38300 >> 8 =
// 149 and ALPHA8 gives 150.
template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::blit(const Rect& view, RenderingBufferInterface& buf,
                                 const Rect& clip) const
{
    kernel::draw_int<Op::BLIT, B>(view, buf, clip, get_size(), get_src());
}

template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::multiply(const Rect& view, RenderingBufferInterface& buf,
                                     const Rect& clip) const
{
    kernel::draw_int<Op::MULTIPLY, B>(view, buf, clip, get_size(), get_src());
}

// The sum is capped before alpha weights it: 200 + 100 at alpha 128 becomes 200 + ((55 * 128) >>
// 8) = 227.
template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::add(const Rect& view, RenderingBufferInterface& buf,
                                const Rect& clip) const
{
    kernel::draw_int<Op::ADD, B>(view, buf, clip, get_size(), get_src());
}

template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::interpolate(AlphaRGB* out_ptr, const PicDataInterface& other,
                                        float t) const
{
    // The kernel reads both sources over one pixel count, so format and size must match first. At
    // t = 1 the factor is 255, and a channel going from 0 to 255 ends at 254.
    const auto* other_ptr = dynamic_cast<const D*>(&other);
    if (other_ptr == nullptr || other.get_size() != get_size()) { return; }
    kernel::interpolate<HAS_ALPHA<B>>(out_ptr, get_src(), other_ptr->get_src(),
                                      kernel::pixel_count(get_size()), kernel::interp_factor(t));
}

// Adds to the existing sums, so the caller must zero them before the first picture.
template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::accumulate(AlphaRGBInt* sum_ptr) const
{
    kernel::accumulate<HAS_ALPHA<B>>(sum_ptr, get_src(), kernel::pixel_count(get_size()));
}

template <class D, class Src, kernel::Blend B>
void PicDataTpl<D, Src, B>::copy(AlphaRGB* out_ptr) const
{
    kernel::copy<HAS_ALPHA<B>>(out_ptr, get_src(), kernel::pixel_count(get_size()));
}

template <class D, class Src, kernel::Blend B>
void AlphaPicDataTpl<D, Src, B>::blit_rotate(float x, float y, const Coord2D& size, float angle,
                                             RenderingBufferInterface& buf, const Rect& clip) const
{
    blit_rotate_alpha(x, y, size, angle, buf, clip, 1.f);
}

template <class D, class Src, kernel::Blend B>
void AlphaPicDataTpl<D, Src, B>::blit_rotate_alpha(float x, float y, const Coord2D&, float angle,
                                                   RenderingBufferInterface& buf, const Rect& clip,
                                                   float alpha) const
{
    // blend4 reads any neighbour inside the clip, so a clip reaching past the picture would read
    // foreign memory.
    kernel::draw_rotate(x, y, angle, buf, this->limit_to_pic(clip), this->get_size(),
                        this->get_src(), alpha);
}

template <class D, class Src, kernel::Blend B>
void AlphaPicDataTpl<D, Src, B>::do_blit_subpix(float x, float y, const Coord2D& size,
                                                RenderingBufferInterface& buf,
                                                const Rect&               clip) const
{
    do_blit_subpix_alpha(x, y, size, buf, clip, 1.f);
}

template <class D, class Src, kernel::Blend B>
void AlphaPicDataTpl<D, Src, B>::do_blit_subpix_alpha(float x, float y, const Coord2D& size,
                                                      RenderingBufferInterface& buf,
                                                      const Rect& clip, float alpha) const
{
    // Alpha 0.5 with fractions 0.5 in x and 0.25 in y gives w00 = 48, w10 = 48, w01 = 16 and w11 =
    // 16, which sum to 128.
    kernel::draw_subpix(x, y, size, buf, this->limit_to_pic(clip), this->get_size(),
                        this->get_src(), alpha);
}

// The member definitions are visible only here, so a new format needs its own lines or fails to
// link.
template class PicDataTpl<PicData24, kernel::Src24, kernel::Blend::OPAQUE>;
template class PicDataTpl<PicData8, kernel::Src8, kernel::Blend::OPAQUE>;
template class PicDataTpl<AlphaPicData24, kernel::Src24, kernel::Blend::ALPHA24>;
template class PicDataTpl<AlphaPicData8, kernel::SrcAlpha8, kernel::Blend::ALPHA8>;
template class AlphaPicDataTpl<AlphaPicData24, kernel::Src24, kernel::Blend::ALPHA24>;
template class AlphaPicDataTpl<AlphaPicData8, kernel::SrcAlpha8, kernel::Blend::ALPHA8>;

}  // namespace pengui
