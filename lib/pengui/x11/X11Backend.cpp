/*
 * Shows windows on an X server through Xlib, turning X events into PlatformEvents and X errors
 * into log lines. Events read from the connection go through translate into one queue, each with
 * its window's id, and deliver or next_event takes them out. Xlib's error handlers are plain
 * functions, so a process-wide table leads them from a display to its back end while an
 * X11ErrorTrap has them installed. The handlers only take notes: a dead window waits in a list
 * until forget_dead_windows tells its surface, and a lost connection sets a flag that other
 * methods test before they send requests. A surface must register its window before events can
 * reach it, and unregister before it dies.
 */
#include "pengui/x11/X11Backend.h"

#include "pengui/win/WindowMachO.h"
#include "pengui/x11/X11MenuPresenter.h"
#include "pengui/x11/X11MsgBox.h"
#include "pengui/x11/X11Surface.h"
#include "sys/ModalIdle.h"
#include "sys/fnc.h"
#include "zel/zdbg/LogCall.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace pengui
{

namespace
{

using zel::zdbg::Debugger;
using zel::zdbg::log_write;

// Shared by all back ends of the process; errors passed on to a foreign handler are not counted.
std::atomic<int> nbr_errors{0};

// Used both to start a grab and to change its cursor, so that changing the cursor does not alter
// which events the grab reports.
constexpr long POINTER_MASK = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
constexpr long INPUT_MASK   = POINTER_MASK | ButtonMotionMask | KeyPressMask | KeyReleaseMask;

using ErrorFct   = int (*)(Display*, XErrorEvent*);
using IoErrorFct = int (*)(Display*);

// The back ends' connections: their errors are ours, the others' belong to whoever installed
// the handlers found.
constexpr int                                      MAX_DISPLAYS = 16;
// Slot k of both arrays belongs to one connection, and a null display marks the slot as free.
std::array<std::atomic<Display*>, MAX_DISPLAYS>    own_dpy_arr{};
std::array<std::atomic<X11Backend*>, MAX_DISPLAYS> own_backend_arr{};

// Number of traps alive. The two saved handlers below are meaningful only while it is above zero.
std::atomic<int>        trap_depth{0};
std::atomic<ErrorFct>   prev_error_fct{nullptr};
std::atomic<IoErrorFct> prev_io_error_fct{nullptr};

// The test for null matters because free slots hold null too: a null display would otherwise match
// one of them.
X11Backend* find_own(Display* dpy) noexcept
{
    for (int k = 0; k < MAX_DISPLAYS; ++k)
    {
        if (dpy != nullptr && own_dpy_arr[size_t(k)].load() == dpy)
        {
            return own_backend_arr[size_t(k)].load();
        }
    }
    return nullptr;
}

void add_own(Display* dpy, X11Backend* backend_ptr) noexcept
{
    for (int k = 0; k < MAX_DISPLAYS; ++k)
    {
        // Reset for each slot, because a failed exchange overwrites it with the display found
        // there.
        Display* expected = nullptr;
        if (own_dpy_arr[size_t(k)].compare_exchange_strong(expected, dpy))
        {
            own_backend_arr[size_t(k)].store(backend_ptr);
            return;
        }
    }
}

void remove_own(Display* dpy) noexcept
{
    for (int k = 0; k < MAX_DISPLAYS; ++k)
    {
        if (own_dpy_arr[size_t(k)].load() == dpy)
        {
            // The back end goes first: once the display is null the slot can be claimed again, and
            // a later store would wipe the new owner's pointer.
            own_backend_arr[size_t(k)].store(nullptr);
            own_dpy_arr[size_t(k)].store(nullptr);
        }
    }
}

// Xlib calls this from inside whichever call happens to read the error, often well after the
// request that caused it. It therefore logs what the error itself carries and leaves the reaction
// to report_error. Xlib ignores the value returned.
int handle_error(Display* dpy, XErrorEvent* err_ptr)
{
    if (find_own(dpy) == nullptr)
    {
        const ErrorFct prev = prev_error_fct.load();
        return (prev != nullptr) ? prev(dpy, err_ptr) : 0;
    }
    char txt[256] = {};
    XGetErrorText(dpy, err_ptr->error_code, txt, int(sizeof(txt)));
    ++nbr_errors;
    // The id is turned into hex text beforehand, so 4194305 is logged as 0x400001.
    char hex[32] = {};
    std::snprintf(hex, sizeof(hex), "%lx", err_ptr->resourceid);
    log_write(Debugger::Level_ERROR, "X11Backend: X error '%1%' (request %2%.%3%, resource 0x%4%)",
              static_cast<const char*>(txt), int(err_ptr->request_code), int(err_ptr->minor_code),
              static_cast<const char*>(hex));
    X11Backend::report_error(dpy, err_ptr->error_code, err_ptr->resourceid);
    return 0;
}

// Only logs the loss. After it returns, Xlib calls the exit handler set for that display in the
// constructor, and that one marks the back end as lost.
int handle_io_error(Display* dpy)
{
    if (find_own(dpy) == nullptr)
    {
        const IoErrorFct prev = prev_io_error_fct.load();
        return (prev != nullptr) ? prev(dpy) : 0;
    }
    log_write(Debugger::Level_ERROR, "X11Backend: connection to the X server lost");
    return 0;
}

// Returning keeps the host alive: Xlib's own handler would end the process.
void handle_io_error_exit(Display* /*dpy*/, void* user_ptr)
{
    static_cast<X11Backend*>(user_ptr)->mark_lost();
}

// Red, green and blue in bits 16-23, 8-15 and 0-7; stored least significant byte first, that is
// blue, green, red in memory.
bool is_standard_masks(const Visual& v) noexcept
{
    return v.red_mask == 0xFF0000 && v.green_mask == 0x00FF00 && v.blue_mask == 0x0000FF;
}

// Scales 0..255 to the width of the mask, rounding to nearest, and moves it into place. For mask
// 0xF800 the shift is 11 and max is 31, so c = 128 gives (3968 + 127) / 255 = 16 and the result
// 0x8000. The mask's bits must be contiguous. A zero mask returns early because the search for its
// lowest bit would never end.
uint32_t scale_to_mask(uint8_t c, uint32_t mask) noexcept
{
    if (mask == 0) { return 0; }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) { ++shift; }
    const uint32_t max = mask >> shift;
    return ((uint32_t(c) * max + 127) / 255) << shift;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Sync sync) noexcept : _sync(sync)
{
    // Only the outermost trap swaps the handlers. A nested one would find our own handlers and
    // save them as the previous ones, and foreign errors would then be passed round in a circle.
    if (trap_depth.fetch_add(1) == 0)
    {
        prev_error_fct.store(XSetErrorHandler(&handle_error));
        prev_io_error_fct.store(XSetIOErrorHandler(&handle_io_error));
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Runs before the depth is lowered, while our handlers are still in place to receive the late
    // errors. Only the outermost trap's own Sync value counts; that of nested traps has no effect.
    if (trap_depth.load() == 1 && _sync == Sync::YES)
    {
        // Only connections with requests the server has not answered yet cost a round trip.
        for (int k = 0; k < MAX_DISPLAYS; ++k)
        {
            // NextRequest - 1 is the last request issued. With 42 next and 41 processed nothing is
            // outstanding; with 40 processed, request 41 could still fail and the sync is needed.
            Display*    dpy         = own_dpy_arr[size_t(k)].load();
            X11Backend* backend_ptr = own_backend_arr[size_t(k)].load();
            if (dpy != nullptr && backend_ptr != nullptr && !backend_ptr->is_lost() &&
                NextRequest(dpy) - 1 > LastKnownRequestProcessed(dpy))
            {
                // False keeps the events that arrive meanwhile in Xlib's queue, where fetch_events
                // finds them.
                XSync(dpy, False);
            }
        }
    }
    if (trap_depth.fetch_sub(1) == 1)
    {
        XSetErrorHandler(prev_error_fct.exchange(nullptr));
        XSetIOErrorHandler(prev_io_error_fct.exchange(nullptr));
    }
}

// Each channel fills its own mask and the parts are joined. With masks 0xF800, 0x07E0 and 0x001F,
// pure red gives 0xF800 and white 0xFFFF. The masks stay zero on a screen that is not TrueColor,
// and every colour then gives 0.
uint32_t X11PixelFormat::convert(uint8_t r, uint8_t g, uint8_t b) const noexcept
{
    return scale_to_mask(r, red_mask) | scale_to_mask(g, green_mask) | scale_to_mask(b, blue_mask);
}

std::unique_ptr<X11Backend> X11Backend::open(const char* display_name)
{
    // Outlives the constructor's own trap, which only nests in it, so the handlers stay installed
    // until the new connection's requests are answered.
    const X11ErrorTrap trap;
    const char*        name =
        (display_name != nullptr && display_name[0] != '\0') ? display_name : nullptr;
    Display* dpy = XOpenDisplay(name);
    if (dpy == nullptr)
    {
        log_write(Debugger::Level_INFO, "X11Backend: cannot open display '%1%'",
                  (name != nullptr ? name : ""));
        return nullptr;
    }
    return std::unique_ptr<X11Backend>(new X11Backend(dpy));
}

// Takes over an open connection; the destructor closes it. The display is entered in the table
// before any request is made, since an error of an unknown display would be passed to the handlers
// found.
X11Backend::X11Backend(_XDisplay* dpy) : _dpy(dpy)
{
    add_own(_dpy, this);
    const X11ErrorTrap trap;
    XSetIOErrorExitHandler(_dpy, &handle_io_error_exit, this);
    _screen = DefaultScreen(_dpy);
    _root   = RootWindow(_dpy, _screen);

    Visual* vis_ptr = DefaultVisual(_dpy, _screen);
    _fmt.depth      = DefaultDepth(_dpy, _screen);
    // Pixels are computed from the colour masks, which works for TrueColor only. Otherwise
    // _visual_ok_flag stays false and create_surface answers null.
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
            // The depth counts the colour bits, not the storage: depth 24 is commonly kept in 32
            // bits. Such a screen with the standard masks and low byte first sets direct_flag; a
            // 16-bit one does not.
            if (fmt_arr[k].depth == _fmt.depth) { bpp = fmt_arr[k].bits_per_pixel; }
        }
        if (fmt_arr != nullptr) { XFree(fmt_arr); }
        _fmt.direct_flag =
            (bpp == 32 && is_standard_masks(*vis_ptr) && ImageByteOrder(_dpy) == LSBFirst);
    }
    else
    {
        log_write(Debugger::Level_ERROR,
                  "X11Backend: the screen's visual is not TrueColor (class %1%), windows cannot "
                  "be shown",
                  int(vis_ptr->c_class));
    }

    // Held keys send presses only, so a repeat can be told from a new press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(_dpy, True, &supported);

    // A single cleared bit serves as the cursor's shape and as its mask. A cleared mask bit paints
    // nothing, so the cursor is invisible. The bitmap can be freed as soon as the cursor has been
    // made from it.
    static const char no_bits[1] = {0};
    Pixmap            bitmap     = XCreateBitmapFromData(_dpy, _root, no_bits, 1, 1);
    XColor            black      = {};
    _blank_cursor                = XCreatePixmapCursor(_dpy, bitmap, bitmap, &black, &black, 0, 0);
    XFreePixmap(_dpy, bitmap);

    // False creates an atom the server does not know yet, so these do not depend on a window
    // manager having run before.
    _wm_protocols = XInternAtom(_dpy, "WM_PROTOCOLS", False);
    _wm_delete    = XInternAtom(_dpy, "WM_DELETE_WINDOW", False);

    // Made last because it is handed this back end, whose display, format and atoms are set by
    // now.
    _menu_uptr = std::make_unique<X11MenuPresenter>(*this);
    log_write(Debugger::Level_INFO, "X11Backend: display '%1%' opened", DisplayString(_dpy));
}

