/*
 * Opens an Xlib connection, makes a fixed-size window on it and runs that window's event loop.
 * Each pass reads the queued X events, turning them into flags or calls to the window handler,
 * then fires a due tick and finally redraws if something was invalidated. A picture goes from the
 * control handler into an RGBA canvas, from there into an XImage buffer, and then to the server;
 * that buffer can be sent again without drawing anew. create_root_view must have made the image
 * and graphics context before a picture can reach the screen. X errors only raise a process-wide
 * counter, while a lost connection sets a flag in the back end that the loop and the drawing code
 * test before using the display.
 */
#include "Questrel3/X11Backend.h"

#include "Questrel3/LogManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace installer::platform
{

namespace
{

using ErrorFct   = int (*)(Display*, XErrorEvent*);
using IoErrorFct = int (*)(Display*);

// Counts errors over all back ends in the process. create_window compares the count before and
// after its request to learn whether it failed.
std::atomic<int> g_nbr_errors{0};
// The back ends' connections and what was installed before the first of them.
std::vector<Display*> g_own_dpy_arr;
// Saved when the first own connection opens and put back when the last one closes. In between,
// errors from connections that are not in the list are forwarded to them.
ErrorFct              g_prev_error_fct    = nullptr;
IoErrorFct            g_prev_io_error_fct = nullptr;

// Xlib has one pair of error handlers for the whole process, so each call must first find out
// whose connection it concerns.
bool is_own(Display* dpy)
{
    return std::find(g_own_dpy_arr.begin(), g_own_dpy_arr.end(), dpy) != g_own_dpy_arr.end();
}

int handle_error(Display* dpy, XErrorEvent* err_ptr)
{
    if (!is_own(dpy)) { return (g_prev_error_fct != nullptr) ? g_prev_error_fct(dpy, err_ptr) : 0; }
    char txt[256] = {};
    XGetErrorText(dpy, err_ptr->error_code, txt, int(sizeof(txt)));
    ++g_nbr_errors;
    LogManager::log("X11Backend : X error '%s' (request %d.%d, resource 0x%lx), ignoring...", txt,
                    int(err_ptr->request_code), int(err_ptr->minor_code), err_ptr->resourceid);
    return 0;
}

// Xlib calls this first and then, once it returns, the exit handler set for the connection, which
// marks the back end as lost.
int handle_io_error(Display* dpy)
{
    if (!is_own(dpy)) { return (g_prev_io_error_fct != nullptr) ? g_prev_io_error_fct(dpy) : 0; }
    LogManager::log("X11Backend : connection to the X server lost");
    return 0;
}

// Returning keeps the process alive (Xlib's own handler would end it); the loop then ends in
// order.
void handle_io_error_exit(Display* /*dpy*/, void* user_ptr)
{
    static_cast<X11Backend*>(user_ptr)->mark_lost();
}

// Scales an 8-bit channel to the width of its mask, rounding to the nearest step, and moves it
// into place. With c = 128 and mask 0x07E0, shift is 5 and max is 63; (128 * 63 + 127) / 255 gives
// 32, and the result is 0x0400. A value of 255 fills the mask. The mask's bits must be contiguous.
uint32_t scale_to_mask(uint8_t c, uint32_t mask) noexcept
{
    if (mask == 0) { return 0; }
    int shift = 0;
    // This ends only because a zero mask has been turned away above.
    while (((mask >> shift) & 1) == 0) { ++shift; }
    const uint32_t max = mask >> shift;
    return ((uint32_t(c) * max + 127) / 255) << shift;
}

// StructureNotifyMask brings the map and unmap events behind _mapped_flag. PointerMotionMask
// reports motion with or without a button held, which translate_x_event then tells apart.
constexpr long EVENT_MASK =
    ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

}  // namespace

// The masks don't overlap, so the parts can be joined with OR. For a 5-6-5 visual, (255, 128, 0)
// gives 0xF800 | 0x0400 | 0 = 0xFC00.
uint32_t X11PixelFormat::convert(uint8_t r, uint8_t g, uint8_t b) const noexcept
{
    return scale_to_mask(r, red_mask) | scale_to_mask(g, green_mask) | scale_to_mask(b, blue_mask);
}

// When the answer is false, ev has not been touched.
bool translate_x_event(const XEvent& xev, unsigned long wm_delete, Event& ev)
{
    switch (xev.type)
    {
    case ButtonPress:
    case ButtonRelease:
        // Buttons 4 and up are the wheel's.
        if (xev.xbutton.button < Button1 || xev.xbutton.button > Button3) { return false; }
        ev.kind = (xev.type == ButtonPress) ? Event::MOUSE_DOWN : Event::MOUSE_UP;
        ev.x    = float(xev.xbutton.x);
        ev.y    = float(xev.xbutton.y);
        return true;
    case MotionNotify:
        // The state field holds the buttons down during the motion; any of the first three makes
        // it a drag.
        ev.kind = (xev.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) != 0
                      ? Event::MOUSE_DRAGGED
                      : Event::MOUSE_MOVED;
        ev.x    = float(xev.xmotion.x);
        ev.y    = float(xev.xmotion.y);
        return true;
    case ClientMessage:
        // A window manager protocol message carries the protocol's atom in its first long, so
        // other protocols fail this comparison and are dropped.
        if (xev.xclient.format == 32 && (unsigned long)(xev.xclient.data.l[0]) == wm_delete)
        {
            ev.kind = Event::COMMAND;
            return true;
        }
        return false;
    default: return false;
    }
}

X11Backend::X11Backend(const char* display_name)
{
    // An empty name is turned into null, because XOpenDisplay takes null to mean $DISPLAY.
    // _display_name keeps the resolved text for the message in create_window.
    const char* name_0 =
        (display_name != nullptr && display_name[0] != '\0') ? display_name : nullptr;
    const char* env_0 = std::getenv("DISPLAY");
    _display_name     = (name_0 != nullptr) ? name_0 : (env_0 != nullptr ? env_0 : "");
    // Nothing is logged here: the log's first line belongs to the start-up sequence.
    if (_display_name.empty()) { return; }
    _dpy = XOpenDisplay(name_0);
    if (_dpy == nullptr) { return; }

    // Installed only for the first connection. A second installation would save these handlers as
    // the previous ones, and forwarding a foreign connection's error would then call itself
    // without end.
    if (g_own_dpy_arr.empty())
    {
        g_prev_error_fct    = XSetErrorHandler(&handle_error);
        g_prev_io_error_fct = XSetIOErrorHandler(&handle_io_error);
    }
    g_own_dpy_arr.push_back(_dpy);
    // This handler belongs to the one connection, so the back end it belongs to can be passed
    // along as its user pointer.
    XSetIOErrorExitHandler(_dpy, &handle_io_error_exit, this);

    const int scr     = DefaultScreen(_dpy);
    Visual*   vis_ptr = DefaultVisual(_dpy, scr);
    if (vis_ptr->c_class == TrueColor)
    {
        _visual_ok_flag                  = true;
        _fmt.red_mask                    = uint32_t(vis_ptr->red_mask);
        _fmt.green_mask                  = uint32_t(vis_ptr->green_mask);
        _fmt.blue_mask                   = uint32_t(vis_ptr->blue_mask);
        int                  nbr_formats = 0;
        int                  bpp         = 0;
        XPixmapFormatValues* fmt_arr     = XListPixmapFormats(_dpy, &nbr_formats);
        for (int k = 0; k < nbr_formats; ++k)
        {
            // Depth and storage size differ: a visual of depth 24 commonly uses 32 bits for each
            // pixel, and it is the storage size that decides the buffer layout.
            if (fmt_arr[k].depth == DefaultDepth(_dpy, scr)) { bpp = fmt_arr[k].bits_per_pixel; }
        }
        if (fmt_arr != nullptr) { XFree(fmt_arr); }
        // A little-endian 32-bit pixel with these masks lies in memory as blue, green, red and a
        // spare byte, so put_image can write the bytes directly. Any other layout goes through
        // convert.
        _fmt.direct_flag = bpp == 32 && _fmt.red_mask == 0xFF0000 && _fmt.green_mask == 0x00FF00 &&
                           _fmt.blue_mask == 0x0000FF && ImageByteOrder(_dpy) == LSBFirst;
    }
    _wm_delete   = XInternAtom(_dpy, "WM_DELETE_WINDOW", False);
    _motif_hints = XInternAtom(_dpy, "_MOTIF_WM_HINTS", False);
    _net_active  = XInternAtom(_dpy, "_NET_ACTIVE_WINDOW", False);
    // Lets the dialogs watch the connection's descriptor while they wait, so the page behind them
    // is still repainted.
    _dialogs.set_wait_hook(ConnectionNumber(_dpy), [this] { drain_while_modal(); });
}

X11Backend::~X11Backend()
{
    // The hook holds this object and its descriptor, so it is taken out before the connection
    // closes.
    _dialogs.set_wait_hook(-1, {});
    if (_window_ptr != nullptr) { _window_ptr->_win = 0; }
    if (_dpy == nullptr) { return; }
    XCloseDisplay(_dpy);
    // The connection leaves the list only after it is closed, so an error reported during the
    // closing still counts as one of its own.
    g_own_dpy_arr.erase(std::remove(g_own_dpy_arr.begin(), g_own_dpy_arr.end(), _dpy),
                        g_own_dpy_arr.end());
    _dpy = nullptr;
    if (g_own_dpy_arr.empty())
    {
        XSetErrorHandler(g_prev_error_fct);
        XSetIOErrorHandler(g_prev_io_error_fct);
    }
}

int X11Backend::get_nbr_errors() noexcept { return g_nbr_errors.load(); }

bool X11Backend::make_display_text(const std::string& txt, std::string& display)
{
    display = to_display_text(txt);
    return true;
}

int X11Backend::show_alert(AlertKind kind, const std::string& message,
                           const std::string& informative, const std::vector<std::string>& buttons)
{
    // The dialog call blocks the loop, so pending drawing is done and flushed first.
    drain_while_modal();
    if (_dpy != nullptr && !_lost_flag) { XFlush(_dpy); }
    return _dialogs.show_alert(kind, message, informative, buttons);
}

bool X11Backend::choose_folder(const std::string& prompt, std::string& path)
{
    drain_while_modal();
    if (_dpy != nullptr && !_lost_flag) { XFlush(_dpy); }
    return _dialogs.choose_folder(prompt, path);
}

void X11Backend::bring_to_front()
{
    if (_window_ptr != nullptr) { _window_ptr->bring_to_front(); }
}

// Answers null and sets err on failure, or returns the window with err at 0. The window is not
// mapped yet; that is left to show_and_select.
std::unique_ptr<NativeWindow> X11Backend::create_window(int w, int h, WindowClass /*cls*/, int& err)
{
    if (_dpy == nullptr || _lost_flag)
    {
        LogManager::log("X11Backend::create_window : cannot open display '%s'",
                        _display_name.c_str());
        err = NO_DISPLAY_ERR;
        return nullptr;
    }
    if (!_visual_ok_flag)
    {
        LogManager::log("X11Backend::create_window : the screen's visual is not TrueColor");
        err = BAD_VISUAL_ERR;
        return nullptr;
    }
    if (w < 1 || h < 1)
    {
        err = CREATE_ERR;
        return nullptr;
    }
    const int            scr  = DefaultScreen(_dpy);
    XSetWindowAttributes attr = {};
    attr.background_pixel     = BlackPixel(_dpy, scr);
    attr.border_pixel         = 0;
    attr.event_mask           = EVENT_MASK;
    attr.colormap             = DefaultColormap(_dpy, scr);
    const int    nbr_errors   = get_nbr_errors();
    const Window win = XCreateWindow(_dpy, RootWindow(_dpy, scr), 0, 0, unsigned(w), unsigned(h), 0,
                                     DefaultDepth(_dpy, scr), InputOutput, DefaultVisual(_dpy, scr),
                                     CWBackPixel | CWBorderPixel | CWEventMask | CWColormap, &attr);
    // XCreateWindow only queues a request and hands out an id at once. The round trip makes the
    // server process it, so a refusal has reached handle_error before the counter is compared.
    XSync(_dpy, False);
    if (win == 0 || get_nbr_errors() != nbr_errors)
    {
        err = CREATE_ERR;
        return nullptr;
    }
    // No frame, title bar or borders: the pictures are the whole window.
    const long motif_arr[5] = {2 /* decorations field */, 0, 0 /* none */, 0, 0};
    // Format 32 data is passed to Xlib as an array of long, even where long has 64 bits, so the
    // element type of motif_arr must stay long.
    XChangeProperty(_dpy, win, Atom(_motif_hints), Atom(_motif_hints), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif_arr), 5);
    XSizeHints hints = {};
    // Equal minimum and maximum sizes tell the window manager that the window can't be resized,
    // which the fixed canvas and image rely on.
    hints.flags      = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    XSetWMNormalHints(_dpy, win, &hints);
    XStoreName(_dpy, win, "Installer");
    XClassHint class_hint = {};
    // XClassHint wants non-const char pointers, hence the local arrays. Xlib copies the text into
    // a property during the call, so they needn't outlive it.
    char       res_name[] = "installer";
    char       res_cls[]  = "Questrel3";
    class_hint.res_name   = res_name;
    class_hint.res_class  = res_cls;
    XSetClassHint(_dpy, win, &class_hint);
    // The window manager's close comes as a message, which the window swallows.
    Atom wm_delete = Atom(_wm_delete);
    XSetWMProtocols(_dpy, win, &wm_delete, 1);

    auto window = std::make_unique<X11Window>(*this, win, w, h);
    // A plain pointer without ownership: the caller owns the window, whose destructor clears this
    // again through forget_window.
    _window_ptr = window.get();
    err         = 0;
    return window;
}

