#pragma once

#include "pengui/pic/PicDataTpl.h"

namespace pengui
{

// Opaque picture of palette indices; every index must have a palette entry.
// The pixels are not owned.
class PicData8 : public PicDataTpl<PicData8, kernel::Src8, kernel::Blend::OPAQUE>
{
public:
    PicData8(const Coord2D& size, const unsigned char* idx_ptr, const AlphaRGB* pal_ptr) noexcept
        : PicDataTpl(size), _idx_ptr(idx_ptr), _pal_ptr(pal_ptr)
    {
    }

    const unsigned char* get_idx_ptr() const noexcept { return _idx_ptr; }
    const AlphaRGB*      get_pal_ptr() const noexcept { return _pal_ptr; }
    auto                 get_src() const noexcept { return kernel::Src8{_idx_ptr, _pal_ptr}; }

private:
    const unsigned char* _idx_ptr;
    const AlphaRGB*      _pal_ptr;
};

}  // namespace pengui