X11Backend::~X11Backend()
{
    const X11ErrorTrap trap;
    // The box and the menus were built on this back end, so they go while the connection is still
    // open.
    _msg_box_uptr.reset();
    _menu_uptr.reset();
    if (!_lost_flag)
    {
        if (_grab_flag) { XUngrabPointer(_dpy, CurrentTime); }
        if (_blank_cursor != 0) { XFreeCursor(_dpy, _blank_cursor); }
    }
    // Also on a dead connection, whose requests Xlib drops: this frees the display and its
    // socket.
    XCloseDisplay(_dpy);
    // Comes after the close, which still talks to the server: an error reported during it must be
    // recognised as ours.
    remove_own(_dpy);
}

// Runs inside the Xlib call that noticed the loss, so it touches memory only. The flag is never
// cleared: a lost back end stays lost, and its undelivered events are dropped.
void X11Backend::mark_lost() noexcept
{
    _lost_flag = true;
    _queue.clear();
}

int X11Backend::get_nbr_errors() noexcept { return nbr_errors.load(); }

// Acts only on a window that a surface has registered. For other resources, such as a former focus
// window that has gone, the log line is all that happens. Nothing may be thrown from here, as
// Xlib's C code is the caller.
void X11Backend::report_error(_XDisplay* dpy, int error_code, unsigned long resource_id) noexcept
{
    if (error_code != BadWindow && error_code != BadDrawable) { return; }
    X11Backend* backend_ptr = find_own(dpy);
    if (backend_ptr == nullptr || backend_ptr->_surface_map.count(resource_id) == 0) { return; }
    try
    {
        backend_ptr->_dead_win_arr.push_back(resource_id);
    }
    catch (...)
    {
        // Without memory the window stays known; its next error reports it again.
    }
}

