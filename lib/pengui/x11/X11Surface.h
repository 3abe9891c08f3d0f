#pragma once

#include "pengui/win/SurfaceInterface.h"

#include <cstdint>
#include <string>
#include <vector>

struct _XImage;
struct _XGC;

namespace pengui
{

class X11Backend;

// A window's pixels on an X11 display: tiles land in a client-side image of the window's size
// and go to the window with XPutImage, converted when the visual does not store blue, green,
// red in 32-bit pixels. The window is made by open_in (a child of the host's window, or a
// top-level one) or open_popup (above all others, left alone by the window manager).
class X11Surface : public SurfaceInterface
{
public:
    static constexpr double MAP_TIMEOUT_S = 5.0;

    X11Surface(X11Backend& backend, const Coord2D& size);
    // Destroys the window. A size of 0 makes no image, and no window can open.
    ~X11Surface() override;

    void    show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                      const Coord2D& size) noexcept override;
    Coord2D get_size() const noexcept override { return _size; }
    // -1 when the back end cannot show windows or the window cannot be made.
    int  open_in(unsigned long parent_id, const Coord2D& size) override;
    void close() override;

    // A pop-up at a screen position; -1 when it cannot be made.
    int open_popup(const Coord2D& pos);
    // A window of its own, asked at a screen position (the window manager may move it), kept
    // above owner when one is given (a top-level window).
    int open_top_level(const Coord2D& pos, unsigned long owner = 0);

    // Waits until the server has mapped the window (grabs and focus need it viewable), at most
    // timeout_s: a window manager may never map it. False when it was not mapped in time or the
    // connection was lost.
    bool wait_mapped(double timeout_s = MAP_TIMEOUT_S);
    void set_title(const std::string& title);

    unsigned long get_window() const noexcept { return _win; }
    // The window was destroyed by someone else (its parent went first): no request reaches it
    // any more and the window model treats it as closed. One line is logged.
    void forget_window() noexcept;
    bool is_gone() const noexcept { return _gone_flag; }

    // The whole image to the window again.
    void repaint();

private:
    int  create(unsigned long parent_id, const Coord2D& pos, bool popup_flag,
                unsigned long owner = 0);
    void make_image(const Coord2D& size);
    void free_image() noexcept;

    X11Backend&          _backend;
    Coord2D              _size;
    _XImage*             _img_ptr = nullptr;
    std::vector<uint8_t> _img_data;
    _XGC*                _gc  = nullptr;
    unsigned long        _win       = 0;
    bool                 _gone_flag = false;
};

}  // namespace pengui
