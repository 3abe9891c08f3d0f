#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"

namespace pengui
{

// Target of all drawing: width x height pixels, rows top to bottom, no padding.
class RenderingBufferInterface
{
public:
    explicit RenderingBufferInterface(const Coord2D& size) noexcept : _size(size) {}
    RenderingBufferInterface(const RenderingBufferInterface&)            = delete;
    RenderingBufferInterface& operator=(const RenderingBufferInterface&) = delete;
    virtual ~RenderingBufferInterface()                                  = default;

    const Coord2D& get_size() const noexcept { return _size; }

    virtual AlphaRGB* get_data_ptr() = 0;
    // Hands the buffer to its display.
    virtual void blit(const Coord2D& pos, const Coord2D& size) = 0;

private:
    Coord2D _size;
};

}  // namespace pengui
