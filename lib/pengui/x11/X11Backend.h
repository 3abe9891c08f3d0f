#pragma once

#include "pengui/win/BackendInterface.h"
#include "pengui/win/PlatformEvent.h"
#include "pengui/x11/X11Event.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace pengui
{

class WindowMachO;
class X11MenuPresenter;
class X11MsgBox;
class X11Surface;

// Xlib's error handlers are the process's: the back end's own are installed only around its
// calls that talk to the server, and the ones found there come back afterwards. Meanwhile
// errors of connections that are not a back end's go to the handlers found. The outermost trap
// waits for the server to answer the back ends' requests before it restores the handlers, so
// that no error of theirs is left for the process's handlers; a trap made without that wait
// leaves it to the next one. Nests; GUI thread.
class X11ErrorTrap
{
public:
    enum class Sync
    {
        YES,
        LATER
    };

    explicit X11ErrorTrap(Sync sync = Sync::YES) noexcept;
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&)            = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

private:
    Sync _sync;
};

// How the screen's visual stores a pixel, taken from its masks.
struct X11PixelFormat
{
    bool     direct_flag = false;  // 32-bit pixels, blue, green, red bytes in memory order
    int      depth       = 0;
    uint32_t red_mask    = 0;
    uint32_t green_mask  = 0;
    uint32_t blue_mask   = 0;

    // The visual's pixel value of an 8-bit colour.
    uint32_t convert(uint8_t r, uint8_t g, uint8_t b) const noexcept;
};

// The back end for real use: windows on an X11 display through libX11. It starts no thread and
// must be called from the GUI thread only; other threads reach a window through its
// invalidation ring. Events are read without blocking by pump; wait_event_until sleeps on the
// connection. An X error is logged and never ends the process; a lost connection turns every
// call into nothing.
class X11Backend : public BackendInterface
{
public:
    // Null when the display cannot be opened (logged). Null or empty: $DISPLAY.
    static std::unique_ptr<X11Backend> open(const char* display_name = nullptr);
    ~X11Backend() override;

    // Null, logged, when the screen's visual is not TrueColor.
    std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) override;
    MenuPresenterInterface&           use_menu_presenter() override;
    X11MenuPresenter&                 use_x11_menu_presenter() noexcept { return *_menu_uptr; }
    // Gives every following message box a window on this display, for as long as the back end
    // lives (it uninstalls the box before closing the connection).
    X11MsgBox& install_msg_box();
    X11MsgBox* use_msg_box() const noexcept { return _msg_box_uptr.get(); }

    Coord2D get_mouse_pos() const override;
    Coord2D get_screen_size() const override;
    void    hide_cursor() override;
    void    show_cursor() override;
    void    warp_cursor(const Coord2D& pos) override;
    void    grab_pointer(bool flag) override;
    void    set_keyboard_focus(bool flag) override;
    bool    next_event(PlatformEvent& ev) override;
    void    wait_event_until(double time_s) override;

    // Every waiting event of the window's surface to the window, without blocking; events of
    // other windows wait for their own. Called by the window's idle pass.
    void deliver_events(WindowMachO& window) override;
    void deliver_drawing(WindowMachO& window) override;
    void flush_output() override { flush(); }
    // One turn of the event loop without waiting: the window's events, the timers due, then the
    // window's idle pass, which sends the drawing to the server. Answers the number of events
    // delivered.
    int pump(WindowMachO& window);
    // Reads what the server sent, without waiting.
    void fetch_events();
    // Waits at most timeout_s for the server to send something; true when something came.
    bool wait_connection(double timeout_s);
    void flush();

    _XDisplay*            use_display() const noexcept { return _dpy; }
    unsigned long         get_root() const noexcept { return _root; }
    const X11PixelFormat& get_pixel_format() const noexcept { return _fmt; }
    bool                  can_show() const noexcept { return _visual_ok_flag; }
    bool                  is_lost() const noexcept { return _lost_flag; }
    bool                  is_cursor_hidden() const noexcept { return _hidden_flag; }
    bool                  is_pointer_grabbed() const noexcept { return _grab_flag; }
    // X errors logged by the process since it started.
    static int get_nbr_errors() noexcept;

    // Surfaces announce their windows so that events find them.
    void register_surface(unsigned long win, X11Surface& surface);
    void unregister_surface(unsigned long win) noexcept;
    void set_active_window(unsigned long win) noexcept { _active_win = win; }
    // An event read by someone else (a menu's loop): queued for its window when it has one.
    void translate(_XEvent& xev);
    // Called by the connection's error path: the server is gone.
    void mark_lost() noexcept;
    // Called by the error handler (no requests allowed there): a bad window or drawable of the
    // connection; a surface showing it forgets it at the next reading of events.
    static void report_error(_XDisplay* dpy, int error_code, unsigned long resource_id) noexcept;
    // Surfaces that have forgotten a destroyed window are told so by the next fetch_events.
    void forget_dead_windows();

    // The window manager's close request and what it is announced with.
    unsigned long get_wm_protocols_atom() const noexcept { return _wm_protocols; }
    unsigned long get_wm_delete_atom() const noexcept { return _wm_delete; }
    // The editor's window, or the host's window the editor is in: what boxes are transient for.
    // 0 when none is open.
    void          set_main_window(unsigned long win) noexcept { _main_win = win; }
    unsigned long get_main_window() const noexcept { return _main_win; }
    // The top-level window (a child of the root) that holds win; 0 when it cannot be found.
    unsigned long find_top_level(unsigned long win) const;

