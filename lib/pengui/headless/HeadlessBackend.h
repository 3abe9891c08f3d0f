#pragma once

#include "pengui/BackendInterface.h"

namespace pengui
{

// The back end of tests and CI: no display; windows show into memory frame buffers.
class HeadlessBackend : public BackendInterface
{
public:
    // Always a HeadlessSurface.
    std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) override;
};

}  // namespace pengui
