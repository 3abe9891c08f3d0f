/*
 * Routes platform events to the control tree, and collects dirty rectangles and timers for the
 * idle passes. A window opens with do_open(), which stores the host window pointer; that pointer
 * being null means closed, and most entry points test it first. Input goes down through
 * handle_event() to the text editor if one is current, otherwise to the mouse capturer or the root
 * control group. Requests come up through send_message(), which picks a handler by message type.
 * Invalidated zones gather in _rect_mgr, directly on the GUI thread or through _inval_queue from
 * other threads, until a redraw lends the surface to the rendering buffer and draws them.
 */
#include "pengui/win/WindowMachO.h"

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/menu/MenuMachO.h"
#include "pengui/menu/MenuRequest.h"
#include "pengui/menu/TextLineEditorMachO.h"
#include "pengui/win/BackendInterface.h"
#include "pengui/win/CtrlGroupNodeInterface.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/win/SurfaceInterface.h"
#include "pengui/win/TimerMessage.h"
#include "sys/ModalIdle.h"
#include "sys/fnc.h"
#include "zel/sys/ThreadMgr.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace pengui
{

namespace
{

using zel::zdbg::Debugger;
using zel::zdbg::log_write;

// A click is withheld from the controls when all three modifiers are held together; one or two of
// them still let it through.
constexpr uint32_t MOD_HOST_CLICK = PlatformEvent::MOD_COMMAND | PlatformEvent::MOD_OPTION |
                                    PlatformEvent::MOD_CONTROL;  // left to the host
constexpr int PARAM_ERR = -50;

// The array size comes from the header constant, so that constant must change with the list: a
// missing entry would be filled with zeros without an error, while an extra one fails to compile.
const WindowMachO::EventTypeSpec composited_event_arr[WindowMachO::NBR_EVENTS_COMPOSITED] = {
    {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN},
    {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_UP},
    {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_MOVED},
    {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DRAGGED},
    {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_WHEEL},
    {PlatformEvent::CLASS_TEXT, PlatformEvent::TEXT_UNICODE_FOR_KEY},
    {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_DRAW_CONTENT},
    {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_BOUNDS_CHANGED},
    {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_ACTIVATED},
    {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_DEACTIVATED},
    {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_SHOWN},
};

// Unlike the composited list, this one also asks for raw key down and repeat, the two kinds that
// dispatch_keyboard() accepts.
const WindowMachO::EventTypeSpec non_composited_event_arr[WindowMachO::NBR_EVENTS_NON_COMPOSITED] =
    {
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DOWN},
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_UP},
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_MOVED},
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_DRAGGED},
        {PlatformEvent::CLASS_MOUSE, PlatformEvent::MOUSE_WHEEL},
        {PlatformEvent::CLASS_KEYBOARD, PlatformEvent::RAW_KEY_DOWN},
        {PlatformEvent::CLASS_KEYBOARD, PlatformEvent::RAW_KEY_REPEAT},
        {PlatformEvent::CLASS_TEXT, PlatformEvent::TEXT_UNICODE_FOR_KEY},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_DRAW_CONTENT},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_BOUNDS_CHANGED},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_ACTIVATED},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_DEACTIVATED},
        {PlatformEvent::CLASS_WINDOW, PlatformEvent::WINDOW_SHOWN},
};

// Shared by all windows of the process, and atomic so that it can be replaced while another thread
// reads it.
std::atomic<WindowMachO::TimerRemovalHook> timer_removal_hook{nullptr};

}  // namespace

