/*
 * Keeps a picture in client memory and copies it to an X11 window when one is open. Tiles are
 * written into the image first and then the same rectangle is sent to the window, so what was
 * drawn before the window opened is kept and repaint() can send it again. The three open methods
 * all end in create(), which needs the image. A _win of 0 means no window: drawing, titles and
 * waiting go by it, and both close() and forget_window() bring it back to 0 while the image stays.
 */
#include "pengui/x11/X11Surface.h"

#include "pengui/x11/X11Backend.h"
#include "zel/zdbg/LogCall.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pengui
{

namespace
{

// Leaving tells a drag whose grab the server ended.
constexpr long EVENT_MASK = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | LeaveWindowMask;

std::string hex_id(unsigned long id)
{
    // A 64-bit id takes at most 16 hex digits and the terminator, so 32 bytes suffice. 255 gives
    // "ff"; the log texts put the 0x in front.
    char txt[32];
    std::snprintf(txt, sizeof(txt), "%lx", id);
    return txt;
}

}  // namespace

X11Surface::X11Surface(X11Backend& backend, const Coord2D& size) : _backend(backend)
{
    make_image(size);
}

X11Surface::~X11Surface()
{
    close();
    free_image();
}

void X11Surface::make_image(const Coord2D& size)
{
    free_image();
    // A negative side counts as 0, so (-5, 20) is stored as (0, 20) and no image is made. The size
    // is stored even when the image cannot be.
    _size = Coord2D(std::max(size.x, 0), std::max(size.y, 0));
    if (_size.x == 0 || _size.y == 0 || !_backend.can_show() || _backend.is_lost()) { return; }
    Display*  dpy = _backend.use_display();
    const int scr = DefaultScreen(dpy);
    // Made without pixel memory, because the length of a row is known only once Xlib has worked it
    // out from the depth and the 32-bit padding.
    _img_ptr = XCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                            0, nullptr, unsigned(_size.x), unsigned(_size.y), 32, 0);
    if (_img_ptr == nullptr)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "X11Surface: cannot make an image of %1% x %2%", _size.x, _size.y);
        return;
    }
    // With 4 bytes per pixel, 100 x 50 gives rows of 400 bytes and 20000 bytes in all. The image
    // only points into this vector, so the vector must not be resized while the image lives.
    _img_data.assign(size_t(_img_ptr->bytes_per_line) * size_t(_size.y), 0);
    _img_ptr->data = reinterpret_cast<char*>(_img_data.data());
}

void X11Surface::free_image() noexcept
{
    if (_img_ptr == nullptr) { return; }
    _img_ptr->data = nullptr;  // ours, not Xlib's
    XDestroyImage(_img_ptr);
    _img_ptr = nullptr;
    _img_data.clear();
}

// The size counts only before the window exists; later calls leave image and window as they are
// and return 0. A new size replaces the image with a zeroed one, so tiles drawn earlier are lost,
// while a size with a side of 0 or less keeps the present image.
int X11Surface::open_in(unsigned long parent_id, const Coord2D& size)
{
    // The window is as large as the plug-in can grow.
    if (_win == 0 && size.x > 0 && size.y > 0 && !(size == _size)) { make_image(size); }
    const int ret = create(parent_id, Coord2D(0, 0), false);
    // Boxes opened while the editor lives stay above its window, or above the host's.
    if (ret == 0) { _backend.set_main_window((parent_id != 0) ? parent_id : _win); }
    return ret;
}

int X11Surface::open_popup(const Coord2D& pos) { return create(0, pos, true); }

int X11Surface::open_top_level(const Coord2D& pos, unsigned long owner)
{
    return create(0, pos, false, owner);
}