private:
    struct Queued
    {
        unsigned long win;
        PlatformEvent ev;
        int           org_x;  // the window's top-left corner on the screen, for pointer events
        int           org_y;
        bool          org_flag;
    };

    X11Backend(_XDisplay* dpy);
    void deliver(WindowMachO& window, bool drawing_only_flag);
    // Whether a button event goes to its window: presses made while a modal loop runs are
    // dropped, and so are their releases; a release whose press came before the loop still
    // ends its drag.
    bool keeps_button(unsigned button, bool press_flag) noexcept;

    _XDisplay*     _dpy    = nullptr;
    int            _screen = 0;
    unsigned long  _root   = 0;
    X11PixelFormat _fmt;
    bool           _visual_ok_flag = false;
    bool           _lost_flag      = false;
    unsigned long  _blank_cursor   = 0;
    bool           _hidden_flag    = false;
    bool           _grab_flag      = false;
    unsigned long  _active_win     = 0;
    unsigned long  _main_win       = 0;
    unsigned long  _wm_protocols   = 0;
    unsigned long  _wm_delete      = 0;
    unsigned long  _grab_serial    = 0;  // the grab's request: older crossings are not its end
    unsigned long  _prev_focus     = 0;
    bool           _focus_flag     = false;
    // Where the grab and the focus were taken: another window going leaves them alone.
    unsigned long _grab_win  = 0;
    unsigned long _focus_win = 0;

    // The pointer's own move to a warp's destination is not the user's.
    bool          _warp_pending_flag = false;
    unsigned long _warp_serial       = 0;
    Coord2D       _warp_pos;

    std::map<unsigned long, X11Surface*> _surface_map;  // not owned
    std::deque<Queued>                   _queue;
    std::vector<unsigned long>           _dead_win_arr;  // reported, not forgotten yet
    std::set<unsigned>                   _key_down_set;  // key codes held, to tell repeats
    unsigned                             _dropped_press_mask = 0;  // 1 << X button
    x11::ClickCounter                    _click_counter;
    std::unique_ptr<X11MenuPresenter>    _menu_uptr;
    std::unique_ptr<X11MsgBox>           _msg_box_uptr;
    int                                  _nbr_delivered = 0;
};

}  // namespace pengui