void X11Backend::forget_window(X11Window* win_ptr) noexcept
{
    // The comparison matters when a newer window has been made: the end of an older one must not
    // clear the pointer to the newer.
    if (_window_ptr == win_ptr) { _window_ptr = nullptr; }
}

// _Exit runs no destructors and no atexit functions, so the ending hook, the X output and the
// stdio buffers are dealt with by hand before it.
void X11Backend::terminate(int status)
{
    run_ending_hook();
    if (_dpy != nullptr && !_lost_flag) { XFlush(_dpy); }
    std::fflush(nullptr);
    std::_Exit(status);
}

void X11Backend::drain_while_modal()
{
    if (_dpy == nullptr || _lost_flag) { return; }
    // What changed before the dialog came up is drawn now: the page behind an alert shows what
    // the alert is about.
    bool drawn_flag = false;
    if (_window_ptr != nullptr && _window_ptr->_dirty_flag)
    {
        _window_ptr->redraw();
        drawn_flag = true;
    }
    bool expose_flag = false;
    // Empties the queue without dispatching, so clicks are lost on purpose. Expose events are
    // gathered into a single repaint at the end.
    while (!_lost_flag && XPending(_dpy) > 0)
    {
        XEvent xev;
        XNextEvent(_dpy, &xev);
        if (xev.type == Expose) { expose_flag = true; }
        else if (xev.type == MapNotify && _window_ptr != nullptr)
        {
            // The event is consumed here, so the mapping must be noted or wait_mapped would go on
            // looking for it.
            _window_ptr->_mapped_flag = true;
        }
        // The user's clicks belong to the dialog: nothing reaches the window meanwhile.
    }
    // Sends the stored image again and doesn't call the control handler.
    if (expose_flag && !drawn_flag && _window_ptr != nullptr) { _window_ptr->repaint(); }
}

