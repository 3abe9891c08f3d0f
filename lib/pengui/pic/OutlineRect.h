#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/RenderingBufferInterface.h"

namespace pengui
{

// One-pixel outline of a rectangle, clipped to the buffer.
class OutlineRect
{
public:
    virtual ~OutlineRect() = default;

    void set_color(const AlphaRGB& color) noexcept { _color = color; }
    // Writes all four bytes on the edges of r that lie in the buffer.
    void draw(RenderingBufferInterface& buf, const Rect& r) const;

private:
    AlphaRGB _color{0, 0, 0, 0};  // callers set it before drawing
};

}  // namespace pengui
