#pragma once

#include "pengui/BackendInterface.h"
#include "pengui/headless/HeadlessMenuPresenter.h"

namespace pengui
{

// The back end of tests and CI: no display; windows show into memory frame buffers, the pointer
// stays where the test puts it and menus are answered by a script.
class HeadlessBackend : public BackendInterface
{
public:
    static constexpr Coord2D DEFAULT_SCREEN_SIZE{1280, 800};

    // Always a HeadlessSurface.
    std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) override;

    MenuPresenterInterface& use_menu_presenter() override { return _menu_presenter; }
    HeadlessMenuPresenter&  use_headless_menu_presenter() noexcept { return _menu_presenter; }

    Coord2D get_mouse_pos() const override { return _mouse_pos; }
    void    set_mouse_pos(const Coord2D& pos) noexcept { _mouse_pos = pos; }
    Coord2D get_screen_size() const override { return _screen_size; }
    void    set_screen_size(const Coord2D& size) noexcept { _screen_size = size; }

private:
    HeadlessMenuPresenter _menu_presenter;
    Coord2D               _mouse_pos;
    Coord2D               _screen_size = DEFAULT_SCREEN_SIZE;
};

}  // namespace pengui