// The initializers use the backend parameter and not _backend, because _cursor_mgr is declared,
// and so built, before that reference is bound. The thread that runs this constructor becomes the
// GUI thread that invalidate() compares against.
WindowMachO::WindowMachO(const Coord2D& size, BackendInterface& backend)
    : WindowInterface(size), _cursor_mgr(backend),
      _gui_thread_id(zel::sys::ThreadMgr::get_current_thread_id()), _backend(backend),
      _surface_uptr(backend.create_surface(size)),
      _rd_buf_uptr(std::make_unique<RenderingBufferMachO>(Coord2D(RD_BUF_SIZE, RD_BUF_SIZE))),
      _editor_uptr(std::make_unique<TextLineEditorMachO>(*this)),
      _menu_uptr(std::make_unique<MenuMachO>(*this, backend))
{
    // The base class gets plain pointers while the unique_ptr members stay the owners, so the
    // destructor must take these pointers back before the objects go.
    set_rd_buf(_rd_buf_uptr.get());
    set_text_line_editor(_editor_uptr.get());
    set_menu(_menu_uptr.get());
    log_write(Debugger::Level_INFO,
              "WindowMachO::WindowMachO () : using NATIVE HIViewSetNeedsDisplayInRect");
}

WindowMachO::~WindowMachO()
{
    log_write(Debugger::Level_INFO, "WindowMachO::~WindowMachO entry...");
    // The idle callback captured this, so it has to be unregistered before anything it uses is
    // torn down. The id is still nonzero here if the window was never closed.
    if (_modal_idle_id != 0) { sys::remove_modal_idle(_modal_idle_id); }
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    // Whatever is thrown during the cleanup is logged and stops here.
    try
    {
        // Each helper is detached from the base class first and destroyed after, so that no
        // pointer to a dead object is left in between.
        set_menu(nullptr);
        _menu_uptr.reset();
        set_text_line_editor(nullptr);
        _cur_editor_ptr = nullptr;
        _editor_uptr.reset();
        set_rd_buf(nullptr);
        _rd_buf_uptr.reset();
        if (!_timer_rec_list.empty())
        {
            log_write(Debugger::Level_ERROR,
                      "### ERROR WindowMachO::~WindowMachO : Found %1% remaining timers !!! "
                      "Deleting...",
                      int(_timer_rec_list.size()));
            while (!_timer_rec_list.empty())
            {
                // The id is copied because the record it sits in is destroyed by pop_front(). The
                // record goes after the hook has run, so a hook that throws leaves it in the list,
                // whose own destructor frees it.
                const int id = _timer_rec_list.front()._id;
                log_write(Debugger::Level_INFO, "### Deleting timer id = %1%...", id);
                // The hook is loaded once into a local, so the pointer tested is the pointer
                // called even if it is replaced meanwhile.
                if (TimerRemovalHook hook_ptr = timer_removal_hook.load(); hook_ptr != nullptr)
                {
                    hook_ptr(id);
                }
                _timer_rec_list.pop_front();
            }
        }
    }
    catch (const std::runtime_error& e)
    {
        log_write(Debugger::Level_ERROR,
                  "runtime_error catched in WindowMachO::~WindowMachO : '%1%'", e.what());
    }
    catch (const std::bad_alloc&)
    {
        log_write(Debugger::Level_ERROR, "bad_alloc catched in WindowMachO::~WindowMachO.");
    }
    catch (...)
    {
        log_write(Debugger::Level_ERROR, "Unknow exception catched in WindowMachO::~WindowMachO.");
    }
    log_write(Debugger::Level_INFO, "WindowMachO::~WindowMachO OK");
    // Members still release what the guard skipped; the editor's pointer must not outlive it.
    set_menu(nullptr);
    set_text_line_editor(nullptr);
    set_rd_buf(nullptr);
}

void WindowMachO::set_timer_removal_hook(TimerRemovalHook hook_ptr) noexcept
{
    timer_removal_hook.store(hook_ptr);
}

const WindowMachO::EventTypeSpec* WindowMachO::get_handled_event_arr(int& nbr) const noexcept
{
    if (_composited_flag)
    {
        nbr = NBR_EVENTS_COMPOSITED;
        return composited_event_arr;
    }
    nbr = NBR_EVENTS_NON_COMPOSITED;
    return non_composited_event_arr;
}