// Works only because EVENT_MASK asks for StructureNotify, which brings MapNotify. The matching
// event is taken off the queue, so a second call for the same mapping would wait for another one.
bool X11Surface::wait_mapped(double timeout_s)
{
    if (_win == 0 || _backend.is_lost()) { return false; }
    const X11ErrorTrap trap;
    using Clock    = std::chrono::steady_clock;
    // The end is fixed once, so unrelated events that wake the poll do not lengthen the wait. A
    // negative timeout counts as 0, and the queue is still looked at once.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(timeout_s, 0.0)));
    Display*   dpy    = _backend.use_display();
    Window     win    = _win;
    const auto is_map = [](Display*, XEvent* e, XPointer arg)
    { return Bool(e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(arg)); };
    XEvent xev;
    // Other events stay queued for their windows; only new data from the server is waited for.
    while (XCheckIfEvent(dpy, &xev, is_map, reinterpret_cast<XPointer>(&win)) == False)
    {
        const double left_s = std::chrono::duration<double>(end - Clock::now()).count();
        if (_backend.is_lost() || left_s <= 0)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                                 "X11Surface: window 0x%1% was not mapped", hex_id(win).c_str());
            return false;
        }
        pollfd    pfd{ConnectionNumber(dpy), POLLIN, 0};
        // Rounded up: 0.4 ms left becomes 1 ms, where 0 would make the loop spin until the end. A
        // signal only sends the loop round again with the time that is left.
        const int ret = poll(&pfd, 1, int(std::ceil(left_s * 1000.0)));
        if (ret < 0 && errno != EINTR) { return false; }
    }
    return true;
}

// Gives -1 without an image and 0 when a window is already open, whose position and parent then
// stay. A parent_id of 0 stands for the root window.
int X11Surface::create(unsigned long parent_id, const Coord2D& pos, bool popup_flag,
                       unsigned long owner)
{
    if (_img_ptr == nullptr || _backend.is_lost()) { return -1; }
    if (_win != 0) { return 0; }
    const X11ErrorTrap   trap;
    Display*             dpy  = _backend.use_display();
    XSetWindowAttributes attr = {};
    attr.background_pixel     = BlackPixel(dpy, DefaultScreen(dpy));
    attr.event_mask           = EVENT_MASK;
    attr.override_redirect    = popup_flag ? True : False;
    // The default border is copied from the parent, which the server refuses when the depths
    // differ. A pixel value avoids that, although the border is 0 wide.
    attr.border_pixel         = 0;
    const int scr             = DefaultScreen(dpy);
    // The image's visual, whatever the host's window uses.
    attr.colormap           = DefaultColormap(dpy, scr);
    const Window parent     = (parent_id != 0) ? parent_id : _backend.get_root();
    // XCreateWindow returns an id at once, before the server has judged the request, so a non-zero
    // id proves nothing. The count is taken before the request and compared after XSync has
    // brought in the server's errors.
    const int    nbr_errors = X11Backend::get_nbr_errors();
    _win                    = XCreateWindow(
                           dpy, parent, pos.x, pos.y, unsigned(_size.x), unsigned(_size.y), 0, DefaultDepth(dpy, scr),
                           InputOutput, DefaultVisual(dpy, scr),
                           CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attr);
    // A bad parent id answers through the error handler; the window is then not usable.
    XSync(dpy, False);
    if (_win == 0 || X11Backend::get_nbr_errors() != nbr_errors)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "X11Surface: cannot open a window in 0x%1%", hex_id(parent).c_str());
        // Back to 0 so that close() does not try to destroy a window that was never made.
        _win = 0;
        return -1;
    }
    _gc = XCreateGC(dpy, _win, 0, nullptr);
    if (!popup_flag && parent_id == 0)
    {
        // A window of its own keeps the plug-in's size.
        XSizeHints hints = {};
        hints.flags      = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = _size.x;
        hints.min_height = hints.max_height = _size.y;
        XSetWMNormalHints(dpy, _win, &hints);
        // Closed by the window manager through a message, not by ending the connection.
        Atom wm_delete = Atom(_backend.get_wm_delete_atom());
        XSetWMProtocols(dpy, _win, &wm_delete, 1);
        if (owner != 0) { XSetTransientForHint(dpy, _win, owner); }
    }
    _gone_flag = false;
    // Registered before the window is mapped, so its first events already find the surface under
    // this id.
    _backend.register_surface(_win, *this);
    if (!popup_flag) { _backend.set_active_window(_win); }
    XMapRaised(dpy, _win);
    // Sends the map request without waiting for its effect; callers that need the window viewable
    // use wait_mapped().
    XFlush(dpy);
    return 0;
}

