#pragma once

#include "pengui/text/FontInterface.h"

#include <cstdint>

namespace pengui
{

// Font whose sheet is a coverage mask (0 to 255 per pixel), drawn in the text colour. The mask
// bytes are not owned.
class UnicolorFont : public FontInterface
{
public:
    // Throws std::runtime_error when the sheet has no marker row.
    UnicolorFont(const Coord2D& pic_size, const uint8_t* mask_ptr);

    const uint8_t* get_mask_ptr() const noexcept { return _mask_ptr; }

    void blit_char(const Rect& src, const Coord2D& pos, RenderingBufferInterface& buf,
                   long color) const override;

private:
    const uint8_t* _mask_ptr;
};

}  // namespace pengui