void WindowMachO::set_offset(int x, int y) noexcept
{
    _offset_x = x;
    _offset_y = y;
}

void WindowMachO::get_offset(int& x, int& y) const noexcept
{
    x = _offset_x;
    y = _offset_y;
}

// Gives null when the base class holds no buffer or one of another type, so callers must check the
// result.
RenderingBufferMachO* WindowMachO::get_rd_ptr() const noexcept
{
    return dynamic_cast<RenderingBufferMachO*>(get_rd_buf());
}

void WindowMachO::set_current_text_line_editor(TextLineEditorMachO* editor_ptr) noexcept
{
    _cur_editor_ptr = editor_ptr;
}

Rect WindowMachO::get_plugin_aera() const noexcept
{
    return Rect(0, 0, get_max_size().x, get_max_size().y);
}

// Screen position of the plug-in's point (0, 0): the window's top left corner plus the offset.
// With the window at (400, 200) and an offset of (10, 0) it is (410, 200). While closed, the
// offset alone is returned.
Coord2D WindowMachO::get_port_origin() const noexcept
{
    Coord2D org(_offset_x, _offset_y);
    if (_window_ref != nullptr) { org += _window_ref->global_bounds.get_top_left(); }
    return org;
}

// Returns 0 on success, PARAM_ERR without a parent, or the surface's own error code. The host
// window is kept by pointer and read again on later events and redraws, so it must stay alive
// until do_close().
int WindowMachO::do_open(void* parent_ptr)
{
    if (parent_ptr == nullptr) { return PARAM_ERR; }
    auto* host_ptr = static_cast<HostWindow*>(parent_ptr);
    if (_surface_uptr != nullptr)
    {
        // The surface opens before _window_ref is set, so a failure on a closed window leaves it
        // closed, with no idle callback registered.
        const int ret = _surface_uptr->open_in(host_ptr->native_id, get_max_size());
        if (ret != 0) { return ret; }
    }
    RenderingBufferMachO* buf_ptr = get_rd_ptr();
    _window_ref                   = host_ptr;
    // Linux windows are never composited: one drawing mode, from idle passes and exposures.
    _composited_flag = false;
    if (buf_ptr != nullptr)
    {
        buf_ptr->set_composited(_composited_flag);
        const Rect& b = _window_ref->global_bounds;
        // The width is the plug-in's maximum, but the height is that of the host's drawable area.
        buf_ptr->set_bounds(get_max_size().x, b.y2 - b.y1);
    }
    log_write(Debugger::Level_INFO, "WindowMachO::do_open window is NOT composited");
    // The id guards against a second registration when do_open() runs again without a close
    // between.
    if (_modal_idle_id == 0)
    {
        _modal_idle_id = sys::add_modal_idle([this] { modal_idle(); });
    }
    // Needs _window_ref to be set already. It marks the whole area dirty without drawing, so the
    // first picture comes with a later idle pass or exposure.
    resize();
    return 0;
}

// May be called on a window that is already closed: the id and the pointer are tested and then
// cleared, so nothing is released twice.
int WindowMachO::do_close()
{
    if (_modal_idle_id != 0)
    {
        sys::remove_modal_idle(_modal_idle_id);
        _modal_idle_id = 0;
    }
    if (_window_ref != nullptr && _surface_uptr != nullptr) { _surface_uptr->close(); }
    _window_ref = nullptr;
    return 0;
}

void WindowMachO::resize()
{
    if (_window_ref == nullptr) { return; }
    Invalidate inv(get_plugin_aera());
    send_message(inv);
}

// Marks the area dirty without testing for an open window, and draws nothing by itself.
void WindowMachO::invalidate_all() { _rect_mgr.push_back_rect(get_plugin_aera()); }

void WindowMachO::redraw() { handle_update(); }