void X11Backend::forget_dead_windows()
{
    while (!_dead_win_arr.empty())
    {
        // The id is copied and removed before the surface is called, and no iterator into the list
        // is held, so the list may change during the call, as it does in unregister_surface. An id
        // reported twice or no longer registered is simply skipped.
        const unsigned long win = _dead_win_arr.back();
        _dead_win_arr.pop_back();
        auto it = _surface_map.find(win);
        if (it != _surface_map.end()) { it->second->forget_window(); }
    }
}

// Climbs one parent at a time, with a round trip for each. If 30 lies in 20, 20 in 10 and 10 in
// the root, it queries 30, 20 and 10 and answers 10. The root itself has no parent, so it gives 0.
unsigned long X11Backend::find_top_level(unsigned long win) const
{
    if (_lost_flag) { return 0; }
    const X11ErrorTrap trap;
    Window             cur = win;
    // Deep enough for any toolkit's nesting; a cycle cannot happen but costs nothing to bound.
    for (int depth = 0; depth < 64 && cur != 0; ++depth)
    {
        Window       root_ret = 0, parent = 0;
        Window*      child_arr = nullptr;
        unsigned int nbr       = 0;
        if (XQueryTree(_dpy, cur, &root_ret, &parent, &child_arr, &nbr) == 0) { return 0; }
        // Xlib allocates the list of children although only the parent is wanted.
        if (child_arr != nullptr) { XFree(child_arr); }
        if (parent == root_ret) { return cur; }
        cur = parent;
    }
    return 0;
}

