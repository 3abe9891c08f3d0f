#pragma once

#include "pengui/pic/PicDataTpl.h"

namespace pengui
{

// 24-bit picture with an opacity in the fourth byte (0 transparent, 255 opaque).
// The pixels are not owned.
class AlphaPicData24 : public AlphaPicDataTpl<AlphaPicData24, kernel::Src24, kernel::Blend::ALPHA24>
{
public:
    AlphaPicData24(const Coord2D& size, const AlphaRGB* pix_ptr) noexcept
        : AlphaPicDataTpl(size), _pix_ptr(pix_ptr)
    {
    }

    const AlphaRGB* get_pix_ptr() const noexcept { return _pix_ptr; }
    auto            get_src() const noexcept { return kernel::Src24{_pix_ptr}; }

private:
    const AlphaRGB* _pix_ptr;
};

}  // namespace pengui