X11Window::X11Window(X11Backend& backend, unsigned long win, int w, int h)
    : _backend(backend), _win(win), _w(w), _h(h), _canvas(w, h)
{
}

X11Window::~X11Window()
{
    _backend.forget_window(this);
    Display* dpy = _backend.use_display();
    if (_img_ptr != nullptr)
    {
        _img_ptr->data = nullptr;  // ours, not Xlib's
        XDestroyImage(_img_ptr);
    }
    if (dpy == nullptr) { return; }
    if (_gc != nullptr) { XFreeGC(dpy, _gc); }
    if (_win != 0 && !_backend.is_lost())
    {
        XDestroyWindow(dpy, _win);
        XFlush(dpy);
    }
}

int X11Window::center()
{
    Display*   dpy   = _backend.use_display();
    const int  scr   = DefaultScreen(dpy);
    // On a screen 1920 wide, a window of 800 goes to x = 560. A window wider than the screen would
    // give a negative value, which becomes 0 so that its left edge stays visible.
    const int  x     = std::max(0, (DisplayWidth(dpy, scr) - _w) / 2);
    const int  y     = std::max(0, (DisplayHeight(dpy, scr) - _h) / 2);
    XSizeHints hints = {};
    // Setting the hints replaces the whole property, so the size limits from create_window are
    // repeated along with the position.
    hints.flags      = USPosition | PPosition | PMinSize | PMaxSize;
    hints.x          = x;
    hints.y          = y;
    hints.min_width = hints.max_width = _w;
    hints.min_height = hints.max_height = _h;
    XSetWMNormalHints(dpy, _win, &hints);
    XMoveWindow(dpy, _win, x, y);
    return 0;
}

