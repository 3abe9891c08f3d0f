/*
 * Runs a control's value changes and messages through its listeners and keeps its state, position
 * and top-layer pictures. Messages enter at send_message, which calls the listeners' spies before
 * and after dispatch picks the handler. Value changes go through set_val, whose refresh normally
 * sends an Invalidate that climbs to the group through forward_up. These paths share one
 * dispatching flag, and the calls that edit the listener list throw while it is set.
 */
#include "pengui/ctrl/ControlInterface.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/EventListenerInterface.h"
#include "pengui/pic/OutlineRect.h"
#include "pengui/win/RenderingBufferInterface.h"

#include <algorithm>
#include <stdexcept>

namespace pengui
{

ControlInterface::ControlInterface(const Coord2D& rel_coord, EventListenerInterface* listener_ptr,
                                   double val, const Coord2D& size)
    : BoundingBoxDefaultChecker(size), _val(val), _rel_coord(rel_coord)
{
    // The listener's set_ci receives this control before any derived class part is constructed.
    set_listener(listener_ptr);
}

bool ControlInterface::check_point(const Coord2D& p) const
{
    // Box and custom checker work relative to the control: at position (100, 50), window point
    // (105, 60) is tested as (5, 10).
    return BoundingBoxDefaultChecker::check_point(p - _coord);
}

void ControlInterface::refresh_display() { invalidate_all(); }

int ControlInterface::forward_up(MessageInterface& msg)
{
    if (_group_ptr == nullptr) { return -1; }
    return _group_ptr->send_message(msg);
}

int ControlInterface::send_message(MessageInterface& msg)
{
    // Handlers may send further messages from here. The guard restores the state it found, so an
    // inner call ending does not unlock the list for the outer loops.
    DispatchGuard guard(_dispatching_flag);
    for (EventListenerInterface* l : _listener_arr) { l->spy_message_pre(msg); }
    const int ret = dispatch(msg);
    for (EventListenerInterface* l : _listener_arr) { l->spy_message_post(msg); }
    return ret;
}

// First match wins, in this order.
int ControlInterface::dispatch(MessageInterface& msg)
{
    if (auto* m = dynamic_cast<Invalidate*>(&msg)) { return invalidate(*m); }
    // A hidden control answers 0 to the three redraw messages without reaching its handlers; other
    // messages are not filtered by visibility.
    if (auto* m = dynamic_cast<Redraw*>(&msg)) { return _shown_flag ? redraw(*m) : 0; }
    if (auto* m = dynamic_cast<RedrawBegin*>(&msg)) { return _shown_flag ? redraw_begin(*m) : 0; }
    if (auto* m = dynamic_cast<RedrawEnd*>(&msg)) { return _shown_flag ? redraw_end(*m) : 0; }
    if (auto* m = dynamic_cast<MouseCapture*>(&msg)) { return mouse_capture(*m); }
    if (auto* m = dynamic_cast<MouseRelease*>(&msg)) { return mouse_release(*m); }
    if (auto* m = dynamic_cast<MouseCaptureLost*>(&msg)) { return mouse_capture_lost(*m); }
    if (auto* m = dynamic_cast<MouseMove*>(&msg)) { return mouse_move(*m); }
    if (auto* m = dynamic_cast<MouseClick*>(&msg))
    {
        // Every press activates an enabled control; a release never does.
        if (m->get_state() != MouseMessage::RELEASED && _enabled_flag) { activate(); }
        // Disabled controls get the click too; only the activation above depends on the enabled
        // state.
        return mouse_click(*m);
    }
    if (auto* m = dynamic_cast<SetTimer*>(&msg)) { return set_timer(*m); }
    if (auto* m = dynamic_cast<ClearTimer*>(&msg)) { return clear_timer(*m); }
    if (auto* m = dynamic_cast<Notify*>(&msg)) { return notify(*m); }
    if (auto* m = dynamic_cast<KeyPressed*>(&msg)) { return key_pressed(*m); }
    if (auto* m = dynamic_cast<TextInputFinished*>(&msg)) { return text_input_finished(*m); }
    if (auto* m = dynamic_cast<ShowObject*>(&msg))
    {
        // Set before the handler runs, so show_object already sees the new state through is_shown.
        _shown_flag   = m->is_shown();
        const int ret = show_object(*m);
        // Hiding ends a running drag, animation or timer, after the handler has had its turn.
        if (!_shown_flag) { stop_user_action(); }
        return ret;
    }
    if (auto* m = dynamic_cast<Disconnecting*>(&msg)) { return disconnecting(*m); }
    if (auto* m = dynamic_cast<MouseDirectCapture*>(&msg)) { return mouse_direct_capture(*m); }
    if (auto* m = dynamic_cast<MouseDirectRelease*>(&msg)) { return mouse_direct_release(*m); }
    if (auto* m = dynamic_cast<MouseDirectMove*>(&msg)) { return mouse_direct_move(*m); }
    if (auto* m = dynamic_cast<MouseWheelMove*>(&msg)) { return mouse_wheel_move(*m); }
    // Must stay behind the specific tests: an upward message that has its own handler would
    // otherwise skip it and go straight to the group.
    if (dynamic_cast<MessageUp*>(&msg) != nullptr) { return forward_up(msg); }
    return -1;
}

int ControlInterface::invalidate_all()
{
    if (!_shown_flag) { return 0; }
    // The hit box is relative to the control, so adding _coord gives window coordinates.
    Invalidate inv(get_box() + _coord);
    return send_message(inv);
}

bool ControlInterface::can_change(int priority)
{
    for (EventListenerInterface* l : _listener_arr)
    {
        if (!l->can_num_val_be_changed(priority)) { return false; }
    }
    return true;
}

// Common path of user and automatic changes, which differ in the first filter and in whether the
// refresh can be turned off. Each listener receives the value returned by the one before it, and
// the whole first pass ends before change_num_val starts.
template <class F>
bool ControlInterface::set_val(double val, int priority, F&& filter, bool always_refresh)
{
    DispatchGuard guard(_dispatching_flag);
    // All listeners are asked before any filter runs, so a veto leaves the value and the display
    // untouched.
    if (!can_change(priority)) { return false; }
    for (EventListenerInterface* l : _listener_arr) { val = filter(*l, val); }
    for (EventListenerInterface* l : _listener_arr) { val = l->change_num_val(val, priority); }
    // Stored before the refresh, so redrawing uses the new value; during the filters get_val still
    // returns the old one.
    _val = val;
    if (always_refresh || _auto_update_flag) { refresh_display(); }
    return true;
}

bool ControlInterface::set_val_user(double val, int priority)
{
    return set_val(
        val, priority,
        [priority](EventListenerInterface& l, double v)
        { return l.change_num_val_user(v, priority); },
        false);
}

bool ControlInterface::set_val_auto(double val, int priority)
{
    return set_val(
        val, priority,
        [priority](EventListenerInterface& l, double v)
        { return l.change_num_val_auto(v, priority); },
        true);
}

bool ControlInterface::reserve_val(int priority)
{
    DispatchGuard guard(_dispatching_flag);
    // A veto returns before any listener is asked to reserve. With no listeners the answer is
    // true.
    if (!can_change(priority)) { return false; }
    bool ret = true;
    for (EventListenerInterface* l : _listener_arr) { ret = l->reserve_num_val(priority); }
    return ret;
}

void ControlInterface::release_val(int priority)
{
    DispatchGuard guard(_dispatching_flag);
    for (EventListenerInterface* l : _listener_arr) { l->release_num_val(priority); }
}

void ControlInterface::send_custom_event(long event, void* data_ptr)
{
    DispatchGuard guard(_dispatching_flag);
    for (EventListenerInterface* l : _listener_arr) { l->send_custom_event(event, data_ptr); }
}

void ControlInterface::activate()
{
    DispatchGuard guard(_dispatching_flag);
    // The flag changes first, so listeners and do_activate already see the new state; do_activate
    // runs last.
    _activated_flag = true;
    for (EventListenerInterface* l : _listener_arr) { l->activate(); }
    do_activate(true);
}

void ControlInterface::deactivate()
{
    DispatchGuard guard(_dispatching_flag);
    _activated_flag = false;
    for (EventListenerInterface* l : _listener_arr) { l->deactivate(); }
    do_activate(false);
}

void ControlInterface::check_not_dispatching(const char* txt_ptr) const
{
    if (_dispatching_flag) { throw std::runtime_error(txt_ptr); }
}

void ControlInterface::set_listener(EventListenerInterface* listener_ptr)
{
    check_not_dispatching("pengui::ControlInterface::set_listener() : Recursive call.");
    // Null therefore leaves the control without listeners.
    _listener_arr.clear();
    if (listener_ptr != nullptr)
    {
        _listener_arr.push_back(listener_ptr);
        listener_ptr->set_ci(*this);
    }
}

void ControlInterface::push_back_listener(EventListenerInterface* listener_ptr)
{
    check_not_dispatching("pengui::ControlInterface::push_back_listener() : Recursive call.");
    if (listener_ptr != nullptr)
    {
        // Duplicates are not checked: a listener added twice is called twice per pass.
        _listener_arr.push_back(listener_ptr);
        listener_ptr->set_ci(*this);
    }
}

// Moves a listener already in the list to the end, so its place in the filter order changes.
void ControlInterface::push_back_listener_unique(EventListenerInterface* listener_ptr)
{
    remove_listener(listener_ptr);
    push_back_listener(listener_ptr);
}

void ControlInterface::remove_listener(EventListenerInterface* listener_ptr)
{
    check_not_dispatching("pengui::ControlInterface::remove_listener() : Recursive call.");
    // Erases every occurrence; null or an unknown pointer changes nothing. The listener is not
    // told.
    std::erase(_listener_arr, listener_ptr);
}

EventListenerInterface* ControlInterface::get_listener() const noexcept
{
    return _listener_arr.empty() ? nullptr : _listener_arr.front();
}

EventListenerInterface* ControlInterface::get_listener(int index) const noexcept
{
    // No range check: index must be from 0 to get_nbr_listeners() - 1.
    return _listener_arr[size_t(index)];
}

void ControlInterface::enable()
{
    // The hook runs before the flag changes, so is_enable still gives the old state inside it.
    do_enable(true);
    _enabled_flag = true;
}

void ControlInterface::disable()
{
    do_enable(false);
    // Also runs while is_enable still gives the old state.
    stop_user_action();
    _enabled_flag = false;
}

void ControlInterface::highlight(int index, bool flag)
{
    // index must be from 0 to HighlightInfo::NBR_FLAGS - 1; it is not checked.
    _highlight.flag_arr[index] = flag;
    do_highlight(index, flag);
}

void ControlInterface::set_rel_coord(const Coord2D& rel_coord)
{
    _rel_coord = rel_coord;
    // Without a group, or while hidden, the window position stays as it was; refresh_coord can set
    // it directly.
    if (_group_ptr != nullptr && _shown_flag) { _coord = _group_ptr->get_coord() + rel_coord; }
}

void ControlInterface::set_top_layer_nbr_pic(int nbr)
{
    // A negative count gives an empty list.
    _top_layer_arr.resize(size_t(std::max(nbr, 0)));
    // Entries that survive the resize are marked unset too, so each picture must be set again
    // before it can be drawn.
    for (TopLayerEntry& e : _top_layer_arr) { e.unset_flag = true; }
}

void ControlInterface::set_top_layer_pic(int index, const Picture& pic)
{
    TopLayerEntry& e = _top_layer_arr[size_t(index)];
    e.pic            = pic;
    e.unset_flag     = false;
}

void ControlInterface::set_cur_top_layer_pic(int index)
{
    // Any value is accepted; redraw_top_layer draws nothing for an index outside the list, such as
    // the initial -1.
    _cur_top_layer = index;
    invalidate_all();
}

int ControlInterface::redraw_top_layer(Redraw& redraw, int dx, int dy)
{
    const bool drawable = _top_layer_enabled_flag && _cur_top_layer >= 0 &&
                          _cur_top_layer < int(_top_layer_arr.size()) &&
                          !_top_layer_arr[size_t(_cur_top_layer)].unset_flag;
    if (!drawable) { return 0; }
    const Rect& d = redraw.get_dest_rect();
    // The position passed is the corner of the redrawn area relative to the control, plus offsets:
    // with the control at x = 100, d.x1 = 110, a layer offset of 3 and dx = 0, it is 13.
    _top_layer_arr[size_t(_cur_top_layer)].pic.blit_subpix(
        float(d.x1 - _coord.x + _top_layer_ofs_x + dx),
        float(d.y1 - _coord.y + _top_layer_ofs_y + dy), Coord2D(d.x2 - d.x1, d.y2 - d.y1),
        redraw.get_rend_buf_ref());
    return 0;
}

void ControlInterface::draw_bounding_rect(Redraw& redraw)
{
    static constexpr AlphaRGB GREEN{0, 255, 0, 255};
    static constexpr AlphaRGB RED{0, 0, 255, 255};
    OutlineRect               outline;
    outline.set_color(_outline_green_flag ? GREEN : RED);
    // Subtracting the corner of the redrawn area turns window coordinates into buffer coordinates.
    outline.draw(redraw.get_rend_buf_ref(),
                 get_box() + _coord - redraw.get_dest_rect().get_top_left());
    // Flips on every call, so each redraw shows as a colour change.
    _outline_green_flag = !_outline_green_flag;
}

}  // namespace pengui