// The test for a closed window also protects dispatch_mouse(), which reads _window_ref without a
// check of its own.
int WindowMachO::handle_event(const PlatformEvent& ev)
{
    if (_window_ref == nullptr) { return 0; }
    switch (ev.ev_class)
    {
    case PlatformEvent::CLASS_KEYBOARD: return dispatch_keyboard(ev);
    case PlatformEvent::CLASS_MOUSE: return dispatch_mouse(ev);
    case PlatformEvent::CLASS_TEXT: return _composited_flag ? dispatch_keyboard(ev) : 0;
    case PlatformEvent::CLASS_WINDOW: return dispatch_window_msg(ev);
    default: return 0;
    }
}

int WindowMachO::dispatch_keyboard(const PlatformEvent& ev)
{
    if (ev.kind != PlatformEvent::RAW_KEY_DOWN && ev.kind != PlatformEvent::RAW_KEY_REPEAT)
    {
        return 0;
    }
    return handle_key(ev.character, ev.key_code, ev.modifiers);
}

// Returns 1 whenever an editor is current, whatever it does with the key; without one the key is
// left to the host.
int WindowMachO::handle_key(char c, unsigned long key_code, unsigned long modifiers)
{
    if (_cur_editor_ptr == nullptr) { return 0; }
    _cur_editor_ptr->key(c, key_code, modifiers);
    return 1;
}

int WindowMachO::dispatch_mouse(const PlatformEvent& ev)
{
    const Rect& bounds = _window_ref->global_bounds;
    // The cursor manager gets the raw screen position before the event is dispatched, since a
    // control may capture the mouse in response and mouse_capture() then reads that position.
    _cursor_mgr.set_mouse_location(Coord2D(int(ev.x), int(ev.y)));
    // Screen to plug-in coordinates: with the window at x1 = 400 and an offset of 10, a mouse at
    // 500 gives x = 90.
    const float x        = ev.x - float(bounds.x1) - float(_offset_x);
    const float y        = ev.y - float(bounds.y1) - float(_offset_y);
    const bool  dbl_flag = (ev.click_count != 1);
    // The right and bottom edges are outside: for a width of 300, x = 299.5 is inside and x = 300
    // is not.
    const bool  inside_flag =
        (x >= 0 && x < float(get_size().x) && y >= 0 && y < float(get_size().y));
    bool handled_flag = false;
    switch (ev.kind)
    {
    case PlatformEvent::MOUSE_DOWN:
        // Bringing the window to the front belongs to the host's window manager here.
        if ((ev.modifiers & MOD_HOST_CLICK) != MOD_HOST_CLICK)
        {
            handle_mouse(true, x, y, ev.button, ev.modifiers, dbl_flag);
            handled_flag = true;
        }
        break;
    case PlatformEvent::MOUSE_UP:
        handle_mouse(false, x, y, ev.button, ev.modifiers, false);
        handled_flag = true;
        break;
    case PlatformEvent::MOUSE_MOVED:
    case PlatformEvent::MOUSE_DRAGGED:
        handle_mouse_move(x, y, ev.kind == PlatformEvent::MOUSE_DRAGGED);
        handled_flag = true;
        break;
    case PlatformEvent::MOUSE_WHEEL:
        handle_mouse_wheel_move(x, y, ev.wheel_axis, ev.wheel_delta, ev.modifiers);
        handled_flag = true;
        break;
    default: break;
    }
    // An event outside the plug-in is still delivered above, so a captured drag goes on beyond the
    // edge, but it is reported as not consumed.
    return (handled_flag && inside_flag) ? 1 : 0;
}

// Each flag is added at most once. MOD_COMMAND has no counterpart here; handle_mouse() uses it to
// turn a primary click into a secondary one.
MouseMessage::AltKeys WindowMachO::conv_modifiers(uint32_t modifiers) noexcept
{
    int alt = MouseMessage::NO_KEY;
    if ((modifiers & PlatformEvent::MOD_CONTROL) != 0) { alt += MouseMessage::CONTROL; }
    if ((modifiers & PlatformEvent::MOD_SHIFT) != 0) { alt += MouseMessage::SHIFT; }
    if ((modifiers & PlatformEvent::MOD_OPTION) != 0) { alt += MouseMessage::OPTION; }
    return MouseMessage::AltKeys(alt);
}

