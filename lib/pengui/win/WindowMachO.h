#pragma once

#include "pengui/win/CursorManager.h"
#include "pengui/win/PlatformEvent.h"
#include "pengui/geom/RectCatManager.h"
#include "pengui/geom/RectRingMpsc.h"
#include "pengui/win/WindowInterface.h"

#include <cstdint>
#include <list>
#include <memory>

namespace pengui
{

class BackendInterface;
class ClearTimer;
class Invalidate;
class MenuMachO;
class MenuRequest;
class MouseDirectCapture;
class MouseDirectRelease;
class MouseRelease;
class RenderingBufferMachO;
class SetTimer;
class SurfaceInterface;
class TextInputRequest;
class TextInputStop;
class TextLineEditorMachO;

// The host's window that the plug-in draws in: where it lies on the screen. Given to open().
struct HostWindow
{
    Rect          global_bounds;  // the drawable area in screen coordinates
    unsigned long native_id = 0;  // the host's X11 window; 0: the plug-in opens a window of its own
};

// The plug-in window on a back end: routes the back end's events to the control tree, answers
// the controls' upward messages, draws the dirty rectangles tile by tile from the idle pass and
// on exposure, and runs the controls' timers. GUI thread only (the thread that built it), except
// Invalidate, which any thread may send.
class WindowMachO : public WindowInterface
{
public:
    // An event class and kind the host should pass to handle_event.
    struct EventTypeSpec
    {
        uint32_t ev_class;
        uint32_t kind;
    };
    static constexpr int NBR_EVENTS_COMPOSITED     = 11;
    static constexpr int NBR_EVENTS_NON_COMPOSITED = 13;
    static constexpr int RD_BUF_SIZE               = 256;
    // Seconds; SetTimer refuses shorter or non-finite periods.
    static constexpr double MIN_TIMER_PERIOD = 0.001;

    // Tests make timer removal throw to check the destructor's guard.
    using TimerRemovalHook = void (*)(int id);

    WindowMachO(const Coord2D& size, BackendInterface& backend);
    ~WindowMachO() override;

    const EventTypeSpec* get_handled_event_arr(int& nbr) const noexcept;
    // Nonzero when the event was consumed.
    int  handle_event(const PlatformEvent& ev);
    void idle();
    // Ticks every timer due at time_s: once each, then one period later.
    void fire_due_timers(double time_s);
    // The earliest time a timer falls due; a large value without timers.
    double get_next_timer_time() const noexcept;

    void                  set_offset(int x, int y) noexcept;
    void                  get_offset(int& x, int& y) const noexcept;
    RenderingBufferMachO* get_rd_ptr() const noexcept;
    HostWindow*           get_mac_window_ref() const noexcept { return _window_ref; }
    bool                  is_composited() const noexcept { return _composited_flag; }
    void                  set_current_text_line_editor(TextLineEditorMachO* editor_ptr) noexcept;
    TextLineEditorMachO*  get_current_text_line_editor() const noexcept { return _cur_editor_ptr; }
    Rect                  get_plugin_aera() const noexcept;
    BackendInterface&     use_backend() const noexcept { return _backend; }
    SurfaceInterface*     use_surface() const noexcept { return _surface_uptr.get(); }
    CursorManager&        use_cursor_manager() noexcept { return _cursor_mgr; }
    RectCatManager&       use_rect_mgr() noexcept { return _rect_mgr; }
    int get_nbr_queued_invalidations() const noexcept { return _inval_queue.get_nbr_waiting(); }
    int get_nbr_timer_records() const noexcept { return int(_timer_rec_list.size()); }
    static void set_timer_removal_hook(TimerRemovalHook hook_ptr) noexcept;

    void invalidate_all();
    void redraw();

    int send_message(MessageInterface& msg) override;
    int invalidate(const Invalidate& msg);
    int mouse_capture(const MouseCapture& msg);
    int mouse_release(const MouseRelease& msg);
    int mouse_direct_capture(const MouseDirectCapture& msg);
    int mouse_direct_release(const MouseDirectRelease& msg);
    int set_mac_timer(const SetTimer& msg);
    int clear_mac_timer(const ClearTimer& msg);
    int text_input_request(const TextInputRequest& msg);
    int text_input_stop(const TextInputStop& msg);
    int menu_request(const MenuRequest& msg);
    int handle_key(char c, unsigned long key_code, unsigned long modifiers);

protected:
    // parent_ptr is the HostWindow; without one nothing opens (-50).
    int  do_open(void* parent_ptr) override;
    int  do_close() override;
    void resize() override;

private:
    struct TimerRecord
    {
        WindowMachO* _window_ptr;
        int          _id;
        double       _period;    // seconds
        double       _next_due;  // time stamp of the next tick
    };

    int                      dispatch_keyboard(const PlatformEvent& ev);
    int                      dispatch_mouse(const PlatformEvent& ev);
    int                      dispatch_window_msg(const PlatformEvent& ev);
    void                     handle_update();
    // The drag's capturer hears of the loss, the cursor comes back.
    void lose_capture();
    void close_by_platform();
    // Timers and drawing while a modal loop holds the GUI thread; no events.
    void                     modal_idle();
    void                     handle_activate(bool flag);
    MessageHandlerInterface* prepare_mouse_msg(Coord2D& pos);
    void    handle_mouse(bool down_flag, float x, float y, int button, uint32_t modifiers,
                         bool dbl_flag);
    void    handle_mouse_move(float x, float y, bool drag_flag);
    void    handle_mouse_wheel_move(float x, float y, int axis, int delta, uint32_t modifiers);
    void    run_invalidate(Rect r);
    void    delayed_redraw();
    void    delayed_redraw_non_composited();
    void    tick(int id);
    Coord2D get_port_origin() const noexcept;
    static MouseMessage::AltKeys conv_modifiers(uint32_t modifiers) noexcept;

    RectCatManager                        _rect_mgr;
    CursorManager                         _cursor_mgr;
    std::list<TimerRecord>                _timer_rec_list;
    HostWindow*                           _window_ref      = nullptr;  // null while closed
    bool                                  _composited_flag = false;    // no compositing here
    TextLineEditorMachO*                  _cur_editor_ptr  = nullptr;  // not owned
    int                                   _offset_x        = 0;
    int                                   _offset_y        = 0;
    uint32_t                              _gui_thread_id;
    RectRingMpsc                          _inval_queue;
    BackendInterface&                     _backend;
    std::unique_ptr<SurfaceInterface>     _surface_uptr;  // the window's pixels on the back end
    std::unique_ptr<RenderingBufferMachO> _rd_buf_uptr;
    std::unique_ptr<TextLineEditorMachO>  _editor_uptr;
    std::unique_ptr<MenuMachO>            _menu_uptr;
    int                                   _modal_idle_id = 0;
};

}  // namespace pengui
