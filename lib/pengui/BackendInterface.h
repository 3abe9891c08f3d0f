#pragma once

#include "pengui/Coord2D.h"
#include "pengui/SurfaceInterface.h"

#include <memory>

namespace pengui
{

class MenuPresenterInterface;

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

    // Pop-up menus of every window of this back end.
    virtual MenuPresenterInterface& use_menu_presenter() = 0;
    // The pointer's position and the main screen's size, in screen coordinates.
    virtual Coord2D get_mouse_pos() const   = 0;
    virtual Coord2D get_screen_size() const = 0;
};

}  // namespace pengui