// Picks the receiver and may rewrite pos. Under a relative capture, pos becomes the distance moved
// since it was last asked for, not a location, so the message built from it carries a delta. The
// result can be null when nothing is captured and there is no root group.
MessageHandlerInterface* WindowMachO::prepare_mouse_msg(Coord2D& pos)
{
    MessageHandlerInterface* target_ptr = get_mouse_capturer();
    if (target_ptr != nullptr)
    {
        if (get_capture_type() == MouseCapture::RELATIVE)
        {
            pos = _cursor_mgr.get_delta_mouse_move();
        }
        return target_ptr;
    }
    return get_ctrl_group_root();
}

void WindowMachO::handle_mouse(bool down_flag, float x, float y, int button, uint32_t modifiers,
                               bool dbl_flag)
{
    // A current editor takes clicks and releases alike, and the controls do not see them.
    if (_cur_editor_ptr != nullptr)
    {
        _cur_editor_ptr->mouse(x, y, down_flag);
        return;
    }
    Coord2D                  pos{int(x), int(y)};
    MessageHandlerInterface* target_ptr = prepare_mouse_msg(pos);
    if (target_ptr == nullptr) { return; }
    // A release sends RELEASED whichever button went up. On a press, a button number other than 1
    // is passed on as the state value itself.
    int state = MouseMessage::RELEASED;
    if (down_flag)
    {
        if (button == 1)
        {
            state = ((modifiers & PlatformEvent::MOD_COMMAND) != 0) ? MouseMessage::SECONDARY
                                                                    : MouseMessage::PRIMARY;
        }
        else { state = button; }
    }
    MouseClick msg(Rect(pos, pos), pos, MouseMessage::MouseState(state), conv_modifiers(modifiers),
                   dbl_flag ? MouseMessage::PRIMARY : MouseMessage::RELEASED);
    target_ptr->send_message(msg);
}

void WindowMachO::handle_mouse_move(float x, float y, bool drag_flag)
{
    // The editor takes drags only; a move without a button goes on to the controls even while text
    // is being edited.
    if (_cur_editor_ptr != nullptr && drag_flag)
    {
        _cur_editor_ptr->mouse(x, y, true);
        return;
    }
    Coord2D pos{int(x), int(y)};
    // Goes out before the capture test, so direct captures follow the mouse whether or not the
    // cursor is captured. It also gets the true position, before prepare_mouse_msg() can turn pos
    // into a delta.
    mouse_direct_move(pos);
    if (!_cursor_mgr.is_mouse_captured()) { return; }
    MessageHandlerInterface* target_ptr = prepare_mouse_msg(pos);
    if (target_ptr == nullptr) { return; }
    MouseMove msg(Rect(pos, pos), pos);
    target_ptr->send_message(msg);
}

void WindowMachO::handle_mouse_wheel_move(float x, float y, int axis, int delta, uint32_t modifiers)
{
    if (_cur_editor_ptr != nullptr) { return; }
    Coord2D                  pos{int(x), int(y)};
    MessageHandlerInterface* target_ptr = prepare_mouse_msg(pos);
    if (target_ptr == nullptr) { return; }
    // One axis per event: the delta goes to the matching component and the other stays 0.
    const float    dx = (axis == PlatformEvent::WHEEL_AXIS_X) ? float(delta) : 0.f;
    const float    dy = (axis == PlatformEvent::WHEEL_AXIS_Y) ? float(delta) : 0.f;
    MouseWheelMove msg(Rect(pos, pos), pos, dx, dy, conv_modifiers(modifiers));
    target_ptr->send_message(msg);
}