int X11Window::create_root_view()
{
    Display*  dpy = _backend.use_display();
    const int scr = DefaultScreen(dpy);
    // With null data and a line length of 0, Xlib works out the line length itself, padded to 32
    // bits: 641 pixels of 16 bits take 1282 bytes and are padded to 1284. The buffer is then sized
    // from that result, not from the width.
    _img_ptr = XCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                            0, nullptr, unsigned(_w), unsigned(_h), 32, 0);
    if (_img_ptr == nullptr) { return X11Backend::CREATE_ERR; }
    _img_data.assign(size_t(_img_ptr->bytes_per_line) * size_t(_h), 0);
    _img_ptr->data = reinterpret_cast<char*>(_img_data.data());
    _gc            = XCreateGC(dpy, _win, 0, nullptr);
    return (_gc != nullptr) ? 0 : X11Backend::CREATE_ERR;
}

int X11Window::set_root_frame(int w, int h)
{
    // The canvas and image are made for one size, so this only confirms it and refuses any other.
    return (w == _w && h == _h) ? 0 : X11Backend::CREATE_ERR;
}

int X11Window::install_control_handler(WindowHandler& handler)
{
    _control_handler_ptr = &handler;
    return 0;
}

int X11Window::install_window_handler(WindowHandler& handler)
{
    _window_handler_ptr = &handler;
    return 0;
}