std::unique_ptr<SurfaceInterface> X11Backend::create_surface(const Coord2D& size)
{
    // Also null once the connection is lost, so callers have to test the result at any time.
    if (!_visual_ok_flag || _lost_flag) { return nullptr; }
    return std::make_unique<X11Surface>(*this, size);
}

MenuPresenterInterface& X11Backend::use_menu_presenter() { return *_menu_uptr; }

X11MsgBox& X11Backend::install_msg_box()
{
    // The box is made once and kept; a further call installs the same one again.
    if (_msg_box_uptr == nullptr) { _msg_box_uptr = std::make_unique<X11MsgBox>(*this); }
    _msg_box_uptr->install();
    return *_msg_box_uptr;
}

// Asks the server, a round trip, so the answer does not depend on which events have been read.
// Relative to the root window; a default Coord2D when the connection is lost.
Coord2D X11Backend::get_mouse_pos() const
{
    const X11ErrorTrap trap;
    if (_lost_flag) { return Coord2D(); }
    Window       root_ret  = 0;
    Window       child_ret = 0;
    int          rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(_dpy, _root, &root_ret, &child_ret, &rx, &ry, &wx, &wy, &mask);
    return Coord2D(rx, ry);
}

Coord2D X11Backend::get_screen_size() const
{
    // The size below comes from the data Xlib keeps for the connection, not from a request, so no
    // trap is needed.
    if (_lost_flag) { return Coord2D(); }
    return Coord2D(DisplayWidth(_dpy, _screen), DisplayHeight(_dpy, _screen));
}

void X11Backend::hide_cursor()
{
    const X11ErrorTrap trap;
    // Remembered even when nothing can be sent now: register_surface and grab_pointer read it for
    // windows and grabs that come later.
    _hidden_flag = true;
    if (_lost_flag) { return; }
    for (const auto& [win, surf_ptr] : _surface_map) { XDefineCursor(_dpy, win, _blank_cursor); }
    // A grab shows its own cursor wherever the pointer goes.
    if (_grab_flag) { XChangeActivePointerGrab(_dpy, POINTER_MASK, _blank_cursor, CurrentTime); }
    XFlush(_dpy);
}

void X11Backend::show_cursor()
{
    const X11ErrorTrap trap;
    _hidden_flag = false;
    if (_lost_flag) { return; }
    // Without a cursor of its own a window shows its parent's, so an embedded editor takes on the
    // host's.
    for (const auto& [win, surf_ptr] : _surface_map) { XUndefineCursor(_dpy, win); }
    if (_grab_flag) { XChangeActivePointerGrab(_dpy, POINTER_MASK, None, CurrentTime); }
    XFlush(_dpy);
}

