#pragma once

#include "pengui/menu/MenuPresenterInterface.h"
#include "pengui/geom/Rect.h"

#include <cstdint>
#include <functional>

namespace pengui
{

class RenderingBufferMachO;
class X11Backend;

// Pop-up menus drawn by the toolkit itself, with its own font, in windows that the window
// manager leaves alone. pop_up_menu_select runs a modal loop holding the pointer and keyboard:
// a release on a line that can be chosen answers it, hovering a line with a sub-menu opens it,
// a press outside every menu or Escape dismisses. The release of the click that opened the menu
// chooses nothing unless the pointer moved away first. While it waits, the modal idle hooks run.
// GUI thread only.
class X11MenuPresenter : public MenuPresenterInterface
{
public:
    static constexpr int      LINE_HEIGHT      = 18;
    static constexpr int      SEPARATOR_HEIGHT = 8;
    static constexpr int      BORDER           = 4;   // above and below the lines
    static constexpr int      MARK_WIDTH       = 18;  // the check mark's column
    static constexpr int      ARROW_WIDTH      = 16;  // the sub-menu arrow's column
    static constexpr int      MIN_WIDTH        = 80;
    static constexpr int      TEXT_TOP         = 5;  // from a line's top to its text's
    // Pixels, each axis, that the opening click's release may lie from its press and still not
    // choose.
    static constexpr int      CLICK_SLOP       = 4;
    static constexpr uint32_t BACK_RGB         = 0xEEEEEE;
    static constexpr uint32_t FRAME_RGB        = 0x505050;
    static constexpr uint32_t TEXT_RGB         = 0x000000;
    static constexpr uint32_t DISABLED_RGB     = 0x8C8C8C;
    static constexpr uint32_t HILITE_RGB       = 0x2F5FB0;
    static constexpr uint32_t HILITE_TEXT_RGB  = 0xFFFFFF;

    // Called once the menu is on the screen and holds the input, before its loop reads the first
    // event, with the menu's rectangle on the screen.
    using ShownHook = std::function<void(const Rect& screen_rect)>;

    explicit X11MenuPresenter(X11Backend& backend) noexcept : _backend(backend) {}

    int  get_menu_height(const PopupMenu& menu) const override;
    int  get_menu_width(const PopupMenu& menu) const;
    long pop_up_menu_select(const PopupMenu& root, const Coord2D& pos) override;

    // The line at y pixels below the menu's top, 0 for none; its top in top_ref.
    static int find_line(const PopupMenu& menu, int y, int& top_ref) noexcept;
    // The menu as shown, hilite_line highlighted (0: none), into a buffer of its size.
    void render(const PopupMenu& menu, int hilite_line, RenderingBufferMachO& buf) const;

    void set_shown_hook(ShownHook hook) { _shown_hook = std::move(hook); }

protected:
    std::unique_ptr<PopupMenu> do_new_menu(int id) override;

private:
    bool can_choose(const PopupMenu& menu, int line) const noexcept;

    X11Backend& _backend;
    ShownHook   _shown_hook;
};

}  // namespace pengui
