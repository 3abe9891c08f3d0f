#pragma once

#include "pengui/pic/PicDataTpl.h"

namespace pengui
{

// Palette picture with an opacity per pixel; every index must have a palette entry.
// The pixels are not owned.
class AlphaPicData8
    : public AlphaPicDataTpl<AlphaPicData8, kernel::SrcAlpha8, kernel::Blend::ALPHA8>
{
public:
    AlphaPicData8(const Coord2D& size, const AlphaP* pix_ptr, const AlphaRGB* pal_ptr) noexcept
        : AlphaPicDataTpl(size), _pix_ptr(pix_ptr), _pal_ptr(pal_ptr)
    {
    }

    const AlphaP*   get_pix_ptr() const noexcept { return _pix_ptr; }
    const AlphaRGB* get_pal_ptr() const noexcept { return _pal_ptr; }
    auto            get_src() const noexcept { return kernel::SrcAlpha8{_pix_ptr, _pal_ptr}; }

private:
    const AlphaP*   _pix_ptr;
    const AlphaRGB* _pal_ptr;
};

}  // namespace pengui
