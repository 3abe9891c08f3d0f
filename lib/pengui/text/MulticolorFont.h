#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/text/FontInterface.h"

namespace pengui
{

// Font of pre-coloured glyphs: palette index and a transparency byte per pixel (0 draws the
// palette colour at full strength, 255 leaves the buffer unchanged: the opposite of alpha
// pictures). The text colour is not used. Pixels and palette are not owned; every index must have
// a palette entry (the apic reader checks it).
class MulticolorFont : public FontInterface
{
public:
    // Throws std::runtime_error when the sheet has no marker row.
    MulticolorFont(const Coord2D& pic_size, const AlphaP* pix_ptr, const AlphaRGB* pal_ptr);

    const AlphaP*   get_pix_ptr() const noexcept { return _pix_ptr; }
    const AlphaRGB* get_pal_ptr() const noexcept { return _pal_ptr; }

    void blit_char(const Rect& src, const Coord2D& pos, RenderingBufferInterface& buf,
                   long color) const override;

private:
    const AlphaP*   _pix_ptr;
    const AlphaRGB* _pal_ptr;
};

}  // namespace pengui