// Returns 0 in all cases, so the host goes on with its own handling of window events.
int WindowMachO::dispatch_window_msg(const PlatformEvent& ev)
{
    switch (ev.kind)
    {
    case PlatformEvent::WINDOW_DRAW_CONTENT:
    case PlatformEvent::WINDOW_SHOWN:
    case PlatformEvent::WINDOW_BOUNDS_CHANGED: handle_update(); break;
    case PlatformEvent::WINDOW_ACTIVATED: handle_activate(true); break;
    case PlatformEvent::WINDOW_DEACTIVATED: handle_activate(false); break;
    case PlatformEvent::WINDOW_GRAB_LOST: lose_capture(); break;
    case PlatformEvent::WINDOW_CLOSED: close_by_platform(); break;
    default: break;
    }
    return 0;
}

// mouse_capture() sets two states, the capturer in the base class and the capture in the cursor
// manager. They are tested apart, so one left without the other is still cleared.
void WindowMachO::lose_capture()
{
    if (get_mouse_capturer() != nullptr) { release_mouse(); }
    if (_cursor_mgr.is_mouse_captured()) { _cursor_mgr.release(); }
}

void WindowMachO::close_by_platform()
{
    log_write(Debugger::Level_INFO, "WindowMachO: the window was closed by the platform");
    // The capture is given up while the window still counts as open; do_close() would clear
    // _window_ref first.
    lose_capture();
    do_close();
}

void WindowMachO::modal_idle()
{
    if (_window_ref == nullptr) { return; }
    // Exposures wait in the back end's queue while the loop holds the thread.
    _backend.deliver_drawing(*this);
    // Delivering drawing events or ticking timers runs code that can close the window, hence the
    // new test after each step.
    if (_window_ref == nullptr) { return; }
    fire_due_timers(sys::get_time_stamp());
    if (_window_ref == nullptr) { return; }
    Rect r;
    // The queue is emptied before the redraw, so zones sent by other threads are drawn in this
    // same pass.
    while (_inval_queue.pop(r)) { run_invalidate(r); }
    if (!_composited_flag && _rect_mgr.is_update_needed()) { delayed_redraw_non_composited(); }
    _backend.flush_output();
}

// Treats the whole area as dirty, whatever part was exposed, and draws at once instead of waiting
// for the idle pass.
void WindowMachO::handle_update()
{
    _rect_mgr.push_back_rect(get_plugin_aera());
    if (_rect_mgr.is_update_needed()) { delayed_redraw_non_composited(); }
}

void WindowMachO::handle_activate(bool flag)
{
    if (_cur_editor_ptr != nullptr) { _cur_editor_ptr->activate(flag); }
    if (flag)
    {
        Invalidate inv(get_plugin_aera());
        send_message(inv);
    }
}

void WindowMachO::idle()
{
    if (_window_ref == nullptr) { return; }
    // The back end's waiting events first; one of them may close the window.
    _backend.deliver_events(*this);
    if (_window_ref == nullptr) { return; }
    if (_cur_editor_ptr != nullptr) { _cur_editor_ptr->idle(); }
    if (!_composited_flag && _rect_mgr.is_update_needed()) { delayed_redraw_non_composited(); }
    Rect r;
    // Runs after the redraw, so these zones stay in _rect_mgr and are drawn on a later pass.
    while (_inval_queue.pop(r)) { run_invalidate(r); }
    _backend.flush_output();
}

void WindowMachO::delayed_redraw() { draw_dirty_rects(_rect_mgr); }

void WindowMachO::delayed_redraw_non_composited()
{
    if (_window_ref == nullptr) { return; }
    SurfaceInterface* port_ptr = _surface_uptr.get();
    if (port_ptr == nullptr || _offset_y != 0)
    {
        log_write(Debugger::Level_WARNING,
                  "WindowMachO::delayed_redraw_non_composited () graf_ptr == 0");
        return;
    }
    RenderingBufferMachO* buf_ptr = get_rd_ptr();
    if (buf_ptr != nullptr)
    {
        const Rect& b = _window_ref->global_bounds;
        // Set again on each redraw, because the host may have changed global_bounds since the last
        // one.
        buf_ptr->set_bounds(get_max_size().x, b.y2 - b.y1);
        buf_ptr->set_context(port_ptr);
        if (_rect_mgr.is_update_needed()) { delayed_redraw(); }
        // The buffer holds the surface only for the length of the redraw.
        buf_ptr->set_context(nullptr);
    }
    // Comes last so that the editor draws over the controls just painted beneath it.
    if (_cur_editor_ptr != nullptr) { _cur_editor_ptr->update(*port_ptr); }
}