void X11Backend::warp_cursor(const Coord2D& pos)
{
    const X11ErrorTrap trap;
    if (_lost_flag) { return; }
    // Must be read just before XWarpPointer, as it is the number that request will get. If that is
    // 500, a motion event with serial 499 is still the user's, while one with 500 or more was sent
    // after the server handled the warp; translate compares them.
    _warp_serial       = NextRequest(_dpy);
    _warp_pos          = pos;
    _warp_pending_flag = true;
    XWarpPointer(_dpy, None, _root, 0, 0, 0, 0, pos.x, pos.y);
    XFlush(_dpy);
}

void X11Backend::grab_pointer(bool flag)
{
    const X11ErrorTrap trap;
    if (_lost_flag) { return; }
    if (flag)
    {
        // The window grabbed is the one last clicked or set by set_active_window. Without a
        // registered one the call does nothing.
        if (_active_win == 0 || _surface_map.count(_active_win) == 0) { return; }
        // Taken before the request so that translate can tell crossings caused by an earlier grab
        // from the end of this one.
        _grab_serial = NextRequest(_dpy);
        // The first False sends all pointer events to the grabbing window, even over another
        // window of this connection, so a drag stays with the window it began in.
        const int ret =
            XGrabPointer(_dpy, _active_win, False, POINTER_MASK, GrabModeAsync, GrabModeAsync, None,
                         _hidden_flag ? _blank_cursor : None, CurrentTime);
        _grab_flag = (ret == GrabSuccess);
        _grab_win  = _active_win;
        if (!_grab_flag)
        {
            log_write(Debugger::Level_WARNING, "X11Backend: pointer grab refused (%1%)", ret);
        }
    }
    else if (_grab_flag)
    {
        XUngrabPointer(_dpy, CurrentTime);
        // Cleared at once, before the crossing events of this release are read; translate
        // therefore does not report a grab given up on purpose as lost. _grab_win keeps its old
        // value, which counts only while the flag is set.
        _grab_flag = false;
    }
    XFlush(_dpy);
}

void X11Backend::set_keyboard_focus(bool flag)
{
    const X11ErrorTrap trap;
    // Asking twice for the same state does nothing. A second request would otherwise overwrite
    // _prev_focus, and the earlier owner would be forgotten.
    if (_lost_flag || flag == _focus_flag) { return; }
    if (flag)
    {
        if (_active_win == 0 || _surface_map.count(_active_win) == 0) { return; }
        Window prev   = 0;
        int    revert = 0;
        XGetInputFocus(_dpy, &prev, &revert);
        // 0 means that there is nobody to give the focus back to, either because the window had it
        // already or because no window did.
        _prev_focus = (prev == _active_win) ? 0 : prev;
        XSetInputFocus(_dpy, _active_win, RevertToParent, CurrentTime);
        _focus_flag = true;
        _focus_win  = _active_win;
    }
    else
    {
        // The window that had it before; it may have gone since (the error is only logged).
        if (_prev_focus != 0) { XSetInputFocus(_dpy, _prev_focus, RevertToParent, CurrentTime); }
        _prev_focus = 0;
        _focus_flag = false;
    }
    XFlush(_dpy);
}

// The surface is not owned: it has to unregister before it is destroyed, or the map keeps a
// dangling pointer. A window made while the cursor is hidden gets the blank one here.
void X11Backend::register_surface(unsigned long win, X11Surface& surface)
{
    _surface_map[win] = &surface;
    if (_hidden_flag && !_lost_flag) { XDefineCursor(_dpy, win, _blank_cursor); }
}

// Removes every trace of the window, including its undelivered events, because the server may hand
// the same id to a later window.
void X11Backend::unregister_surface(unsigned long win) noexcept
{
    _surface_map.erase(win);
    std::erase_if(_queue, [win](const Queued& q) { return q.win == win; });
    if (_active_win == win) { _active_win = 0; }
    if (_main_win == win) { _main_win = 0; }
    std::erase(_dead_win_arr, win);
    // The pointer and keyboard come back when their window goes.
    if (_grab_flag && _grab_win == win)
    {
        if (!_lost_flag) { XUngrabPointer(_dpy, CurrentTime); }
        _grab_flag = false;
    }
    // No request is needed: the focus was taken with RevertToParent, so the server passes it on
    // when the window goes.
    if (_focus_flag && _focus_win == win)
    {
        _focus_flag = false;
        _prev_focus = 0;
    }
}

void X11Backend::fetch_events()
{
    const X11ErrorTrap trap;
    // XPending also sends waiting output and may itself discover a lost connection, so the flag is
    // tested again on each turn. With at least one event pending, XNextEvent does not block.
    while (!_lost_flag && XPending(_dpy) > 0)
    {
        XEvent xev;
        XNextEvent(_dpy, &xev);
        translate(xev);
    }
    // Follows the reading, so that windows found dead through an error or a DestroyNotify in this
    // pass are dealt with at once.
    forget_dead_windows();
}