void X11Surface::close()
{
    if (_win == 0) { return; }
    const X11ErrorTrap trap;
    // Must come while _win still holds the id the surface was registered under.
    _backend.unregister_surface(_win);
    Display* dpy = _backend.use_display();
    // Xlib drops requests on a connection marked dead, so the GC's own memory is still freed.
    XFreeGC(dpy, _gc);
    if (!_backend.is_lost())
    {
        XDestroyWindow(dpy, _win);
        XFlush(dpy);
    }
    _gc  = nullptr;
    _win = 0;
}

// Unlike close(), sends no XDestroyWindow, since the id no longer names a window. After close() or
// a second notice _win is 0 and nothing happens, so is_gone() is true only for a window lost this
// way, until the next one opens.
void X11Surface::forget_window() noexcept
{
    if (_win == 0) { return; }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                         "X11Surface: window 0x%1% was destroyed, no longer drawn",
                         hex_id(_win).c_str());
    _backend.unregister_surface(_win);
    // The GC is a resource of its own and still valid.
    if (_gc != nullptr) { XFreeGC(_backend.use_display(), _gc); }
    _gc        = nullptr;
    _win       = 0;
    _gone_flag = true;
}

// The title is not stored: one given before the window is open has no effect.
void X11Surface::set_title(const std::string& title)
{
    if (_win == 0 || _backend.is_lost()) { return; }
    const X11ErrorTrap trap;
    XStoreName(_backend.use_display(), _win, title.c_str());
}

void X11Surface::show_tile(const AlphaRGB* tile_ptr, int row_len, const Coord2D& pos,
                           const Coord2D& size) noexcept
{
    if (tile_ptr == nullptr || row_len < size.x || _img_ptr == nullptr) { return; }
    // Clips the tile to the image, in 64 bits so that position plus size cannot overflow. A tile
    // 10 wide at x = -3 in an image 100 wide gives x_beg 0 and x_end 7.
    const int64_t x_beg = std::max<int64_t>(pos.x, 0);
    const int64_t y_beg = std::max<int64_t>(pos.y, 0);
    const int64_t x_end = std::min<int64_t>(int64_t(pos.x) + size.x, _size.x);
    const int64_t y_end = std::min<int64_t>(int64_t(pos.y) + size.y, _size.y);
    if (x_beg >= x_end || y_beg >= y_end) { return; }

    const X11PixelFormat& fmt = _backend.get_pixel_format();
    for (int64_t y = y_beg; y < y_end; ++y)
    {
        // row_len counts pixels, not bytes, and may exceed the tile's width. With x = -3 the first
        // pixel read is the fourth of the row.
        const AlphaRGB* src_ptr = tile_ptr + (y - pos.y) * row_len + (x_beg - pos.x);
        if (fmt.direct_flag)
        {
            // Same byte order as the buffer's: one copy per row.
            uint8_t* dst_ptr = _img_data.data() + y * _img_ptr->bytes_per_line + x_beg * 4;
            std::memcpy(dst_ptr, src_ptr, size_t(x_end - x_beg) * 4);
        }
        else
        {
            for (int64_t x = x_beg; x < x_end; ++x, ++src_ptr)
            {
                // XPutPixel follows the image's own pixel size and byte order, which the plain
                // copy above cannot do.
                XPutPixel(_img_ptr, int(x), int(y),
                          fmt.convert(src_ptr->r, src_ptr->g, src_ptr->b));
            }
        }
    }
    if (_win != 0 && !_backend.is_lost())
    {
        // Tile by tile: the pass's end waits for the server once for all of them.
        const X11ErrorTrap trap(X11ErrorTrap::Sync::LATER);
        XPutImage(_backend.use_display(), _win, _gc, _img_ptr, int(x_beg), int(y_beg), int(x_beg),
                  int(y_beg), unsigned(x_end - x_beg), unsigned(y_end - y_beg));
    }
}

// The server need not keep what a covered window showed, so the whole image is sent, not just a
// part.
void X11Surface::repaint()
{
    if (_win == 0 || _img_ptr == nullptr || _backend.is_lost()) { return; }
    const X11ErrorTrap trap;
    XPutImage(_backend.use_display(), _win, _gc, _img_ptr, 0, 0, 0, 0, unsigned(_size.x),
              unsigned(_size.y));
}

}  // namespace pengui
