#include "pengui/headless/HeadlessBackend.h"

#include "pengui/headless/HeadlessSurface.h"

namespace pengui
{

std::unique_ptr<SurfaceInterface> HeadlessBackend::create_surface(const Coord2D& size)
{
    return std::make_unique<HeadlessSurface>(size);
}

}  // namespace pengui