bool X11Backend::wait_connection(double timeout_s)
{
    const X11ErrorTrap trap;
    if (_lost_flag) { return false; }
    // Needed before poll: events that Xlib has already read no longer make the socket readable,
    // and the poll would sleep on them. It also sends the requests whose answers are awaited.
    if (XPending(_dpy) > 0) { return true; }
    pollfd pfd{ConnectionNumber(_dpy), POLLIN, 0};
    int    timeout_ms = -1;
    // Rounded up, so that 0.0004 s waits 1 ms instead of 0 and the caller does not spin until its
    // time comes. A negative time becomes 0 and returns at once. From 3600 s up the wait has no
    // limit, which also keeps huge values out of the conversion to int.
    if (timeout_s < 3600.0) { timeout_ms = int(std::ceil(std::max(timeout_s, 0.0) * 1000.0)); }
    int ret = 0;
    do {
        ret = poll(&pfd, 1, timeout_ms);
    } while (ret < 0 && errno == EINTR);
    // A closed connection counts as well, since poll reports a hang-up; the next read then finds
    // the loss.
    return ret > 0;
}

// time_s is a moment on the clock of sys::get_time_stamp, not a duration; one already past does
// not sleep. Translated events still in the queue also prevent the sleep, as the socket would not
// announce them again.
void X11Backend::wait_event_until(double time_s)
{
    if (_lost_flag || !_queue.empty()) { return; }
    wait_connection(time_s - sys::get_time_stamp());
}

void X11Backend::flush()
{
    if (_lost_flag) { return; }
    const X11ErrorTrap trap;
    XFlush(_dpy);
}

// Hands out the oldest event whatever window it belongs to, and leaves ev untouched when there is
// none. Unlike deliver, it does not update the window's position.
bool X11Backend::next_event(PlatformEvent& ev)
{
    if (_queue.empty()) { fetch_events(); }
    if (_queue.empty()) { return false; }
    ev = _queue.front().ev;
    _queue.pop_front();
    return true;
}

