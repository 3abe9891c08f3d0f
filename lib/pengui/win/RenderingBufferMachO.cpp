/*
 * Keeps a block of pixels that starts at zero and, on blit, hands its top-left part to the surface
 * given beforehand through set_context. The buffer's full width goes along as the row length, so a
 * narrower tile is still read from the right rows.
 */
#include "pengui/win/RenderingBufferMachO.h"

#include "pengui/win/SurfaceInterface.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>

namespace pengui
{

// A negative side counts as 0, so the pixel count cannot wrap to a huge size_t.
RenderingBufferMachO::RenderingBufferMachO(const Coord2D& size)
    : RenderingBufferInterface(size),
      _pix_arr(size_t(std::max(size.x, 0)) * size_t(std::max(size.y, 0)), AlphaRGB{0, 0, 0, 0})
{
}

void RenderingBufferMachO::blit(const Coord2D& pos, const Coord2D& size)
{
    if (_context_ref == nullptr)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "### ERROR : RenderingBufferMachO::blit () : _context_ref == 0");
        return;
    }
    // Only the buffer's own pixels exist: a larger tile is cut to the buffer.
    const Coord2D& buf_size = get_size();
    const Coord2D  shown(std::clamp(size.x, 0, std::max(buf_size.x, 0)),
                         std::clamp(size.y, 0, std::max(buf_size.y, 0)));
    if (shown.x == 0 || shown.y == 0) { return; }
    _context_ref->show_tile(_pix_arr.data(), buf_size.x, pos, shown);
}

}  // namespace pengui
