#pragma once

#include "Questrel3/Platform.h"
#include "Questrel3/RgbaCanvas.h"
#include "Questrel3/ZenityDialogs.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
struct _XImage;
struct _XGC;
union _XEvent;

namespace installer::platform
{

class X11Window;

// How the screen's visual stores a pixel, from its masks.
struct X11PixelFormat
{
    bool     direct_flag = false;  // 32-bit pixels, bytes blue, green, red in memory order
    uint32_t red_mask    = 0;
    uint32_t green_mask  = 0;
    uint32_t blue_mask   = 0;

    uint32_t convert(uint8_t r, uint8_t g, uint8_t b) const noexcept;
};

// One X event as the installer's window sees it; false for events that are none of its own
// (wheel buttons, other kinds). wm_delete is the window manager's close message, which becomes
// a command: the window swallows it, so the installer is left through its own buttons.
bool translate_x_event(const _XEvent& xev, unsigned long wm_delete, Event& ev);

// The back end for real use: the installer's window on an X11 display through libX11, alerts and
// the folder choice through zenity. The connection is opened at construction (a null or empty
// name: $DISPLAY, with $XAUTHORITY as privboot hands them over); without it, no window can be
// made and the installer stops through its fatal path. X errors are logged, never fatal; a lost
// connection ends the running event loop with an exception, so the start-up sequence ends in
// order. Main thread only.
//
// Window classes: both become a top-level window without decorations (Motif hints), centred on
// the screen, of a fixed size. The overlay class has no transparent form here: it is the same
// opaque window, and its "document group" is the normal stacking layer all top-level windows
// share, so it stays with the user's other windows rather than above them.
class X11Backend : public Backend
{
public:
    // The code create_window answers when there is no display.
    static constexpr int NO_DISPLAY_ERR = -1;
    // ... and when the screen cannot show the pictures (not TrueColor) or the window fails.
    static constexpr int BAD_VISUAL_ERR = -2;
    static constexpr int CREATE_ERR     = -3;
    // How long showing the window waits for the window manager to map it.
    static constexpr double MAP_TIMEOUT_S = 5.0;

    explicit X11Backend(const char* display_name = nullptr);
    ~X11Backend() override;
    X11Backend(const X11Backend&)            = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    bool is_connected() const noexcept { return _dpy != nullptr; }
    bool is_lost() const noexcept { return _lost_flag; }
    // The display asked for ($DISPLAY when none was given); empty when unset.
    const std::string& get_display_name() const noexcept { return _display_name; }

    bool make_display_text(const std::string& txt, std::string& display) override;
    int  show_alert(AlertKind kind, const std::string& message, const std::string& informative,
                    const std::vector<std::string>& buttons) override;
    bool choose_folder(const std::string& prompt, std::string& path) override;
    // Raises the window and gives it the focus.
    void                          bring_to_front() override;
    std::unique_ptr<NativeWindow> create_window(int w, int h, WindowClass cls, int& err) override;
    // Ends the process at once; what the server was sent is flushed first.
    void terminate(int status) override;

    ZenityDialogs&        use_dialogs() noexcept { return _dialogs; }
    _XDisplay*            use_display() const noexcept { return _dpy; }
    const X11PixelFormat& get_pixel_format() const noexcept { return _fmt; }
    unsigned long         get_wm_delete_atom() const noexcept { return _wm_delete; }
    // The window made last, while it lives.
    X11Window* use_window() const noexcept { return _window_ptr; }
    // X errors logged since the process started.
    static int get_nbr_errors() noexcept;

    // Called by the connection's error path and by the window.
    void mark_lost() noexcept { _lost_flag = true; }
    void forget_window(X11Window* win_ptr) noexcept;

private:
    // While a dialog is up: the window repaints what it showed and drops the user's input.
    void drain_while_modal();

    std::string    _display_name;
    _XDisplay*     _dpy            = nullptr;
    bool           _lost_flag      = false;
    bool           _visual_ok_flag = false;
    X11PixelFormat _fmt;
    unsigned long  _wm_delete   = 0;
    unsigned long  _motif_hints = 0;
    unsigned long  _net_active  = 0;
    X11Window*     _window_ptr  = nullptr;
    ZenityDialogs  _dialogs;
    friend class X11Window;
};

// The installer's window on the display: drawn by the handler into an RGBA canvas (the same
// code as the headless back end) and pushed to the server with XPutImage on expose and after
// invalidate; mouse events in window coordinates; a 60 Hz tick timed by poll on the connection.
class X11Window : public NativeWindow
{
public:
    X11Window(X11Backend& backend, unsigned long win, int w, int h);
    ~X11Window() override;

    int  set_activation_scope() override { return 0; }
    int  activate() override { return 0; }
    int  set_document_group() override { return 0; }
    int  center() override;
    int  create_root_view() override;
    int  set_root_frame(int w, int h) override;
    bool has_window_root() override { return _win != 0; }
    int  embed_root_view() override { return 0; }
    int  install_control_handler(WindowHandler& handler) override;
    int  install_window_handler(WindowHandler& handler) override;
    int  install_timer(double period) override;
    int  show_root_view() override { return 0; }
    void show_and_select() override;
    int  invalidate() override;
    void keep_picture() override { _dirty_flag = false; }
    int  remove_control_handler() override;
    int  remove_window_handler() override;
    int  remove_timer() override;
    // Events, ticks and redraws until quit_loop; throws std::runtime_error when the connection
    // is lost.
    void run_loop() override;
    void quit_loop() override { _quit_flag = true; }

    // One pass of the loop without waiting: the events read, a due tick, a pending redraw.
    void pump();
    // The whole canvas drawn again by the handler and sent to the window.
    void redraw();
    // The last drawing sent again (expose while a dialog is up).
    void repaint();
    // Focus and raise, once the window is viewable.
    void bring_to_front();

    unsigned long     get_window() const noexcept { return _win; }
    bool              is_mapped() const noexcept { return _mapped_flag; }
    bool              is_timer_running() const noexcept { return _timer_flag; }
    int               get_nbr_redraws() const noexcept { return _nbr_redraws; }
    const RgbaCanvas& get_canvas() const noexcept { return _canvas; }
    void              forget() noexcept { _win = 0; }

private:
    using Clock = std::chrono::steady_clock;

    void dispatch(_XEvent& xev);
    void wait_mapped(double timeout_s);
    void put_image();

    X11Backend&          _backend;
    unsigned long        _win;
    int                  _w;
    int                  _h;
    RgbaCanvas           _canvas;
    _XImage*             _img_ptr = nullptr;
    std::vector<uint8_t> _img_data;
    _XGC*                _gc                  = nullptr;
    WindowHandler*       _control_handler_ptr = nullptr;
    WindowHandler*       _window_handler_ptr  = nullptr;
    bool                 _timer_flag          = false;
    Clock::duration      _period{};
    Clock::time_point    _next_tick{};
    bool                 _dirty_flag  = false;
    bool                 _drawn_flag  = false;
    bool                 _quit_flag   = false;
    bool                 _mapped_flag = false;
    int                  _nbr_redraws = 0;
    friend class X11Backend;
};

}  // namespace installer::platform