// Queues at most one event for each X event: a case that breaks reaches the push at the end, one
// that returns drops the event. Events of windows that no surface has registered are dropped
// first.
void X11Backend::translate(XEvent& xev)
{
    const Window win = xev.xany.window;
    auto         it  = _surface_map.find(win);
    if (it == _surface_map.end()) { return; }

    Queued         q{win, PlatformEvent{}, 0, 0, false};
    PlatformEvent& ev = q.ev;
    switch (xev.type)
    {
    case Expose:
        // The last of a series stands for all of them.
        if (xev.xexpose.count != 0) { return; }
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_DRAW_CONTENT;
        break;
    case MapNotify:
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_SHOWN;
        break;
    case UnmapNotify:
    case LeaveNotify:
        // An unmapped or hidden window loses the grab of its drag: the drag ends without its
        // release, so the window is told.
        if (xev.type == LeaveNotify &&
            (xev.xcrossing.mode != NotifyUngrab || xev.xany.serial < _grab_serial))
        {
            // Leaves without a grab's end do not matter here, nor do those of an older grab: if
            // the current grab was request 300, a leave with serial 299 belongs to the one before.
            return;
        }
        if (!_grab_flag || win != _grab_win) { return; }
        _grab_flag  = false;
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_GRAB_LOST;
        break;
    case DestroyNotify:
        // Destroyed by someone else (the host's window went first, taking its children).
        if (xev.xdestroywindow.window == win) { _dead_win_arr.push_back(win); }
        // Nothing is queued: deliver sends WINDOW_CLOSED itself once the surface is gone.
        return;
    case ClientMessage:
        if (xev.xclient.message_type != _wm_protocols || xev.xclient.format != 32 ||
            (unsigned long)(xev.xclient.data.l[0]) != _wm_delete)
        {
            return;
        }
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_CLOSED;
        break;
    case ConfigureNotify:
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_BOUNDS_CHANGED;
        break;
    case FocusIn:
    case FocusOut:
        // Grabs move the focus only for a moment.
        if (xev.xfocus.mode == NotifyGrab || xev.xfocus.mode == NotifyUngrab) { return; }
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = (xev.type == FocusIn) ? PlatformEvent::WINDOW_ACTIVATED
                                            : PlatformEvent::WINDOW_DEACTIVATED;
        break;
    case ButtonPress:
    case ButtonRelease:
    {
        const XButtonEvent& b = xev.xbutton;
        // Asked before anything else, so that a dropped click neither changes the active window
        // nor counts towards a double click.
        if (!keeps_button(b.button, xev.type == ButtonPress)) { return; }
        // grab_pointer and set_keyboard_focus act on this window.
        _active_win           = win;
        ev.ev_class           = PlatformEvent::CLASS_MOUSE;
        ev.x                  = float(b.x_root);
        ev.y                  = float(b.y_root);
        ev.modifiers          = x11::map_modifiers(b.state);
        if (x11::map_wheel(b.button, ev.wheel_axis, ev.wheel_delta))
        {
            // X sends a wheel step as a press and a release of a button; counting both would
            // scroll twice.
            if (xev.type == ButtonRelease) { return; }
            ev.kind = PlatformEvent::MOUSE_WHEEL;
        }
        else
        {
            ev.button = x11::map_button(b.button);
            if (ev.button == 0) { return; }
            if (xev.type == ButtonPress)
            {
                ev.kind        = PlatformEvent::MOUSE_DOWN;
                ev.click_count = _click_counter.press(b.button, b.time, b.x_root, b.y_root);
            }
            else { ev.kind = PlatformEvent::MOUSE_UP; }
        }
        // Position on the screen minus position in the window gives the window's corner: 740 - 40
        // = 700. deliver uses it to correct the window's bounds.
        q.org_x    = b.x_root - b.x;
        q.org_y    = b.y_root - b.y;
        q.org_flag = true;
        break;
    }
    case MotionNotify:
    {
        const XMotionEvent& m = xev.xmotion;
        // Stands before the modal loop test so that the warp's own motion ends the wait even while
        // a loop runs. The first motion after the warp clears the flag in any case, but is dropped
        // only when it is exactly at the destination; anything else is the user's.
        if (_warp_pending_flag && xev.xany.serial >= _warp_serial)
        {
            _warp_pending_flag = false;
            if (m.x_root == _warp_pos.x && m.y_root == _warp_pos.y) { return; }
        }
        if (sys::is_modal_loop_running()) { return; }
        ev.ev_class = PlatformEvent::CLASS_MOUSE;
        ev.kind =
            x11::is_dragging(m.state) ? PlatformEvent::MOUSE_DRAGGED : PlatformEvent::MOUSE_MOVED;
        ev.x         = float(m.x_root);
        ev.y         = float(m.y_root);
        ev.modifiers = x11::map_modifiers(m.state);
        q.org_x      = m.x_root - m.x;
        q.org_y      = m.y_root - m.y;
        q.org_flag   = true;
        break;
    }
    case KeyPress:
    {
        if (sys::is_modal_loop_running()) { return; }
        char       typed[8]    = {};
        KeySym     sym         = NoSymbol;
        const int  len         = XLookupString(&xev.xkey, typed, int(sizeof(typed)), &sym, nullptr);
        const char c           = x11::map_key(sym, typed, len);
        // The insertion fails when the key is already held. Three presses of code 38 without a
        // release give one RAW_KEY_DOWN and two RAW_KEY_REPEAT. Keys that map to no character are
        // recorded too.
        const bool repeat_flag = !_key_down_set.insert(xev.xkey.keycode).second;
        if (c == 0) { return; }
        ev.ev_class  = PlatformEvent::CLASS_KEYBOARD;
        ev.kind      = repeat_flag ? PlatformEvent::RAW_KEY_REPEAT : PlatformEvent::RAW_KEY_DOWN;
        ev.character = c;
        ev.key_code  = xev.xkey.keycode;
        ev.modifiers = x11::map_modifiers(xev.xkey.state);
        break;
    }
    // Releases are not passed on. They are noted even during a modal loop, or the key's next press
    // would be taken for a repeat.
    case KeyRelease: _key_down_set.erase(xev.xkey.keycode); return;
    default: return;
    }
    _queue.push_back(q);
}

// Remembers dropped presses as bits. A press of button 1 during a modal loop sets bit value 2 and
// is dropped; its release finds the bit, clears it and is dropped too, even if the loop has ended
// by then.
bool X11Backend::keeps_button(unsigned button, bool press_flag) noexcept
{
    const unsigned bit = (button < 32) ? (1u << button) : 0u;
    if (press_flag)
    {
        if (sys::is_modal_loop_running())
        {
            _dropped_press_mask |= bit;
            return false;
        }
        // Clears a bit left by a dropped press whose release never arrived; otherwise the release
        // of this press would be swallowed.
        _dropped_press_mask &= ~bit;
        return true;
    }
    const bool dropped_flag = (_dropped_press_mask & bit) != 0;
    _dropped_press_mask &= ~bit;
    return !dropped_flag;
}

