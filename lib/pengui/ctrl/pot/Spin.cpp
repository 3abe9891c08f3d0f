/*
 * Changes a value by steps, from up and down buttons that repeat while held or from a handle
 * dragged vertically. mouse_click() picks the part under the pointer, takes the capture and, for a
 * button, starts a timer; notify() then goes through three repeat stages, while mouse_move()
 * serves the handle. Steps are computed by step_val(), which counts in notches when a list is set,
 * and end in set_val_user(). stop_user_action() brings the shared state back to idle before a new
 * press, at the release, on a capture loss and on a refused value.
 */
#include "pengui/ctrl/pot/Spin.h"

#include "basic/fnc.h"
#include "pengui/win/CursorManager.h"
#include "pengui/win/GraphicMessage.h"
#include "sys/fnc.h"

#include <algorithm>

namespace pengui
{

// A spin destroyed during an action would otherwise leave its timer and capture pointing at
// freed memory.
Spin::~Spin() { stop_user_action(); }

// Index of the first notch not below val, or the list size when val is beyond them all, so the
// list has to be in ascending order. In {0, 0.25, 0.5, 0.75, 1}, 0.3 gives 2.
int Spin::notch_nbr(double val) const noexcept
{
    if (_notch_list_ptr == nullptr) { return 0; }
    const std::vector<double>& list = *_notch_list_ptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!(val > list[i])) { return int(i); }
    }
    return int(list.size());
}

double Spin::step_val(double val, double step) const noexcept
{
    if (_notch_list_ptr == nullptr) { return val + step; }
    const std::vector<double>& list = *_notch_list_ptr;
    // No notch to step to: the value stays.
    if (list.empty()) { return val; }
    const int n = int(list.size());
    // With a list, a step is a fraction of the number of notches: with the 5 above, 0.2 is one
    // notch. From 0.5 it leads to index 2 + 1, the value 0.75.
    const int k = basic::round_int(step * n);
    const int j = std::clamp(notch_nbr(val) + k, 0, n - 1);
    return list[size_t(j)];
}

void Spin::draw_handle(const Rect& r, RenderingBufferInterface& buf) const
{
    if (!has_pics(PicFlags_CENTER_UP | PicFlags_CENTER_DOWN)) { return; }
    const Picture& pic = ((_button_state & ButtonState_CENTER) != 0) ? _center_down : _center_up;
    pic.blit(r, buf);
}

void Spin::capture(MouseCapture::TrackingType type)
{
    _captured_flag = true;
    MouseCapture msg(*this, type);
    mouse_capture(msg);
}

int Spin::start_timer(float period)
{
    int       id = -1;
    SetTimer  msg(*this, period, id);
    const int ret = send_message(msg);
    if (ret == 0) { _timer_id = id; }
    return ret;
}

void Spin::apply_step(double step)
{
    // Without notches the sum can pass an end: 0.95 + 0.1 becomes 1.
    const double val = std::clamp(step_val(get_val(), step), 0.0, 1.0);
    if (!set_val_user(val, EDIT_PRIORITY)) { stop_user_action(); }
}

int Spin::mouse_click(MouseClick& msg)
{
    if (msg.get_state() == MouseMessage::RELEASED)
    {
        stop_user_action();
        invalidate_all();
        return 0;
    }
    if (!is_enable())
    {
        invalidate_all();
        return 0;
    }
    stop_user_action();
    const Coord2D rel    = msg.get_pos() - get_coord();
    const bool    up     = (_pic_flags & PicFlags_UP_RELEASED) != 0 && _up_up.check_point(rel);
    const bool    center = (_pic_flags & PicFlags_CENTER_UP) != 0 && _center_up.check_point(rel);
    const bool    down   = (_pic_flags & PicFlags_DOWN_RELEASED) != 0 && _down_up.check_point(rel);

    // Where the handle overlaps a button, _handle_on_top_flag decides, the same flag that sets the
    // drawing order in redraw().
    if (center && (_handle_on_top_flag || (!up && !down)))
    {
        _button_state    = ButtonState_CENTER;
        _first_move_flag = true;
        capture(PersistentMouseSettings::get_instance().get_mouse_behaviour() ==
                        PersistentMouseSettings::COMPATIBLE
                    ? MouseCapture::ABSOLUTE
                    : MouseCapture::RELATIVE);
        invalidate_all();
        return 1;
    }
    if (!up && !down)
    {
        invalidate_all();
        return 1;
    }
    capture(MouseCapture::ABSOLUTE);
    if (start_timer(_quick_rep_time) == 0) { _press_time = sys::get_time_stamp(); }
    // Up wins where both buttons are hit. The state is set before apply_step(), because a refused
    // value makes that call reset it to idle.
    _button_state = up ? ButtonState_UP : ButtonState_DOWN;
    apply_step(up ? _quick_step : -_quick_step);
    invalidate_all();
    return 1;
}