// Returns -1 for a message that is not a MessageUp or that matches no type below, otherwise the
// handler's result. A new upward message type needs its own line here.
int WindowMachO::send_message(MessageInterface& msg)
{
    if (dynamic_cast<MessageUp*>(&msg) == nullptr) { return -1; }
    if (auto* m = dynamic_cast<Invalidate*>(&msg)) { return invalidate(*m); }
    if (auto* m = dynamic_cast<MouseCapture*>(&msg)) { return mouse_capture(*m); }
    if (auto* m = dynamic_cast<MouseRelease*>(&msg)) { return mouse_release(*m); }
    if (auto* m = dynamic_cast<MouseDirectCapture*>(&msg)) { return mouse_direct_capture(*m); }
    if (auto* m = dynamic_cast<MouseDirectRelease*>(&msg)) { return mouse_direct_release(*m); }
    if (auto* m = dynamic_cast<SetTimer*>(&msg)) { return set_mac_timer(*m); }
    if (auto* m = dynamic_cast<ClearTimer*>(&msg)) { return clear_mac_timer(*m); }
    if (auto* m = dynamic_cast<TextInputRequest*>(&msg)) { return text_input_request(*m); }
    if (auto* m = dynamic_cast<TextInputStop*>(&msg)) { return text_input_stop(*m); }
    if (auto* m = dynamic_cast<MenuRequest*>(&msg)) { return menu_request(*m); }
    return -1;
}

// _rect_mgr is touched on the GUI thread alone; zones from other threads wait in the queue until
// an idle pass pops them. The result is 0 even if the zone was dropped.
int WindowMachO::invalidate(const Invalidate& msg)
{
    if (zel::sys::ThreadMgr::get_current_thread_id() == _gui_thread_id)
    {
        run_invalidate(msg.get_zone());
    }
    else
    {
        // A full queue drops the rectangle: the thread must not wait.
        _inval_queue.push(msg.get_zone());
    }
    return 0;
}

// Clips the zone to the plug-in: with a maximum size of 400 by 300, (-10, 20, 500, 350) becomes
// (0, 20, 400, 300). Zones that arrive while the window is closed are discarded.
void WindowMachO::run_invalidate(Rect r)
{
    if (_window_ref == nullptr) { return; }
    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min(r.x2, get_max_size().x);
    r.y2 = std::min(r.y2, get_max_size().y);
    _rect_mgr.push_back_rect(r);
}

int WindowMachO::mouse_capture(const MouseCapture& msg)
{
    // The cursor manager works in screen coordinates and controls in plug-in ones, so the origin
    // is subtracted here and added back in mouse_release().
    const Coord2D pos = _cursor_mgr.get_mouse_location() - get_port_origin();
    capture_mouse(msg.get_target(), msg.get_tracking_type(), &pos);
    _cursor_mgr.capture(msg.get_tracking_type());
    return 0;
}

int WindowMachO::mouse_release(const MouseRelease& msg)
{
    // A release without a capturer is accepted and does nothing, so the cursor is not moved by a
    // stray one.
    if (get_mouse_capturer() == nullptr) { return 0; }
    release_mouse();
    if (msg.has_new_pos()) { _cursor_mgr.release(msg.get_new_pos() + get_port_origin()); }
    else { _cursor_mgr.release(); }
    return 0;
}