void X11Backend::deliver_events(WindowMachO& window) { deliver(window, false); }

void X11Backend::deliver_drawing(WindowMachO& window) { deliver(window, true); }

namespace
{

// A window just shown or resized needs painting as much as an exposed one, so those events pass
// during a drawing-only delivery.
bool asks_for_drawing(const PlatformEvent& ev) noexcept
{
    return ev.ev_class == PlatformEvent::CLASS_WINDOW &&
           (ev.kind == PlatformEvent::WINDOW_DRAW_CONTENT ||
            ev.kind == PlatformEvent::WINDOW_SHOWN ||
            ev.kind == PlatformEvent::WINDOW_BOUNDS_CHANGED);
}

}  // namespace

// Reads the connection, reports a destroyed window, then hands over this window's queued events.
// With drawing_only_flag it takes less from the connection and leaves events that do not ask for
// drawing in the queue.
void X11Backend::deliver(WindowMachO& window, bool drawing_only_flag)
{
    const X11ErrorTrap trap;
    if (_lost_flag) { return; }
    auto* surf_ptr = dynamic_cast<X11Surface*>(window.use_surface());
    if (drawing_only_flag)
    {
        // The modal loop reads the connection for its own windows: only this window's
        // exposures are taken from it, and the user's input to it, which the loop drops; the
        // rest is the loop's. A window the loop saw destroyed is drawn no more; it is told after
        // the loop.
        forget_dead_windows();
        if (surf_ptr == nullptr || surf_ptr->is_gone()) { return; }
        // XCheckWindowEvent removes only events that match the mask. Input taken during a modal
        // loop still goes through translate, which drops new presses and keys but keeps the
        // release that ends an earlier drag.
        const long mask = ExposureMask | (sys::is_modal_loop_running() ? INPUT_MASK : 0L);
        XEvent     xev;
        while (!_lost_flag && XCheckWindowEvent(_dpy, surf_ptr->get_window(), mask, &xev) != 0)
        {
            translate(xev);
        }
    }
    else { fetch_events(); }
    // A DestroyNotify leaves no event in the queue, so the close is made up here and given to the
    // window directly.
    if (surf_ptr != nullptr && surf_ptr->is_gone())
    {
        PlatformEvent ev;
        ev.ev_class = PlatformEvent::CLASS_WINDOW;
        ev.kind     = PlatformEvent::WINDOW_CLOSED;
        window.handle_event(ev);
        return;
    }
    const unsigned long win = (surf_ptr != nullptr) ? surf_ptr->get_window() : 0;
    if (win == 0) { return; }
    // Events of this window in order; the others stay queued. A handler may run a modal loop
    // that queues more: they are taken in the same pass.
    std::deque<Queued> kept;
    while (!_queue.empty())
    {
        // Copied and removed before the handler runs, since the handler may change the queue.
        const Queued q = _queue.front();
        _queue.pop_front();
        if (q.win != win || (drawing_only_flag && !asks_for_drawing(q.ev)))
        {
            kept.push_back(q);
            continue;
        }
        HostWindow* host_ptr = window.get_mac_window_ref();
        if (host_ptr == nullptr) { continue; }  // closed meanwhile
        if (q.org_flag)
        {
            // The host may have moved the window: its place follows the pointer events.
            Rect&     b  = host_ptr->global_bounds;
            // Shifts both corners alike, so the size is kept. Bounds (100, 100, 500, 400) with an
            // event origin of (120, 90) give dx = 20 and dy = -10, hence (120, 90, 520, 390).
            const int dx = q.org_x - b.x1;
            const int dy = q.org_y - b.y1;
            b            = Rect(b.x1 + dx, b.y1 + dy, b.x2 + dx, b.y2 + dy);
        }
        window.handle_event(q.ev);
        ++_nbr_delivered;
    }
    // The loop ended with an empty queue, so appending puts the kept events back in their original
    // order.
    for (Queued& q : kept) { _queue.push_back(q); }
}

int X11Backend::pump(WindowMachO& window)
{
    // Spans the whole turn: the traps inside only nest, and the wait for the server's answers
    // happens once at the end instead of after each call.
    const X11ErrorTrap trap;
    if (_lost_flag) { return 0; }
    // The answer is a difference of the running count, so events delivered from within the idle
    // pass are included: 7 before and 10 after gives 3.
    const int before = _nbr_delivered;
    deliver_events(window);
    window.fire_due_timers(sys::get_time_stamp());
    window.idle();
    flush();
    return _nbr_delivered - before;
}

}  // namespace pengui