int Spin::mouse_move(MouseMove& msg)
{
    if ((_button_state & ButtonState_CENTER) == 0) { return 0; }
    const Coord2D& pos = msg.get_pos();
    int            m   = 0;
    if (PersistentMouseSettings::get_instance().get_mouse_behaviour() ==
        PersistentMouseSettings::COMPATIBLE)
    {
        if (_first_move_flag)
        {
            _last_y          = pos.y;
            _first_move_flag = false;
        }
        // Upward motion raises the value: from y = 100 to 97, m is 3. The first move gives 0,
        // having just set the reference.
        m       = _last_y - pos.y;
        _last_y = pos.y;
    }
    else { m = -pos.y; }
    apply_step(m * _mouse_step);
    return 1;
}

int Spin::notify(Notify& msg)
{
    const double t    = msg.get_time_stamp() - _press_time;
    const double sign = ((_button_state & ButtonState_UP) != 0) ? 1.0 : -1.0;
    // Ticks up to _quick_mode_time change nothing; the click itself has already made the first
    // step.
    if (_repeat_stage == 0)
    {
        if (t > _quick_mode_time) { _repeat_stage = 1; }
        return 0;
    }
    double val = get_val();
    // Not an else chain: the tick that enters stage 2 makes a quick step and then a very quick one
    // on top of it.
    if (_repeat_stage == 1)
    {
        if (t > _very_quick_mode_time) { _repeat_stage = 2; }
        val = step_val(val, sign * _quick_step);
    }
    if (_repeat_stage == 2)
    {
        // A refused request keeps the cleared id: stop_user_action clears it once more.
        ClearTimer clear(_timer_id);
        clear_timer(clear);
        start_timer(_very_quick_rep_time);
        val = step_val(val, sign * _very_quick_step);
    }
    if (!set_val_user(std::clamp(val, 0.0, 1.0), EDIT_PRIORITY)) { stop_user_action(); }
    return 0;
}

// A repeated call sends nothing, since the timer id and the capture flag are already cleared; the
// capture loss that answers our own release relies on that.
void Spin::stop_user_action()
{
    _button_state = 0;
    if (_timer_id >= 0)
    {
        ClearTimer msg(_timer_id);
        clear_timer(msg);
        _timer_id = -1;
    }
    _repeat_stage = 0;
    if (_captured_flag)
    {
        // Cleared first: the window answers the release with a capture loss.
        _captured_flag = false;
        MouseRelease msg(*this);
        mouse_release(msg);
    }
}

int Spin::mouse_capture_lost(MouseCaptureLost&)
{
    stop_user_action();
    return 0;
}

int Spin::redraw(Redraw& msg)
{
    const Rect                dest = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf  = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(dest, buf); }
    if (!_handle_on_top_flag) { draw_handle(dest, buf); }
    if (has_pics(PicFlags_UP_RELEASED | PicFlags_UP_PRESSED))
    {
        (((_button_state & ButtonState_UP) != 0) ? _up_down : _up_up).blit(dest, buf);
    }
    if (has_pics(PicFlags_DOWN_RELEASED | PicFlags_DOWN_PRESSED))
    {
        (((_button_state & ButtonState_DOWN) != 0) ? _down_down : _down_up).blit(dest, buf);
    }
    if (_handle_on_top_flag) { draw_handle(dest, buf); }
    for (int i = 0; i < HighlightMixin::NBR_HIGHLIGHTS; ++i)
    {
        if (is_highlighted(i) && has_highlight_pic(i)) { use_highlight_pic(i).blit(dest, buf); }
    }
    if ((_pic_flags & PicFlags_SELECTION) != 0) { _selection.blit(dest, buf); }
    redraw_top_layer(msg, 0, 0);
    return 0;
}

}  // namespace pengui
