#pragma once

#include "pengui/pic/PicDataTpl.h"

namespace pengui
{

// Opaque 24-bit picture; the fourth byte of its pixels means nothing.
// The pixels are not owned.
class PicData24 : public PicDataTpl<PicData24, kernel::Src24, kernel::Blend::OPAQUE>
{
public:
    PicData24(const Coord2D& size, const AlphaRGB* pix_ptr) noexcept
        : PicDataTpl(size), _pix_ptr(pix_ptr)
    {
    }

    const AlphaRGB* get_pix_ptr() const noexcept { return _pix_ptr; }
    auto            get_src() const noexcept { return kernel::Src24{_pix_ptr}; }

private:
    const AlphaRGB* _pix_ptr;
};

}  // namespace pengui
