#pragma once

#include "pengui/Coord2D.h"
#include "pengui/SurfaceInterface.h"

#include <memory>

namespace pengui
{

// The platform under the toolkit's windows: headless for tests and CI, X11 for real use.
class BackendInterface
{
public:
    BackendInterface()                                   = default;
    BackendInterface(const BackendInterface&)            = delete;
    BackendInterface& operator=(const BackendInterface&) = delete;
    virtual ~BackendInterface()                          = default;

    // A surface for a window of this (maximum) size; null when the platform cannot make one.
    virtual std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) = 0;
};

}  // namespace pengui
