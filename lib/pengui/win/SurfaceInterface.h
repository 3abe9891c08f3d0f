#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"

namespace pengui
{

// What a back end shows of a window: the place the rendering buffer's tiles go to. Pixels are
// read as stored (blue, green, red); their fourth byte is not shown. GUI thread only.
class SurfaceInterface
{
public:
    SurfaceInterface()                                   = default;
    SurfaceInterface(const SurfaceInterface&)            = delete;
    SurfaceInterface& operator=(const SurfaceInterface&) = delete;
    virtual ~SurfaceInterface()                          = default;

    // Shows the top-left size.x x size.y pixels of a tile whose rows are row_len pixels apart,
    // with the tile's top-left pixel at window position pos. Whatever falls outside the surface
    // is left out; rows shorter than size.x show nothing.
    virtual void    show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                              const Coord2D& size) noexcept = 0;
    virtual Coord2D get_size() const noexcept               = 0;

    // Shows the surface, size pixels large, inside the platform's window parent_id, or in a
    // window of its own when parent_id is 0; 0, or a negative status when it cannot be shown.
    // Memory surfaces need neither call and keep their size.
    virtual int  open_in(unsigned long /*parent_id*/, const Coord2D& /*size*/) { return 0; }
    virtual void close() {}
};

}  // namespace pengui