int X11Window::install_timer(double period)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(period > 0)) { return X11Backend::CREATE_ERR; }
    _period    = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    _next_tick = Clock::now();  // first after 0 s
    _timer_flag = true;
    return 0;
}

int X11Window::remove_control_handler()
{
    _control_handler_ptr = nullptr;
    return 0;
}

int X11Window::remove_window_handler()
{
    _window_handler_ptr = nullptr;
    return 0;
}

int X11Window::remove_timer()
{
    _timer_flag = false;
    return 0;
}

int X11Window::invalidate()
{
    // Only marks the picture as stale. Several calls within one pass of the loop lead to one
    // redraw.
    _dirty_flag = true;
    return 0;
}

// Mapping is asynchronous and may go through the window manager, so the wait stands between the
// map request and the attempt to take the focus. After a timeout the focus step still runs, but
// checks the state again.
void X11Window::show_and_select()
{
    if (_win == 0 || _backend.is_lost()) { return; }
    XMapRaised(_backend.use_display(), _win);
    wait_mapped(X11Backend::MAP_TIMEOUT_S);
    bring_to_front();
}

void X11Window::wait_mapped(double timeout_s)
{
    Display*   dpy = _backend.use_display();
    Window     win = _win;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(timeout_s));
    const auto is_map = [](Display*, XEvent* e, XPointer arg)
    { return Bool(e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(arg)); };
    XEvent xev;
    // Other events stay queued for the loop; only new data from the server is waited for.
    while (!_mapped_flag && !_backend.is_lost())
    {
        // Removes only the matching MapNotify and leaves everything before and after it in the
        // queue.
        if (XCheckIfEvent(dpy, &xev, is_map, reinterpret_cast<XPointer>(&win)) != False)
        {
            _mapped_flag = true;
            break;
        }
        // Measured against a fixed end time, so wake-ups for unrelated events don't lengthen the
        // total wait.
        const double left_s = std::chrono::duration<double>(end - Clock::now()).count();
        if (left_s <= 0)
        {
            LogManager::log("X11Window::wait_mapped : window not mapped yet, going on");
            return;
        }
        XFlush(dpy);
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        // An interrupted poll just goes round again; another failure ends the wait early, leaving
        // _mapped_flag false.
        if (::poll(&pfd, 1, int(std::ceil(left_s * 1000.0))) < 0 && errno != EINTR) { return; }
    }
}

