#pragma once

#include "pengui/win/RenderingBufferInterface.h"

#include <vector>

namespace pengui
{

class SurfaceInterface;

// The buffer the window draws every tile into, one fixed block of pixels reused tile after tile,
// and shown on the window's surface by blit. GUI thread only.
class RenderingBufferMachO : public RenderingBufferInterface
{
public:
    explicit RenderingBufferMachO(const Coord2D& size);

    AlphaRGB* get_data_ptr() override { return _pix_arr.data(); }
    // Shows the buffer's top-left size.x x size.y pixels at window position pos (y downward).
    // Without a surface it logs and draws nothing.
    void blit(const Coord2D& pos, const Coord2D& size) override;

    // The surface of the following blits; the window sets it before a redraw, null after.
    void set_context(SurfaceInterface* context_ref) noexcept { _context_ref = context_ref; }
    SurfaceInterface* get_context() const noexcept { return _context_ref; }

    // Window placement, set by the window when it opens or moves; the line editor reads the
    // offset. The surface here is always the window's own, so blit needs neither.
    void set_composited(bool flag) noexcept { _composited_flag = flag; }
    bool is_composited() const noexcept { return _composited_flag; }
    void set_offset(int x, int y) noexcept
    {
        _offset_x = x;
        _offset_y = y;
    }
    void get_offset(int& x, int& y) const noexcept
    {
        x = _offset_x;
        y = _offset_y;
    }
    void set_bounds(int width, int height) noexcept
    {
        _bounds_w = width;
        _bounds_h = height;
    }
    int get_bounds_height() const noexcept { return _bounds_h; }

private:
    std::vector<AlphaRGB> _pix_arr;                    // W x H, rows top to bottom, 0 at start
    SurfaceInterface*     _context_ref     = nullptr;  // not owned
    bool                  _composited_flag = false;
    int                   _offset_x        = 0;
    int                   _offset_y        = 0;
    int                   _bounds_w        = -1;
    int                   _bounds_h        = -1;
};

}  // namespace pengui