int WindowMachO::mouse_direct_capture(const MouseDirectCapture& msg)
{
    capture_direct_mouse(msg.get_target());
    return 0;
}

int WindowMachO::mouse_direct_release(const MouseDirectRelease& msg)
{
    release_direct_mouse(msg.get_target());
    return 0;
}

int WindowMachO::set_mac_timer(const SetTimer& msg)
{
    const double period = double(msg.get_delay());
    // Shorter periods would tick on every pass and starve the GUI thread.
    if (!std::isfinite(period) || period < MIN_TIMER_PERIOD) { return -1; }
    set_timer(msg.get_id(), msg.get_target());
    // The due time starts at now, so the first tick comes with the next call of fire_due_timers()
    // and not one period later.
    _timer_rec_list.push_back(TimerRecord{this, msg.get_id(), period, sys::get_time_stamp()});
    return 0;
}

int WindowMachO::clear_mac_timer(const ClearTimer& msg)
{
    const auto it = std::find_if(_timer_rec_list.begin(), _timer_rec_list.end(),
                                 [&](const TimerRecord& rec) { return rec._id == msg.get_id(); });
    if (it != _timer_rec_list.end()) { _timer_rec_list.erase(it); }
    return clear_timer(msg.get_id());
}

void WindowMachO::fire_due_timers(double time_s)
{
    // A tick may start or clear timers: the due ones are listed first.
    std::vector<int> due_arr;
    // The next due time is moved on before any tick is sent, so a target that takes long or throws
    // does not leave its timer due.
    for (TimerRecord& rec : _timer_rec_list)
    {
        if (rec._next_due <= time_s)
        {
            // Ids are stored rather than records, since a tick can erase a record. tick() looks
            // the target up again and sends nothing if there is none.
            due_arr.push_back(rec._id);
            // A late loop gives one tick, not a burst, and stays on the period's grid.
            const double nbr_late = std::floor((time_s - rec._next_due) / rec._period) + 1;
            rec._next_due += nbr_late * rec._period;
            // Rounding can leave the sum at or before time_s; the timer then leaves its grid
            // rather than ticking twice.
            if (rec._next_due <= time_s) { rec._next_due = time_s + rec._period; }
        }
    }
    for (int id : due_arr) { tick(id); }
}

double WindowMachO::get_next_timer_time() const noexcept
{
    double t = std::numeric_limits<double>::max();
    for (const TimerRecord& rec : _timer_rec_list) { t = std::min(t, rec._next_due); }
    return t;
}

void WindowMachO::tick(int id)
{
    if (_window_ref == nullptr) { return; }
    MessageHandlerInterface* target_ptr = get_component_with_timer_id(id);
    if (target_ptr != nullptr)
    {
        Notify msg(id, sys::get_time_stamp());
        target_ptr->send_message(msg);
    }
}

int WindowMachO::text_input_request(const TextInputRequest& msg)
{
    TextLineEditorInterface* editor_ptr = use_text_line_editor();
    if (editor_ptr == nullptr) { return -1; }
    // One editing session at a time: the running one is stopped before the new one begins, without
    // a call to validate().
    if (editor_ptr->is_running()) { editor_ptr->stop(); }
    return editor_ptr->begin(msg);
}

int WindowMachO::text_input_stop(const TextInputStop& msg)
{
    TextLineEditorInterface* editor_ptr = use_text_line_editor();
    if (editor_ptr == nullptr || !editor_ptr->is_running()) { return -1; }
    // The editor must know whether the text is accepted before it stops.
    editor_ptr->validate(msg.is_validated());
    return editor_ptr->stop();
}

int WindowMachO::menu_request(const MenuRequest& msg)
{
    Menu* menu_ptr = use_menu();
    if (menu_ptr == nullptr) { return -1; }
    const int ret = menu_ptr->begin(msg);
    // A menu that failed to begin is not stopped; its error code goes back to the sender.
    if (ret != 0) { return ret; }
    return menu_ptr->stop();
}

}  // namespace pengui