void X11Window::bring_to_front()
{
    if (_win == 0 || _backend.is_lost()) { return; }
    Display*          dpy  = _backend.use_display();
    // Zeroed so that a failed query leaves map_state at IsUnmapped, and the focus is then not
    // asked for.
    XWindowAttributes attr = {};
    XGetWindowAttributes(dpy, _win, &attr);
    XRaiseWindow(dpy, _win);
    // A window manager activates through its own protocol; without one the focus is set here.
    XEvent ev               = {};
    ev.xclient.type         = ClientMessage;
    ev.xclient.window       = _win;
    ev.xclient.message_type = Atom(_backend._net_active);
    ev.xclient.format       = 32;
    ev.xclient.data.l[0]    = 1;  // from an application
    ev.xclient.data.l[1]    = CurrentTime;
    // The message names this window but goes to the root window with the substructure masks, which
    // is how a window manager gets to see such requests.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    // Only a viewable window can take the focus.
    if (attr.map_state == IsViewable) { XSetInputFocus(dpy, _win, RevertToParent, CurrentTime); }
    XFlush(dpy);
}

// Expose and map changes only set flags here; drawing waits until pump has emptied the queue, so a
// run of Expose events costs one redraw.
void X11Window::dispatch(XEvent& xev)
{
    if (xev.xany.window != _win) { return; }
    switch (xev.type)
    {
    case Expose: _dirty_flag = true; return;
    case MapNotify: _mapped_flag = true; return;
    case UnmapNotify: _mapped_flag = false; return;
    default: break;
    }
    Event ev;
    if (_window_handler_ptr != nullptr && translate_x_event(xev, _backend.get_wm_delete_atom(), ev))
    {
        _window_handler_ptr->on_event(ev);
    }
}

