#pragma once

#include "pengui/win/MessageInterface.h"

namespace pengui
{

class RenderingBufferInterface;

// A picture changed: the window adds the zone to its dirty rectangles.
class Invalidate : public MessageUp, public GraphicMessage
{
public:
    Invalidate() noexcept = default;
    explicit Invalidate(const Rect& zone) noexcept : _zone(zone) {}
    Invalidate(int x1, int y1, int x2, int y2) noexcept : _zone(x1, y1, x2, y2) {}
    Invalidate(const Coord2D& top_left, const Coord2D& bottom_right) noexcept
        : _zone(top_left, bottom_right)
    {
    }

    const Rect& get_zone() const noexcept { return _zone; }
    void        set_zone(const Rect& zone) noexcept { _zone = zone; }

private:
    Rect _zone;
};

// Destination: the dirty rectangle about to be drawn.
class RedrawBegin : public GraphicMessage, public MessageDown
{
public:
    explicit RedrawBegin(const Rect& dest) noexcept : MessageDown(dest) {}
};

// One tile: buffer pixel (0, 0) is the destination's top-left corner.
class Redraw : public GraphicMessage, public MessageDown
{
public:
    Redraw(RenderingBufferInterface& buf, const Rect& dest) noexcept
        : MessageDown(dest), _buf_ptr(&buf)
    {
    }

    RenderingBufferInterface& get_rend_buf_ref() const noexcept { return *_buf_ptr; }

private:
    RenderingBufferInterface* _buf_ptr;  // not owned
};

// Destination: the dirty rectangle just drawn.
class RedrawEnd : public GraphicMessage, public MessageDown
{
public:
    explicit RedrawEnd(const Rect& dest) noexcept : MessageDown(dest) {}
};

}  // namespace pengui