void X11Window::pump()
{
    // A quit served earlier is not this pass's.
    _quit_flag   = false;
    Display* dpy = _backend.use_display();
    if (dpy == nullptr || _backend.is_lost()) { return; }
    while (!_quit_flag && !_backend.is_lost() && XPending(dpy) > 0)
    {
        XEvent xev;
        XNextEvent(dpy, &xev);
        dispatch(xev);
    }
    // The handlers can call quit_loop from within an event or a tick, so the flag is tested again
    // after each stage and nothing more is called once it is set.
    if (_quit_flag || _backend.is_lost()) { return; }
    const Clock::time_point now = Clock::now();
    if (_timer_flag && now >= _next_tick)
    {
        // A late tick is not made up for with a burst.
        _next_tick += _period;
        // With a period of 20 ms and a tick due at 100, running at 110 sets the next one to 120
        // and keeps the rhythm. Running at 150 would leave 120 in the past, so the next one
        // becomes 170.
        if (_next_tick <= now) { _next_tick = now + _period; }
        if (_control_handler_ptr != nullptr) { _control_handler_ptr->on_tick(); }
    }
    if (_quit_flag || _backend.is_lost()) { return; }
    // Comes after the tick, so a change made in on_tick is drawn in the same pass.
    if (_dirty_flag) { redraw(); }
}

void X11Window::run_loop()
{
    _quit_flag   = false;
    Display* dpy = _backend.use_display();
    while (!_quit_flag)
    {
        if (dpy == nullptr || _backend.is_lost())
        {
            throw std::runtime_error("X11Window::run_loop : connection to the X server lost");
        }
        pump();
        // A lost connection goes back to the top of the loop, where it raises the exception; a
        // quit simply ends the loop.
        if (_quit_flag || _backend.is_lost()) { continue; }
        // XPending sends what is waiting and reads what came meanwhile.
        if (XPending(dpy) > 0 || _dirty_flag) { continue; }
        // Without a timer, poll waits until the server sends something.
        int timeout_ms = -1;
        if (_timer_flag)
        {
            const double left_s = std::chrono::duration<double>(_next_tick - Clock::now()).count();
            // Rounded up: with 16.2 ms left the wait is 17 ms. Rounding down would wake the loop
            // before the tick is due and make it spin. An overdue tick gives 0, which means no
            // waiting.
            timeout_ms          = std::max(0, int(std::ceil(left_s * 1000.0)));
        }
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        if (::poll(&pfd, 1, timeout_ms) < 0 && errno != EINTR)
        {
            throw std::runtime_error("X11Window::run_loop : poll failed");
        }
    }
}

void X11Window::redraw()
{
    // Cleared before drawing, so an invalidate made from within on_draw survives and brings
    // another redraw.
    _dirty_flag = false;
    _canvas.clear();
    if (_control_handler_ptr != nullptr) { _control_handler_ptr->on_draw(_canvas); }
    put_image();
    ++_nbr_redraws;
}

void X11Window::put_image()
{
    if (_img_ptr == nullptr) { return; }
    const X11PixelFormat& fmt = _backend.get_pixel_format();
    for (int y = 0; y < _h; ++y)
    {
        uint8_t* row_ptr = _img_data.data() + size_t(y) * size_t(_img_ptr->bytes_per_line);
        for (int x = 0; x < _w; ++x)
        {
            // Red sits in the top byte, then green and blue; the lowest byte is not used, as the
            // window is opaque.
            const uint32_t p = _canvas.get_pixel(x, y);
            const auto     r = uint8_t(p >> 24);
            const auto     g = uint8_t(p >> 16);
            const auto     b = uint8_t(p >> 8);
            if (fmt.direct_flag)
            {
                uint8_t* px_ptr = row_ptr + size_t(x) * 4;
                px_ptr[0]       = b;
                px_ptr[1]       = g;
                px_ptr[2]       = r;
                px_ptr[3]       = 0xFF;
            }
            else { XPutPixel(_img_ptr, x, y, fmt.convert(r, g, b)); }
        }
    }
    // Must be set before the call below, because repaint does nothing until a first picture is in
    // the image buffer.
    _drawn_flag = true;
    repaint();
}

void X11Window::repaint()
{
    Display* dpy = _backend.use_display();
    if (!_drawn_flag || _win == 0 || dpy == nullptr || _backend.is_lost()) { return; }
    XPutImage(dpy, _win, _gc, _img_ptr, 0, 0, 0, 0, unsigned(_w), unsigned(_h));
    XFlush(dpy);
}

}  // namespace installer::platform
